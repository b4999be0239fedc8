#include "platform/text.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <charconv>
#include <climits>
#include <cstdint>

namespace kv {

namespace {

// The list box and the integer reader treat every code from 1 to 32 as a
// blank; NUL is not one.
bool IsBlank(char16_t c) { return c >= 1 && c <= 32; }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

int64_t LeadingInt(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  // Accumulate towards the sign so INT64_MIN itself is reachable; once the
  // limit is passed the value stays there, however many digits follow.
  int64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    const int digit = text[i] - u'0';
    if (negative) {
      if (value < (INT64_MIN + digit) / 10) {
        value = INT64_MIN;
      } else {
        value = value * 10 - digit;
      }
    } else {
      if (value > (INT64_MAX - digit) / 10) {
        value = INT64_MAX;
      } else {
        value = value * 10 + digit;
      }
    }
  }
  return value;
}

int LeadingIntInRange(std::u16string_view text, int64_t lo, int64_t hi, int outOfRange) {
  if (lo < INT_MIN) lo = INT_MIN;
  if (hi > INT_MAX) hi = INT_MAX;
  const int64_t value = LeadingInt(text);
  if (value < lo || value > hi) return outOfRange;
  return static_cast<int>(value);
}

std::u16string IntText(int64_t n) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
  return std::u16string(buffer, result.ptr);
}

