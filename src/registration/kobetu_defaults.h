#pragma once
// The individual-library defaults on the form: "記憶" stores the twenty
// holdings values of the form in the defaults file, "枠内の個別館情報を記憶"
// only the four framed ones; "呼出" reads the file and applies it; with
// "自動ﾛｰﾄﾞ" checked (its Tag, the auto-load flag, 1) the defaults are
// applied whenever a number is opened or a lookup shown or cancelled. The
// loaded lines stay in the hidden list LBkobetu1 (its Tag 1 once read).
#include <string_view>

namespace kv {

class Program;

inline constexpr std::u16string_view kKobetuDefaultsSavedMessage = u"個別館１ファイルを更新しました。";
inline constexpr std::u16string_view kKobetuDefaultsNotSavedMessage = u"設定を更新できませんでした！";

// The modes of ApplyKobetuDefaults.
inline constexpr int kKobetuLoadOnly = 0;
inline constexpr int kKobetuLoadAndApply = 1;
inline constexpr int kKobetuApplyLoaded = 2;

// Modes 0 and 1 read the file into LBkobetu1 (a missing file unchecks
// "自動ﾛｰﾄﾞ" and leaves the auto-load flag 1, and nothing is applied);
// modes 1 and 2 apply what was read, line by line in file order, then the
// saved tax rate when no tax line was applied, then the vendor's own
// discount and rules when a vendor line was applied, then the prices are
// recalculated from the list price. Outside the order-receipt mode only,
// the vendor and expense-item lines are applied.
void ApplyKobetuDefaults(Program& program, int mode);

// What a record starts from when a number is opened or the lookup is shown
// or skipped: with the auto-load flag set the loaded defaults
// (ApplyKobetuDefaults in mode 2), otherwise the saved tax rate.
void ApplyDefaultsOrSavedTaxRate(Program& program);

void BkobetukanClick(Program& program);   // "記憶"
void BkobetuK2Click(Program& program);    // "枠内の個別館情報を記憶"

// Points the buttons and the check box at their handlers. PROGRAM must
// outlive the form's use of them.
void WireKobetuDefaults(Program& program);

}  // namespace kv
