#include "registers/sintyaku.h"

#include "formats/sintyaku_record.h"
#include "platform/text.h"
#include "program/program.h"

namespace kv {

int AppendSintyakuRecord(Program& program, const SintyakuValues& v) {
  const std::u16string detail = IntText(v.accession) + u"/" + IntText(v.recordBunruiDigit);
  SintyakuRecord record;
  record.accession = v.accession;
  record.pubYear = static_cast<int16_t>(v.pubYear);
  record.ukeireSchoolYear = static_cast<int16_t>(v.ukeireSchoolYear);
  record.bunruiDigit = static_cast<int16_t>(v.recordBunruiDigit);
  record.betuCode = static_cast<int16_t>(v.betuCode);
  record.siryouCode = static_cast<int16_t>(v.siryouCode);
  // One append of the whole record: terminals append to the same file
  // without a lock, so the record must never be split or cut.
  const FileStatus r = program.services().files->Append(
      SintyakuFilePath(program.store.dataDrive), EncodeSintyakuRecord(record));
  if (r == FileStatus::kOk) return kSintyakuAppended;
  LogDetail(program, 6, u"004", u"626", u"新着記録失敗", detail);
  return kSintyakuNotAppended;
}

}  // namespace kv
