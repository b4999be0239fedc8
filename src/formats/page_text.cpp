#include "formats/page_text.h"

#include "platform/settings.h"
#include "platform/text.h"

namespace kv {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendEscape(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// NUL and the other control characters but tab, line feed and carriage
// return, and DEL. None of them is part of a catalogue field, and U+001A in a
// shared text file ends it for the suite's readers that stop at it. In UTF-8
// they are single bytes that no multi-byte sequence contains, so dropping
// the bytes drops exactly these characters.
bool IsDroppedPageByte(unsigned char c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
}

}  // namespace

std::u16string DecodePageBytes(std::string_view body) {
  std::string bytes;
  bytes.reserve(body.size());
  for (char c : body) {
    if (!IsDroppedPageByte(static_cast<unsigned char>(c))) bytes += c;
  }
  return FromUtf8(bytes);
}

std::string UrlEncodeUtf8(std::u16string_view text) {
  std::string out;
  for (unsigned char c : ToUtf8(text)) {
    if (IsAsciiLetter(c) || c == '*' || c == '@' || c == '.' || c == '_' || c == '-') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      AppendEscape(out, c);
    }
  }
  return out;
}

std::string EncodeLookupCode(std::u16string_view code) {
  std::string out;
  for (unsigned char c : ToUtf8(code)) {
    if (IsAsciiLetter(c) || IsAsciiDigit(c)) {
      out += static_cast<char>(c);
    } else {
      AppendEscape(out, c);
    }
  }
  return out;
}

std::string HostAndPort(const ServiceHost& host) {
  if (host.host.empty()) return {};
  std::string out = host.host.find(':') != std::string::npos ? "[" + host.host + "]" : host.host;
  if (host.port > 0) out += ":" + std::to_string(host.port);
  return out;
}

std::optional<std::u16string_view> LabelWindow(std::u16string_view text,
                                               std::u16string_view label, int64_t skip,
                                               size_t width) {
  const size_t at = text.find(label);
  if (at == std::u16string_view::npos) return std::nullopt;
  int64_t start = static_cast<int64_t>(at) + skip;
  if (start < 0) start = 0;
  if (static_cast<uint64_t>(start) >= text.size()) return text.substr(text.size());
  return text.substr(static_cast<size_t>(start), width);
}

std::optional<std::u16string_view> UpTo(std::u16string_view window, std::u16string_view mark) {
  const size_t at = window.find(mark);
  if (at == std::u16string_view::npos) return std::nullopt;
  return window.substr(0, at);
}

std::u16string_view UpToOrAll(std::u16string_view window, std::u16string_view mark) {
  return window.substr(0, window.find(mark));
}

std::u16string ReplaceToFixpoint(std::u16string_view text, std::u16string_view pattern,
                                 std::u16string_view replacement) {
  // The output is a stack: whenever its end holds the pattern, the pattern
  // goes and the replacement takes its place. An occurrence made by a
  // replacement together with the text before it ends where the
  // replacement ends, so checking the end again after each one finds it.
  std::u16string out;
  out.reserve(text.size());
  const size_t n = pattern.size();
  // The last unit first: most positions end in another unit.
  auto endsWithPattern = [&] {
    return out.size() >= n && out.back() == pattern.back() &&
           std::u16string_view(out).substr(out.size() - n) == pattern;
  };
  for (char16_t c : text) {
    out.push_back(c);
    while (endsWithPattern()) {
      out.resize(out.size() - n);
      out.append(replacement);
      if (replacement.empty()) continue;
      // A non-empty replacement cannot end a pattern (its last unit is
      // not the pattern's), so one check after it is enough.
      break;
    }
  }
  return out;
}

std::u16string DeleteToFixpoint(std::u16string_view text, std::u16string_view pattern) {
  return ReplaceToFixpoint(text, pattern, u"");
}

std::u16string ReplaceFirst(std::u16string text, std::u16string_view pattern,
                            std::u16string_view replacement) {
  if (pattern.empty()) return text;
  const size_t at = text.find(pattern);
  if (at != std::u16string::npos) text.replace(at, pattern.size(), replacement);
  return text;
}

int64_t TaxIncludedToListPrice(int64_t n) {
  if (n <= 0) return 0;
  return n / 11 * 10 + (n % 11) * 10 / 11;
}

}  // namespace kv
