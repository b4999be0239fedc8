#pragma once
// The shelf mark (図書記号) composed from the author and title readings by
// the rule of the terminal option CBtosyoauto.
#include <string>
#include <string_view>

namespace kv {

// Item indexes of CBtosyoauto.
inline constexpr int kTosyoAutoOff = 0;          // "0,自動取得しない"
inline constexpr int kTosyoAutoAuthor1 = 1;      // "1,著者ヨミを１桁"
inline constexpr int kTosyoAutoAuthor2 = 2;      // "2,著者ヨミを２桁"
inline constexpr int kTosyoAutoAuthor1Title1 = 3;  // "3,著者ヨミ１桁+書名ヨミ１桁"
inline constexpr int kTosyoAutoAuthor2Title2 = 4;  // "4,著者ヨミ２桁+書名ヨミ２桁"

// True for the rules 1 to 4, the ones that compose a mark. The field exits
// leave a typed mark alone under any other index.
bool TosyoKigouRuleComposes(int tosyoAutoRule);

// The shelf mark for the item index TOSYO_AUTO_RULE of CBtosyoauto (any
// index outside 1 to 4, -1 for none selected among them, gives the empty
// mark): the first one or two units of the author reading, then those of
// the title reading; with no author part but a title part, "・" (rule 1 or
// 3) or "・・" (rule 2 or 4) stands for the author. A cut that would split a
// surrogate pair keeps one unit less.
std::u16string BuildTosyoKigou(int tosyoAutoRule, std::u16string_view authorReading,
                               std::u16string_view titleReading);

}  // namespace kv
