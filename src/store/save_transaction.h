#pragma once
// The save of one registration: SaveTourokuRecord writes the record open in
// the form under its accession number everywhere the suite expects it, each
// file in its own step and in a fixed order, with no rollback:
//
//   the missing-input question; the claim of a duplicate-copy group founded
//   for the item (taken elsewhere: the save stops with nothing written); the
//   bibliographic slot (a failure stops the save and keeps the form); the
//   holdings slot; the duplicate-copy files; the web-holdings line; the registration-status record, which gives the
//   three full-text lines; the counters; the index words; the full-text
//   lines; the new-arrivals record; the re-registration queue.
//
// The side-register and index steps are SaveSteps: each is called at its
// place when it is set, and an empty one writes nothing. Every step after
// the bibliographic slot is contained: a failure (or a raised error, shown
// once as the error display would show it) goes to lastResult, is logged
// where docs/log_codes.md says, and the save goes on to its end.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "program/save_steps.h"

namespace kv {

class Program;
class WorkList;

// Results of SaveTourokuRecord.
inline constexpr int kSaveDone = 0;
// Nothing was saved: a number outside 1 to 999,999 (refused at once, before
// any question), or no record text in the form (commands left disabled).
inline constexpr int kSaveNothing = -1;
// The bibliographic slot was not written: its message has been shown, the
// form still holds the typed record, recordModified is 1 again, the controls
// the save disabled or hid are as they were, and the cursor is restored. The
// caller neither releases the lock nor resets.
inline constexpr int kSaveSlotFailed = -2;
// The new duplicate-copy group chosen for the item was founded by another
// terminal first: its message has been shown, the item's group choice is
// empty for a new one, nothing of the item was written, and the form, the
// controls, the cursor and the caller's duty are as after kSaveSlotFailed.
inline constexpr int kSaveGroupTaken = -3;
// The user declined the missing-input question: nothing but the "001" log
// line (and, with the completion option, the completed code combos) changed.
// The caller stops at once: no message, no lock release, no reset.
inline constexpr int kSaveDeclined = -9;

// kSaveSlotFailed or kSaveGroupTaken: the save's message asks the librarian
// to try again, so the caller keeps the record, its lock and the window.
inline constexpr bool SaveKeepsRecordOpen(int result) {
  return result == kSaveSlotFailed || result == kSaveGroupTaken;
}

// Modes of SaveTourokuRecord.
inline constexpr int kSaveResetForm = 0;  // the whole form is reset after a save
inline constexpr int kSaveKeepForm = 1;   // the form is left as it is

// Saves the record in the form under ACCESSION (tourokuNumber) in MODE
// (kSaveResetForm or kSaveKeepForm) with the program's saveSteps. Results:
// kSaveDone, kSaveNothing, kSaveSlotFailed, kSaveGroupTaken, kSaveDeclined.
// REQUIRES: program.store is set up (drives, lock level, terminal number).
// The hourglass stays shown after kSaveDone and kSaveNothing: the callers
// restore the cursor.
int SaveTourokuRecord(Program& program, int accession, int mode);
// The same with the side-register and index steps STEPS.
int SaveTourokuRecord(Program& program, int accession, int mode, const SaveSteps& steps);

// The full-text lines of ACCESSION from the two record texts as built.
ZenbunLines BuildZenbunLines(int accession, std::u16string_view syosiRecordText,
                             std::u16string_view kobetuRecordText);

// The question of the missing-input warning, its caption, and the messages.
inline constexpr std::u16string_view kMissingKobetuQuestion =
    u"個別館データに未入力があります！　このまま登録しますか?";
inline constexpr std::u16string_view kMissingKobetuCaption = u"登録の確認";
inline constexpr std::u16string_view kSyosiNotWrittenMessage =
    u"書誌データを記録できませんでした！";
inline constexpr std::u16string_view kKobetuNotWrittenMessage =
    u"個別館データを記録できませんでした！";
inline constexpr std::u16string_view kStatusNotWrittenMessage =
    u"蔵書登録管理データを記録できませんでした！";
inline constexpr std::u16string_view kSyosiCutMessage =
    u"書誌データが長すぎるため、末尾を切り詰めて記録しました！";
inline constexpr std::u16string_view kKobetuCutMessage =
    u"個別館データが長すぎるため、末尾を切り詰めて記録しました！";

}  // namespace kv
