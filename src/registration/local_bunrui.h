#pragma once
// The individual-library classification Ebunrui2: checked and completed
// when it is left (a plain NDC number, E, C or P alone or before a number,
// K before a number, and with the terminal's "任意の簡易分類" a local
// letter before a number), with its warnings on Pbun2Keikoku, and the four
// shortcut labels beside it.
#include <string_view>

namespace kv {

class Program;

inline constexpr std::u16string_view kLocalBunruiEmptyWarning = u"注意：分類未入力!";
inline constexpr std::u16string_view kLocalBunruiNeedsNumberWarning = u"警告:分類番号が必要!";
inline constexpr std::u16string_view kLocalBunruiPointWarning = u"警告:ﾋﾟﾘｵﾄﾞ不正!";
inline constexpr std::u16string_view kLocalBunruiCharWarning = u"警告:文字不正!";

void Ebunrui2Exit(Program& program);

// Points Ebunrui2's Exit and the labels "絵本", "漫画", "紙芝居", "子供" at
// their handlers. PROGRAM must outlive the form's use of them.
void WireLocalBunrui(Program& program);

}  // namespace kv
