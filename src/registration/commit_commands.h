#pragma once
// The commands that end the work on an open accession number: register (and
// reset, keep the screen, or close the window), cancel, and close; and the
// controls of the lookup field Ejan, which run the ISBN/JAN lookup or skip
// it. Each leaves the controls in a fixed state: after a register or a
// cancel the form waits for the next number (Eznum enabled and focused,
// everything else off); after the lookup field is left, the commit commands
// follow the mode (off in the work modes, which have register buttons of
// their own).
#include <functional>
#include <string_view>

namespace kv {

class Program;

inline constexpr std::u16string_view kCancelQuestion = u"現在のデータを登録しません。よろしいか?";
inline constexpr std::u16string_view kCancelCaption = u"登録中止の確認";

// The routines of later modules that the lookup field's commands call.
// An empty one does nothing.
struct CommitCommandSteps {
  // SearchWebSyosi(SOURCE, RANGE): the web catalogue lookup of the code in
  // Ejan (SOURCE 0). Empty: nothing is fetched and the form stays as it is.
  std::function<void(Program& program, int source, int range)> searchWebSyosi;
};

// ---- Register ----
// "登録して画面初期化" (N3) and "登  録" (Btouroku): save, reset the whole form.
void N3Click(Program& program);
void BtourokuClick(Program& program);
// "登録して画面を残す": save, keep the bibliographic part for the next copy.
void N4Click(Program& program);
// "登録してこのメニューを終了": save, then close the window.
void N10Click(Program& program);

// ---- Cancel ----
// "登録中止" (N5) and "中止" (Bcancel): give the open record up (asking
// first when it was changed), release its lock and reset the form. In the
// order-receipt mode the next order line comes in; after the last one the
// program hands over to the order book.
void N5Click(Program& program);
void BcancelClick(Program& program);

// ---- Close ----
// "このメニューを終了する" and the button "メニューの終了" (BBclose): the
// window closes through its close query, which offers to save a modified
// record. Both are off in the work modes, whose own end commands close.
void N2Click(Program& program);
void BBcloseClick(Program& program);

// ---- The lookup field ----
void EjanClick(Program& program);
// Enter with a code of 10 characters or more runs the lookup.
void EjanKeyPress(Program& program, char16_t& key, const CommitCommandSteps& steps = {});
void EjanExit(Program& program);
// "エンター": the lookup whatever the code's length.
void BjanenterClick(Program& program, const CommitCommandSteps& steps = {});
// "中止": no lookup; the librarian types the record.
void BopaccanClick(Program& program);

// ---- Control states ----
// The order list is used up: back to the order book. Logs "メニュー終了" at
// END_SITE, carries out the hand-over before a launch, removes the
// running-programs line, logs the call at CALL_SITE and starts the order
// book in overlay mode. The program ends here whether or not the launch
// succeeds; its close steps would only repeat what has been done and start
// the order book a second time.
void ReturnToOrderBook(Program& program, std::u16string_view endSite,
                       std::u16string_view callSite);

// The commit commands by mode: N3, N4, N10, N30, N5, WEB2, N9, N2 and
// Btouroku off in a work mode (order receipt, web-search hand-over, loan
// list, correction for a caller), on otherwise.
void SetCommitCommandsByMode(Program& program);
// Waiting for a number: Eznum and its buttons on, Eznum focused; the entry
// panels, the lookup field and its buttons and every commit command off.
void SetWaitingForNumber(Program& program);

// Points the events of N3, N4, N10, N5, N2, BBclose, Btouroku, Bcancel, Ejan,
// Bjanenter and Bopaccan at the handlers above. PROGRAM must outlive the
// form's use of them. Without STEPS the lookup field runs the
// program's lookup step (program.lookupSteps).
void WireCommitCommands(Program& program);
void WireCommitCommands(Program& program, CommitCommandSteps steps);

}  // namespace kv
