#pragma once
// The re-registration queue dataDrive + "\KURAVELDAT\再登録41n.kvi": code
// page 932 text, CR LF, one item per line, in ascending list order. Two line
// forms share the file:
//   stored   accession,code1,code2,isbn,done                (appended by a save)
//   display  nnnnnn,code1,code2,isbn,done,reason-text       (once a list is saved)
// The reason codes are decimal numbers whose places are reasons:
//   code1  1000 登録番号不在  100 受入日不明  10 費目不明  1 分類不明
//   code2  1000 個別館不足   100 近刊   10 書誌なし   1 OPAC再検索 (NDL再検索 in
//          the old binary file)
// The old queue "再登録41.kvi" is 32-byte records: int32 accession, int32
// code1 (read as int16), int16 code2, int16 done, 20 bytes not read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_lines.h"

namespace kv {

std::u16string SaitourokuQueuePath(std::u16string_view dataDrive);
std::u16string SaitourokuOldQueuePath(std::u16string_view dataDrive);

inline constexpr size_t kSaitourokuOldRecordBytes = 32;
inline constexpr std::u16string_view kSaitourokuDoneText = u"再登録済み";

// "/" and the text of each reason present (code1's places in the order 1000,
// 10, 100, 1, then code2's 1000, 100, 10, 1), or "再登録済み" when DONE is
// above 0. OLD_FORM names code2's units place "NDL再検索/".
std::u16string SaitourokuReasonText(int64_t code1, int64_t code2, int64_t done, bool oldForm);

// code2 of a save: 1000 for confirmed empty holdings fields, 100 近刊図書,
// 10 書誌なし図書, 1 each for NDL再検索 and OPAC再検索 in the remarks.
int SaitourokuCode2(int missingFlag, std::u16string_view remarks);

// The stored line accession,code1,code2,isbn,0.
std::u16string SaitourokuStoredLine(int accession, int code1, int code2,
                                    std::u16string_view isbnOrJan);

// The line as the loader keeps it: a six-field line unchanged; a line of
// five or of seven or more fields in display form (a seventh or later field
// dropped); nothing for an empty line or one of four fields or fewer.
std::optional<std::u16string> SaitourokuDisplayForm(std::u16string_view line);

// The line marked done: its first four fields, "1" and "再登録済み"; nothing
// for a line of fewer than five fields.
std::optional<std::u16string> SaitourokuDoneLine(std::u16string_view line);

// The lines of an old binary queue file, in display form with an empty ISBN
// field; a last record that is not whole is not read.
std::vector<std::u16string> DecodeOldSaitourokuFile(std::string_view bytes);

// Who a queue line is about: the accession as a number, the two codes and
// the done flag as written. Two terminals' copies of one line have the same
// identity also when one holds the stored and the other the display form.
struct SaitourokuIdentity {
  int64_t accession = 0;
  std::u16string code1, code2, done;
  bool operator==(const SaitourokuIdentity&) const = default;
};
std::optional<SaitourokuIdentity> SaitourokuIdentityOf(std::u16string_view line);

// One change this terminal made to its list since the last write.
struct SaitourokuOp {
  enum Kind { kAppend, kMarkDone, kRemove } kind = kAppend;
  std::u16string line;  // the line appended, or the line marked or removed
};

// The file as it is now (FILE_LINES, another terminal's changes included),
// converted as the loader converts it, with OPS applied in order: an append
// adds its line, a mark or removal acts on the first line of the same
// identity (and on none when another terminal removed it meanwhile). Lines
// that are not converted keep their bytes. The result is in file order;
// the caller sorts it as the list does.
std::vector<ByteLine> MergeSaitourokuQueue(const std::vector<ByteLine>& fileLines,
                                           const std::vector<SaitourokuOp>& ops);

}  // namespace kv
