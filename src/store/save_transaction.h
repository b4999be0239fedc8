#pragma once
// The save of one registration: SaveTourokuRecord writes the record open in
// the form under its accession number everywhere the suite expects it, each
// file in its own step and in a fixed order, with no rollback:
//
//   the missing-input question; the bibliographic slot (a failure stops the
//   save and keeps the form); the holdings slot; the duplicate-copy files;
//   the web-holdings line; the registration-status record, which gives the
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
// The user declined the missing-input question: nothing but the "001" log
// line (and, with the completion option, the completed code combos) changed.
// The caller stops at once: no message, no lock release, no reset.
inline constexpr int kSaveDeclined = -9;

// Modes of SaveTourokuRecord.
inline constexpr int kSaveResetForm = 0;  // the whole form is reset after a save
inline constexpr int kSaveKeepForm = 1;   // the form is left as it is

// The three full-text lines of one save (a = the six-digit accession):
//   base    a + "///" + syosiRecordText + ",$$" + a
//   kobetu  a + "///" + syosiRecordText + "///" + kobetuRecordText + ",$$" + a
//   toukei  a + "///" + kobetuRecordText + ",$$" + a
// They hold the texts as built, also when a slot stored a cut copy.
struct ZenbunLines {
  std::u16string zenbunBaseLine;
  std::u16string zenbunKobetuLine;
  std::u16string zenbunToukeiLine;
};

// What the new-arrivals record of one save is made of.
struct SintyakuValues {
  int accession = 0;
  int recordBunruiDigit = 10;  // 0 to 9, 10 no class
  int betuCode = 0;
  int siryouCode = 0;
  int pubYear = 0;
  int ukeireSchoolYear = 0;
};

// The steps of the save that belong to the side registers and the search
// index. Each returns its routine's result: 0 or more done, negative failed
// (the save keeps it in lastResult, logs it and goes on). A step shows its
// own file errors; the save shows only what a step raises.
struct SaveSteps {
  // Writes LINES whole to the file PATH, without a lock: first the group's
  // base file (LBhukubase to the path in Lhukubasefnm), then its copy file
  // (LBhukuhon to the path in Lhukuhonfnm), each only when the save found
  // the list non-empty and the path (and, for the copy file, the prepared
  // member line Lhukuhondata) set.
  std::function<int(Program& program, const WorkList& lines, std::u16string_view path)>
      saveHukuFile;
  // RegisterWebsyozou(accession, websyozouMode), called when websyozouMode is
  // above 0; it sets webDisplayLevel and the Tag of Lwebsyozou that the
  // status record then stores. A negative result in the real-time mode (1)
  // is logged by the save.
  std::function<int(Program& program, int accession, int websyozouMode)> registerWebsyozou;
  // The index-word pipeline of the bibliographic text as built (uncut), with
  // the holdings keys the save put into LBhitKey: BuildIndexKeys first, and
  // nothing more when that gives no text; written at once or queued by
  // tienIndexFlag.
  std::function<int(Program& program, int accession, std::u16string_view indexSourceText)>
      indexWordPipeline;
  // AppendZenbunLines, called only when the status record was written.
  std::function<int(Program& program, const ZenbunLines& lines)> appendZenbunLines;
  // AppendSintyakuRecord, called when sintyakuFlag is 1.
  std::function<int(Program& program, const SintyakuValues& values)> appendSintyakuRecord;
  // saitourokuMode of the re-registration queue. Empty: 0 (no item was taken
  // from the queue).
  std::function<int(Program& program)> saitourokuMode;
  // AppendSaitourokuLine(accession, code1, missing-holdings flag): an
  // ordinary save with a reason to be looked at again.
  std::function<int(Program& program, int accession, int code1, int missingFlag)>
      appendSaitourokuLine;
  // MarkSaitourokuDone for a save of the item taken from the queue
  // (saitourokuMode 1 or more and the Tag of BsaiOK 0 or more): 1 marked or
  // removed; 0 when the Tag names no existing line of ACCESSION (the step has
  // cleared the Tag, and the save then goes on as an ordinary one, queuing
  // the item when there is a reason); negative failed.
  std::function<int(Program& program, int accession)> markSaitourokuDone;
};

// The steps whose routines exist; the others stay empty. Still empty: all of
// them (duplicate-copy files, web-holdings line, index words, full-text
// lines, new-arrivals record, re-registration queue).
SaveSteps DefaultSaveSteps();

// Saves the record in the form under ACCESSION (tourokuNumber) in MODE
// (kSaveResetForm or kSaveKeepForm) with the program's saveSteps. Results:
// kSaveDone, kSaveNothing, kSaveSlotFailed, kSaveDeclined.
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
