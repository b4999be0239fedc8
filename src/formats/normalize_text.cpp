#include "formats/normalize_text.h"

#include <algorithm>

#include "formats/width_table.h"

namespace kv {
namespace {

// Replaces every occurrence of PATTERN by the one unit REPLACEMENT, left to
// right. Because the replacement unit is never part of the pattern, a
// replacement cannot make a new occurrence before or across itself, so one
// scan gives what searching again from the start after each replacement
// gives.
std::u16string ReplaceEachByUnit(std::u16string_view text, std::u16string_view pattern,
                                 char16_t replacement) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text.substr(i, pattern.size()) == pattern) {
      out.push_back(replacement);
      i += pattern.size();
    } else {
      out.push_back(text[i]);
      ++i;
    }
  }
  return out;
}

std::u16string DeleteUnit(std::u16string text, char16_t unit) {
  text.erase(std::remove(text.begin(), text.end(), unit), text.end());
  return text;
}

// Bounds for ReplaceAllText with a pattern whose replacement can, together
// with its neighbours, form new occurrences: such a rewrite may grow without
// end, so it stops at these limits and returns the text as it stands.
constexpr size_t kReplaceStepLimit = size_t{1} << 20;
constexpr size_t kReplaceLengthLimit = size_t{1} << 22;

}  // namespace

std::u16string NormalizeSeparators(int mode, std::u16string text) {
  if (mode == kSeparatorsDelete) {
    return DeleteUnit(DeleteUnit(std::move(text), u','), u' ');
  }
  text = ReplaceEachByUnit(text, u".\u3000", u'．');
  text = ReplaceEachByUnit(text, u" ; ", u'；');
  text = ReplaceEachByUnit(text, u", ", u'；');
  text = ReplaceEachByUnit(text, u",", u'，');
  return ReplaceEachByUnit(text, u" ", u'\u3000');
}

std::u16string NormalizeFieldWidth(std::u16string text) {
  size_t commaSpace = text.find(u", ");
  if (commaSpace != std::u16string::npos) text.replace(commaSpace, 2, u"/");
  // ！＃＄％＆？＝／＊－＋
  static constexpr std::u16string_view kSigns =
      u"\uFF01\uFF03\uFF04\uFF05\uFF06\uFF1F\uFF1D\uFF0F\uFF0A\uFF0D\uFF0B";
  for (char16_t& c : text) {
    if (c >= u'０' && c <= u'９') {
      c = static_cast<char16_t>(c - u'０' + u'0');
    } else if (c >= u'Ａ' && c <= u'Ｚ') {
      c = static_cast<char16_t>(c - u'Ａ' + u'A');
    } else if (c >= u'ａ' && c <= u'ｚ') {
      c = static_cast<char16_t>(c - u'ａ' + u'a');
    } else if (c == u'．') {
      c = u'.';
    } else if (c == u',') {
      c = u'，';
    } else if (c == u' ') {
      c = u'\u3000';
    } else if (kSigns.find(c) != std::u16string_view::npos) {
      c = static_cast<char16_t>(c - 0xFEE0);  // each of these signs is its ASCII sign + 0xFEE0
    }
  }
  return text;
}

std::u16string NormalizeIsbn(std::u16string text) {
  size_t x = text.find(u'x');
  if (x != std::u16string::npos) text[x] = u'X';
  return DeleteUnit(std::move(text), u'-');
}

std::u16string ReplaceAllText(std::u16string text, std::u16string_view pattern,
                              std::u16string_view replacement) {
  if (pattern == kReplaceLineBreaks) {
    std::replace(text.begin(), text.end(), u'\r', u'/');
    std::replace(text.begin(), text.end(), u'\n', u'/');
    return text;
  }
  if (pattern.empty()) return text;
  if (replacement.size() == 1 && pattern.find(replacement[0]) == std::u16string_view::npos) {
    return ReplaceEachByUnit(text, pattern, replacement[0]);
  }
  if (replacement.find(pattern) != std::u16string_view::npos) {
    // Searching again from the start would never end; replace the original
    // occurrences once each instead.
    std::u16string out;
    size_t from = 0;
    for (size_t at = text.find(pattern); at != std::u16string::npos;
         at = text.find(pattern, from)) {
      out.append(text, from, at - from);
      out.append(replacement);
      from = at + pattern.size();
    }
    out.append(text, from, std::u16string::npos);
    return out;
  }
  // A new occurrence can only start where it overlaps the replacement just
  // made or lies after it, so the search resumes pattern length - 1 units
  // before the replacement instead of at the very start.
  size_t from = 0;
  for (size_t steps = 0; steps < kReplaceStepLimit; ++steps) {
    size_t at = text.find(pattern, from);
    if (at == std::u16string::npos) break;
    if (text.size() - pattern.size() + replacement.size() > kReplaceLengthLimit) break;
    text.replace(at, pattern.size(), replacement);
    from = at >= pattern.size() - 1 ? at - (pattern.size() - 1) : 0;
  }
  return text;
}

std::u16string NormalizeWidthForKey(std::u16string text) {
  text = ToFullWidth(text);
  text = DeleteUnit(DeleteUnit(std::move(text), u'\r'), u'\n');
  for (char16_t& c : text) {
    // Digits, letters and the signs among them, then ，＄／－．
    bool back = (c >= 0xFF10 && c <= 0xFF5A) || c == 0xFF0C || c == 0xFF04 || c == 0xFF0F ||
                c == 0xFF0D || c == 0xFF0E;
    if (back) c = static_cast<char16_t>(c - 0xFEE0);
  }
  return text;
}

}  // namespace kv
