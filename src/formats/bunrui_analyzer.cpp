/*
 * Checks a classification entry, completes short ones with zeros and returns it in the form the
 * mode asks for. ValidateNdcDigits does the checking for both analyzers, and its error texts come
 * back as the result itself, so a result has to be tested with IsBunruiError. The analyzer also
 * keeps numbers, the prefixed form and the main digit as members; which of them a call changes
 * depends on the mode and on where the call ends.
 */
#include "formats/bunrui_analyzer.h"

namespace kv {
namespace {

constexpr std::u16string_view kNdcChars = u".0123456789";

struct Shortcut {
  char16_t letter;  // upper case
  std::u16string_view number;
  std::u16string_view prefixed;
  std::u16string_view label;
  std::u16string_view kind;
};

// Whole inputs of one letter, and the kinds of the prefixes. K has no
// shortcut: alone it is an error.
constexpr Shortcut kShortcuts[] = {
    {u'E', u"726.6", u"E726.6", u"726b6", u"絵本分類"},
    {u'C', u"726.1", u"C726.1", u"726b1", u"コミック分類"},
    {u'P', u"779.8", u"P779.8", u"779b8", u"紙芝居分類"},
};
constexpr std::u16string_view kKodomoKind = u"子供分類";

char16_t UpperAscii(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Two units get "00", three get "0"; others stay.
std::u16string CompleteByLength(std::u16string_view text) {
  std::u16string out(text);
  // The count includes the prefix letter: "K9" becomes "K900" and "K91" becomes "K910".
  if (out.size() == 2) {
    out += u"00";
  } else if (out.size() == 3) {
    out += u"0";
  }
  return out;
}

}  // namespace

bool IsBunruiError(std::u16string_view result) {
  return result == kBunruiPointError || result == kBunruiCharError || result == kBunruiLoneK;
}

bool IsKobetuBunruiLetter(char16_t unit) {
  char16_t upper = UpperAscii(unit);
  if (upper < u'A' || upper > u'Z') return false;
  return upper != u'C' && upper != u'E' && upper != u'K' && upper != u'P' && upper != u'Y';
}

// The first bad unit from the left decides the error. A point is allowed only at index 3, which
// also refuses a second one: "91.3" is a point error, while "913." becomes "913".
std::u16string ValidateNdcDigits(std::u16string_view text) {
  bool pointSeen = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (kNdcChars.find(text[i]) == std::u16string_view::npos) {
      return std::u16string(kBunruiCharError);
    }
    if (text[i] == u'.') {
      if (i != 3) return std::u16string(kBunruiPointError);
      pointSeen = true;
    }
  }
  if (pointSeen && text.size() == 4) return std::u16string(text.substr(0, 3));
  return std::u16string(text);
}

std::u16string BunruiAnalyzer::AnalyzeBunrui(std::u16string_view text, int mode) {
  // The field of the mode is cleared before anything can fail, so an error or empty text leaves it
  // empty. Empty text keeps the prefixed form and main digit of the call before.
  if (mode == kBunruiBasic) basicBunruiText.clear();
  if (mode == kBunruiKobetu) kobetuBunruiNumberText.clear();
  if (text.empty()) return {};

  std::u16string number;
  std::u16string label;
  std::u16string_view kind;
  prefixedBunruiText.clear();
  bunruiMainDigit = kNoBunruiDigit;

  char16_t letter = UpperAscii(text[0]);
  const Shortcut* prefix = nullptr;
  for (const Shortcut& s : kShortcuts) {
    if (s.letter == letter) prefix = &s;
  }
  std::u16string checked;
  if (prefix != nullptr && text.size() == 1) {
    number = prefix->number;
    prefixedBunruiText = prefix->prefixed;
    label = prefix->label;
    kind = prefix->kind;
  } else if (letter == u'K' && text.size() == 1) {
    return std::u16string(kBunruiLoneK);
  } else if (prefix != nullptr || letter == u'K') {
    // The completion comes before the check, so "E9." becomes "E9.0" and
    // fails on its point.
    std::u16string code = CompleteByLength(text);
    code[0] = letter;
    checked = ValidateNdcDigits(std::u16string_view(code).substr(1, 10));
    if (checked == kBunruiPointError || checked == kBunruiCharError) return checked;
    number = checked;
    prefixedBunruiText = std::move(code);
    label = number;
    kind = prefix != nullptr ? prefix->kind : kKodomoKind;
  } else {
    checked = ValidateNdcDigits(text);
    if (checked == kBunruiPointError || checked == kBunruiCharError) return checked;
    // Plain numbers are filled up after the check: "9" becomes "900" and "91" becomes "910".
    if (checked.size() == 1) {
      checked += u"00";
    } else if (checked.size() == 2) {
      checked += u"0";
    }
    number = checked;
    label = checked;
  }

  // "913.6" becomes "913b6" and "913" becomes "913b", while "9136" stays. The shortcut labels
  // already hold their b.
  size_t point = label.find(u'.');
  if (point == 3) {
    label[3] = u'b';
  } else if (point == std::u16string::npos && label.size() == 3) {
    label += u'b';
  }
  // The checked number always starts with a digit: a point at its first
  // position is an "f1".
  bunruiMainDigit = number[0] - u'0';

  // The stored and returned forms are crossed: for "E913" basic mode stores "E913" and returns
  // "913", while kobetu mode stores "913" and returns "E913".
  if (mode == kBunruiBasic) {
    basicBunruiText = prefixedBunruiText.empty() ? number : prefixedBunruiText;
  }
  if (mode == kBunruiKobetu) kobetuBunruiNumberText = number;

  switch (mode) {
    case kBunruiBasic:
      return number;
    case kBunruiKobetu:
      return prefixedBunruiText.empty() ? number : prefixedBunruiText;
    case kBunruiLabel:
      return label;
    case kBunruiKind:
      return std::u16string(kind);
    default:
      return {};
  }
}

// The first unit is taken as the prefix and keeps its case: "A" gives "A000" without a main digit,
// "A9" gives "A900" with the number "900".
std::u16string BunruiAnalyzer::AnalyzeKobetuBunrui(std::u16string_view text) {
  if (text.empty()) return {};
  kobetuBunruiNumberText.clear();
  if (text.size() == 1) {
    bunruiMainDigit = kNoBunruiDigit;
    return std::u16string(text) + u"000";
  }
  std::u16string code = CompleteByLength(text);
  std::u16string checked = ValidateNdcDigits(std::u16string_view(code).substr(1, 10));
  if (checked == kBunruiPointError || checked == kBunruiCharError) {
    bunruiMainDigit = kNoBunruiDigit;
    return checked;
  }
  // The code has at least four units here, so the checked part is not empty, and it starts with a
  // digit because a point is refused there.
  bunruiMainDigit = checked[0] - u'0';
  kobetuBunruiNumberText = std::move(checked);
  return code;
}

}  // namespace kv
