#pragma once
// The steps of the save that later subsystems carry out (the side registers
// and the search index), and the values the save hands to them. The save
// itself is src/store/save_transaction.h.
#include <functional>
#include <string>
#include <string_view>

namespace kv {

class Program;
class WorkList;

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

// claimHukuGroup: the group chosen for the item was founded elsewhere first.
inline constexpr int kHukuGroupTaken = -2;

// The steps of the save that belong to the side registers and the search
// index. Each returns its routine's result: 0 or more done, negative failed
// (the save keeps it in lastResult, logs it and goes on). A step shows its
// own file errors; the save shows only what a step raises.
struct SaveSteps {
  // Claims the base file of a duplicate-copy group founded for the item (its
  // exclusive create) before anything of the item is written. 0 claimed, or
  // nothing to claim, or not made for a file error (saveHukuFile meets it
  // again); kHukuGroupTaken when another terminal founded that group first:
  // the step has told the librarian and emptied the item's group choice, and
  // the save stops with nothing written.
  std::function<int(Program& program)> claimHukuGroup;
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
  // (saitourokuMode 1 or more and the Tag of BsaiOK 0 or more):
  // kSaitourokuMarked (marked or removed); kSaitourokuNotTaken when the Tag
  // names no existing line of ACCESSION (the step has cleared the Tag, and
  // the save then goes on as an ordinary one, queuing the item when there is
  // a reason); negative failed.
  std::function<int(Program& program, int accession)> markSaitourokuDone;
};

// Results of markSaitourokuDone besides a failure.
inline constexpr int kSaitourokuMarked = 1;
inline constexpr int kSaitourokuNotTaken = 0;

}  // namespace kv
