#pragma once
// The full-width fold of a Japanese desktop: one fixed table, so index keys
// come out the same on every machine whatever its locale.
#include <string>
#include <string_view>

namespace kv {

// Full-width form of one unit, or the unit itself when it has none:
// printable ASCII to U+FF01..U+FF5E, the space to U+3000, half-width
// katakana and their signs to full width (a lone ﾞ or ﾟ to ゛ or ゜), and
// ¢ £ ¬ ¯ ¦ ¥ to U+FFE0..U+FFE5.
char16_t FullWidthUnit(char16_t unit);

// The full-width katakana that a half-width kana and a following half-width
// voiced or semi-voiced mark (U+FF9E, U+FF9F) make together: ｶﾞ gives ガ,
// ﾊﾟ gives パ. 0 when the pair has no single full-width kana.
char16_t CombinedFullWidthKana(char16_t kana, char16_t mark);

// The whole text to full width, unit by unit, each half-width kana taking
// its following mark when the two make one kana. Never longer than TEXT.
std::u16string ToFullWidth(std::u16string_view text);

}  // namespace kv