// The rule of the list box's comma text, step by step:
// - blanks (codes 1 to 32) before the first field are skipped;
// - a field that begins with a double quote runs to the closing double
//   quote, a doubled quote inside standing for one quote; the characters
//   directly after the closing quote are not part of it: "ab"cd gives the
//   two fields ab and cd, as the field ends at the quote and the next one
//   starts where it ended. A quote that is never closed takes the rest of
//   the line, every character kept;
// - any other field runs up to the next comma or the next code 0 to 32;
// - after a field, blanks, at most one comma and the blanks after it are
//   skipped; a comma that is the last character of the line adds one empty
//   field.
// A NUL outside quotes ends the line: the list box reads a zero-terminated
// text. Inside quotes it is kept, so that every item the join writes comes
// back whole.
std::vector<std::u16string> SplitCommaText(std::u16string_view line) {
  std::vector<std::u16string> fields;
  const size_t n = line.size();
  size_t i = 0;
  while (i < n && IsBlank(line[i])) ++i;
  while (i < n && line[i] != u'\0') {
    std::u16string field;
    if (line[i] == u'"') {
      ++i;
      while (i < n) {
        if (line[i] == u'"') {
          if (i + 1 < n && line[i + 1] == u'"') {
            field.push_back(u'"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field.push_back(line[i]);
        ++i;
      }
    } else {
      const size_t start = i;
      while (i < n && line[i] > 32 && line[i] != u',') ++i;
      field.assign(line.substr(start, i - start));
    }
    fields.push_back(std::move(field));
    while (i < n && IsBlank(line[i])) ++i;
    if (i < n && line[i] == u',') {
      if (i + 1 == n || line[i + 1] == u'\0') fields.emplace_back();
      ++i;
      while (i < n && IsBlank(line[i])) ++i;
    }
  }
  return fields;
}

std::u16string JoinCommaText(const std::vector<std::u16string>& items) {
  std::u16string text;
  for (size_t k = 0; k < items.size(); ++k) {
    if (k > 0) text.push_back(u',');
    const std::u16string& item = items[k];
    bool quote = item.empty();
    for (char16_t c : item) {
      if (c <= 32 || c == u',' || c == u'"') {
        quote = true;
        break;
      }
    }
    if (!quote) {
      text += item;
      continue;
    }
    text.push_back(u'"');
    for (char16_t c : item) {
      if (c == u'"') text.push_back(u'"');
      text.push_back(c);
    }
    text.push_back(u'"');
  }
  return text;
}

std::u16string FitFixedBuffer(std::u16string_view text, size_t capacity) {
  // The terminating zero takes one unit of the capacity.
  if (text.size() >= capacity) return std::u16string();
  return std::u16string(text);
}

std::u16string AccessionText(int64_t n) {
  // n % 1,000,000 is the same as (n + 1,000,000) % 1,000,000 without the
  // overflow near INT64_MAX; C++ rounds the remainder towards zero, so a
  // negative one is moved up into 0..999,999.
  int64_t digits = n % 1000000;
  if (digits < 0) digits += 1000000;
  std::u16string text(6, u'0');
  for (int k = 5; k >= 0; --k) {
    text[k] = static_cast<char16_t>(u'0' + digits % 10);
    digits /= 10;
  }
  return text;
}

size_t SafeCutLength(std::u16string_view text, size_t units) {
  if (units >= text.size()) return text.size();
  if (units > 0 && U16_IS_LEAD(text[units - 1]) && U16_IS_TRAIL(text[units])) {
    return units - 1;
  }
  return units;
}

std::u16string CutUnits(std::u16string_view text, size_t units) {
  return std::u16string(text.substr(0, SafeCutLength(text, units)));
}

std::u16string LowerSimple(std::u16string_view text) {
  std::u16string lower(text);
  LowerSimpleInPlace(lower);
  return lower;
}

void LowerSimpleInPlace(std::u16string& lower) {
  const size_t n = lower.size();
  size_t i = 0;
  while (i < n) {
    const size_t start = i;
    UChar32 c = lower[i++];
    // Most units of the suite's texts need no table: ASCII, and the block
    // of kana, CJK symbols and ideographs, which holds no cased letter.
    if (c < 0x80) {
      if (c >= u'A' && c <= u'Z') lower[start] = static_cast<char16_t>(c + 0x20);
      continue;
    }
    if (c >= 0x3000 && c < 0xA000) continue;
    if (U16_IS_LEAD(c) && i < n && U16_IS_TRAIL(lower[i])) {
      c = U16_GET_SUPPLEMENTARY(c, lower[i]);
      ++i;
    } else if (U16_IS_SURROGATE(c)) {
      continue;
    }
    const UChar32 l = u_tolower(c);
    if (l == c || U16_LENGTH(l) != static_cast<int>(i - start)) continue;
    if (U16_LENGTH(l) == 1) {
      lower[start] = static_cast<char16_t>(l);
    } else {
      lower[start] = U16_LEAD(l);
      lower[start + 1] = U16_TRAIL(l);
    }
  }
}

std::u16string FromUtf8(std::string_view utf8) {
  std::u16string text;
  text.reserve(utf8.size());
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const size_t n = utf8.size();
  size_t i = 0;
  while (i < n) {
    UChar32 c;
    // Each maximal ill-formed subsequence reads as one U+FFFD.
    U8_NEXT_OR_FFFD(s, i, n, c);
    if (c <= 0xFFFF) {
      text.push_back(static_cast<char16_t>(c));
    } else {
      text.push_back(U16_LEAD(c));
      text.push_back(U16_TRAIL(c));
    }
  }
  return text;
}

std::string ToUtf8(std::u16string_view text) {
  std::string utf8;
  utf8.reserve(text.size() * 3 / 2);
  const char16_t* s = text.data();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    UChar32 c;
    U16_NEXT_OR_FFFD(s, i, n, c);
    uint8_t bytes[4];
    int32_t len = 0;
    U8_APPEND_UNSAFE(bytes, len, c);
    utf8.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(len));
  }
  return utf8;
}

std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const char16_t c = text[i];
    if (c != u'\r' && c != u'\n') {
      ++i;
      continue;
    }
    lines.emplace_back(text.substr(start, i - start));
    ++i;
    if (c == u'\r' && i < n && text[i] == u'\n') ++i;
    start = i;
  }
  if (start < n) lines.emplace_back(text.substr(start));
  return lines;
}

}  // namespace kv
