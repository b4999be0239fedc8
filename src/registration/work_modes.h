#pragma once
// The work modes that other programs of the suite start this program in:
// the order receipt ("ha": the order book's lines are received one by one
// and each acceptance is recorded in the order acceptance file), the
// web-search hand-over ("we": one record handed over by the web-search
// program) and the loan-list correction ("ti": the items of a list from the
// loan-status program opened one after another). The correction of one item
// started with an accession number uses the web-search panel's buttons too.
#include <string_view>

namespace kv {

class Program;
class TMainForm;

inline constexpr int kHatLineFields = 15;

// Shown after an order item was handled and the next one is on the form.
inline constexpr std::u16string_view kHatNextItemMessage =
    u"この資料の登録番号を指定した後で、OPACを再検索して下さい。";
inline constexpr std::u16string_view kKasiUnregisteredMessage = u"未登録の資料番号です！";
inline constexpr std::u16string_view kCannotCorrectMessage = u"書誌データを修正できません！";
inline constexpr std::u16string_view kSaveAtCloseQuestion = u"現在のデータを登録しますか?";
inline constexpr std::u16string_view kSaveAtCloseCaption = u"登録の確認";
inline constexpr std::u16string_view kKasiEndQuestion =
    u"書誌修正を中断して元のメニューに戻ります。よろしいか?";
inline constexpr std::u16string_view kKasiEndCaption = u"書誌修正中止の確認";
// The web-search program's hand-over file, deleted after a successful save.
inline constexpr std::u16string_view kWebKensakuHandoverPath = u"C:\\KV41TMP\\webkensaku1.txt";

// ---- Order receipt ----

// Results of FillFormFromHatLine.
inline constexpr int kHatLineFilled = 0;
inline constexpr int kHatListEmpty = -1;
inline constexpr int kHatLineShort = -2;  // fewer than 15 fields; nothing filled

// DROP 1 first removes the current order line (the one just handled), 0
// keeps it; then fills the form from the first line of LBhatkari. No
// accession number is open afterwards.
int FillFormFromHatLine(Program& program, int drop);

// Results of AppendHatUkeireLine.
inline constexpr int kHatUkeireWritten = 0;
inline constexpr int kHatUkeireFailed = -1;  // shown and logged

// Appends the acceptance line of the item on the form to the acceptance
// file.
int AppendHatUkeireLine(Program& program);
void BhatsaveClick(Program& program);
void BhatcanClick(Program& program);
void BhatcloseClick(Program& program);

// ---- Web-search hand-over ----

// Results of ApplyWebSearchHandover.
inline constexpr int kWebHandoverApplied = 0;
inline constexpr int kWebHandoverShort = -1;  // 28 lines or fewer; nothing filled

// Fills the bibliographic fields from LBwebdata, one field per line ("nodata"
// changes nothing, lines after 35 are not read).
int ApplyWebSearchHandover(TMainForm& form);
void BwktourokuClick(Program& program);
void Button3Click(Program& program);

// ---- Loan-list correction ----

// Results of LoadNextKasiItem; on any but the first no number is open.
inline constexpr int kKasiItemOpened = 0;
inline constexpr int kKasiListEmpty = -9;
inline constexpr int kKasiNoNumber = -1;        // the line holds no number of at least 1
inline constexpr int kKasiStatusUnusable = -2;  // unreadable, or withdrawn, missing or 4
inline constexpr int kKasiUnregistered = -3;    // the number is not registered (shown)
inline constexpr int kKasiUnreadable = -4;      // its records cannot be read (shown)

// Takes the next accession number off LBkasidata and opens its records,
// without a per-record lock.
int LoadNextKasiItem(Program& program);
void BkasitourokuClick(Program& program);
void BkasicanClick(Program& program);
void BkasitermClick(Program& program);

// The three panels' buttons.
void WireWorkModes(Program& program);
// The activation's steps of the work modes: the first order line, the
// web-search hand-over (after the form reset) and the first loan-list item.
void InstallWorkModeSteps(Program& program);

}  // namespace kv
