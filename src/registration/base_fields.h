#pragma once
// The base-record fields on their own events: every key press in a field
// with a key handler marks the record modified and Enter moves on
// (entry_order.h); leaving a field captures the reading of a name field
// (reading_capture.h), splits a subtitle, second author or reading typed
// behind "｜" or "／" into its own field, rewrites the separators of the
// year, pages and size, checks the classification and composes the shelf
// mark from the readings; the ISBN field shows the re-search button once
// it holds more than 9 characters.
#include <string_view>

namespace kv {

class Program;

// Warnings of the classification check, shown on Lbun1Keikoku.
inline constexpr std::u16string_view kBunruiEmptyWarning = u"注意：分類未入力!";
inline constexpr std::u16string_view kBunruiNeedsNumberWarning = u"警告:分類番号が必要!";
inline constexpr std::u16string_view kBunruiPointWarning = u"警告:ピリオド不正!";
inline constexpr std::u16string_view kBunruiCharWarning = u"警告:不正な文字!";

// The shelf mark from the author and title readings, by the terminal's
// rule (CBtosyoauto); under a rule that composes none, Etosyo keeps what
// it holds.
void ComposeTosyoKigou(Program& program);

// The classification check of Ebunrui's exit.
void EbunruiExit(Program& program);

// Points the key, arrow, Enter, Exit and Change events of the base-record
// fields at their handlers. PROGRAM must outlive the form's use of them.
void WireBaseFields(Program& program);

}  // namespace kv
