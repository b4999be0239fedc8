#pragma once
// The opening of an accession number: the librarian scans a material
// barcode into Eznum (or types a number) and presses Enter or "エンター", or
// steps to the next or previous free number with ▲ or ▼. The text becomes
// an accession number, the school is checked, the per-record lock taken,
// the registration status read and, for a number in use, both stored
// records loaded into the form; then the controls are set for editing.
// A free number loads nothing: the form keeps what it holds.
#include <string_view>

namespace kv {

class Program;
class TMainForm;

// Messages of the opening (the barcode's own are in material_barcode.h).
inline constexpr std::u16string_view kTourokuStatusErrorMessage =
    u"書誌登録管理ファイルにアクセス出来ません！この資料の登録を中止して、｛蔵書統計｝"
    u"メニューから、「蔵書統計の再集計」を実行して、蔵書管理データを再構成して下さい。";
inline constexpr std::u16string_view kKobetuMissingMessage =
    u"個別館書誌データファイルにアクセス出来ません！この資料の個別館書誌データファイルが"
    u"未作成と思われますが、この資料を登録することで再作成されます。";
inline constexpr std::u16string_view kOverwriteNoticeMessage =
    u"既登録の蔵書です。上書き修正が可能です。";
// Put into Mbsyosi when the bibliographic slot cannot be read.
inline constexpr std::u16string_view kSyosiErrorMemoText = u"基本書誌エラー！";

// The per-record lock of the number about to be opened: a lock this
// program still holds (for lockedTourokuNumber, whatever tourokuNumber a
// caller has put meanwhile) is given back first, so that no lock file is
// left behind for good; then N's lock is taken (with the take-over question
// when another terminal holds it). Returns and keeps the new
// `recordLockHeld`, and N as `lockedTourokuNumber`. Every opening of a
// number takes its lock here.
int TakeRecordLock(Program& program, int n);
// Gives back the per-record lock this terminal holds, that of
// lockedTourokuNumber (commit, cancel, close, a stopped opening).
void ReleaseRecordLock(Program& program);
// Eznum and its buttons (Bzup, Bzdown, Bznumenter): off while a number is
// open, until a commit or cancel, and on while the form waits for one.
void SetAccessionControlsEnabled(TMainForm& form, bool enabled);

// Opens the number in Eznum. Does nothing but focus Eznum when it is empty,
// and nothing but clear the flag while a cancel is under way.
void EnterTourokuNumber(Program& program);

// The handlers of the accession field and its buttons.
void EznumKeyPress(Program& program, char16_t& key);
void EznumEnter(Program& program);
void BznumenterClick(Program& program);
void BzupClick(Program& program);
void BzdownClick(Program& program);

// Points the events of Eznum, Bznumenter, Bzup and Bzdown at the handlers
// above. PROGRAM must outlive the form's use of them.
void WireTourokuOpening(Program& program);

}  // namespace kv
