/*
 * Converts new-arrivals records to and from their fixed 32-byte layout; encoder and decoder must
 * use the same offsets.
 */
#include "formats/sintyaku_record.h"

#include "formats/le_bytes.h"

namespace kv {

std::u16string SintyakuFilePath(std::u16string_view dataDrive) {
  return std::u16string(dataDrive) + u"\\KURAVELDAT\\新着41.kvi";
}

std::string EncodeSintyakuRecord(const SintyakuRecord& r) {
  std::string bytes(kSintyakuRecordBytes, '\0');
  le::PutI32(bytes, 0, r.accession);
  le::PutI16(bytes, 4, r.pubYear);
  le::PutI16(bytes, 6, r.ukeireSchoolYear);
  le::PutI16(bytes, 8, r.bunruiDigit);
  le::PutI16(bytes, 10, r.betuCode);
  le::PutI16(bytes, 12, r.siryouCode);
  return bytes;
}

SintyakuRecord DecodeSintyakuRecord(std::string_view b) {
  // The values fill the members in declaration order, so reordering the struct's int16 fields
  // would silently swap them here.
  return SintyakuRecord{le::GetI32(b, 0),  le::GetI16(b, 4),  le::GetI16(b, 6),
                        le::GetI16(b, 8),  le::GetI16(b, 10), le::GetI16(b, 12)};
}

}  // namespace kv
