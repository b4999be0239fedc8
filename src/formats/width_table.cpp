#include "formats/width_table.h"

namespace kv {
namespace {

constexpr char16_t kHalfKanaFirst = 0xFF61;
constexpr char16_t kHalfKanaLast = 0xFF9F;
constexpr char16_t kHalfVoicedMark = 0xFF9E;
constexpr char16_t kHalfSemiVoicedMark = 0xFF9F;

// U+FF61 (｡) to U+FF9F (ﾟ), in code order.
constexpr char16_t kHalfKanaToFull[kHalfKanaLast - kHalfKanaFirst + 1] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB,          // ｡ ｢ ｣ ､ ･
    0x30F2,                                          // ｦ
    0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,          // ｧ ｨ ｩ ｪ ｫ
    0x30E3, 0x30E5, 0x30E7, 0x30C3,                  // ｬ ｭ ｮ ｯ
    0x30FC,                                          // ｰ
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA,          // ｱ ｲ ｳ ｴ ｵ
    0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,          // ｶ ｷ ｸ ｹ ｺ
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD,          // ｻ ｼ ｽ ｾ ｿ
    0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8,          // ﾀ ﾁ ﾂ ﾃ ﾄ
    0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE,          // ﾅ ﾆ ﾇ ﾈ ﾉ
    0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB,          // ﾊ ﾋ ﾌ ﾍ ﾎ
    0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2,          // ﾏ ﾐ ﾑ ﾒ ﾓ
    0x30E4, 0x30E6, 0x30E8,                          // ﾔ ﾕ ﾖ
    0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED,          // ﾗ ﾘ ﾙ ﾚ ﾛ
    0x30EF, 0x30F3,                                  // ﾜ ﾝ
    0x309B, 0x309C,                                  // ﾞ ﾟ
};

// The Latin-1 signs that have full-width forms, in the order of
// U+FFE0..U+FFE5: ¢ £ ¬ ¯ ¦ ¥.
constexpr char16_t kLatinSigns[] = {0x00A2, 0x00A3, 0x00AC, 0x00AF, 0x00A6, 0x00A5};

}  // namespace

char16_t FullWidthUnit(char16_t unit) {
  if (unit == u' ') return u'\u3000';
  if (unit >= 0x21 && unit <= 0x7E) return static_cast<char16_t>(unit + 0xFEE0);
  if (unit >= kHalfKanaFirst && unit <= kHalfKanaLast) {
    return kHalfKanaToFull[unit - kHalfKanaFirst];
  }
  for (size_t i = 0; i < sizeof kLatinSigns / sizeof kLatinSigns[0]; ++i) {
    if (kLatinSigns[i] == unit) return static_cast<char16_t>(0xFFE0 + i);
  }
  return unit;
}

char16_t CombinedFullWidthKana(char16_t kana, char16_t mark) {
  if (mark == kHalfVoicedMark) {
    if (kana >= 0xFF76 && kana <= 0xFF84) {
      // ｶ..ﾄ: the voiced kana is the full-width kana's next code.
      return static_cast<char16_t>(FullWidthUnit(kana) + 1);
    }
    if (kana >= 0xFF8A && kana <= 0xFF8E) return static_cast<char16_t>(FullWidthUnit(kana) + 1);
    if (kana == 0xFF73) return 0x30F4;  // ｳﾞ  ヴ
    if (kana == 0xFF9C) return 0x30F7;  // ﾜﾞ  ヷ
    if (kana == 0xFF66) return 0x30FA;  // ｦﾞ  ヺ
    return 0;
  }
  if (mark == kHalfSemiVoicedMark && kana >= 0xFF8A && kana <= 0xFF8E) {
    return static_cast<char16_t>(FullWidthUnit(kana) + 2);  // ﾊﾟ..ﾎﾟ  パ..ポ
  }
  return 0;
}

std::u16string ToFullWidth(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (i + 1 < text.size()) {
      char16_t combined = CombinedFullWidthKana(text[i], text[i + 1]);
      if (combined != 0) {
        out.push_back(combined);
        ++i;
        continue;
      }
    }
    out.push_back(FullWidthUnit(text[i]));
  }
  return out;
}

}  // namespace kv
