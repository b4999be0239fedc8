#pragma once
// The new-arrivals register dataDrive + "\KURAVELDAT\新着41.kvi": 32-byte
// little-endian records with no header, appended by every terminal, read by
// the suite's new-arrivals lists (never by this program).
//
//   0 int32 accession   4 int16 publication year   6 int16 school year of
//   the acceptance   8 int16 main class digit (10 none)   10 int16 separate
//   location code   12 int16 material-type code   14..31 zero
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

inline constexpr size_t kSintyakuRecordBytes = 32;

struct SintyakuRecord {
  int32_t accession = 0;
  int16_t pubYear = 0;
  int16_t ukeireSchoolYear = 0;
  int16_t bunruiDigit = 10;
  int16_t betuCode = 0;
  int16_t siryouCode = 0;

  bool operator==(const SintyakuRecord&) const = default;
};

std::u16string SintyakuFilePath(std::u16string_view dataDrive);

// Values wider than 16 bits keep their low 16 bits, as the int16 fields do.
std::string EncodeSintyakuRecord(const SintyakuRecord& record);
// REQUIRES: at least kSintyakuRecordBytes bytes.
SintyakuRecord DecodeSintyakuRecord(std::string_view bytes);

}  // namespace kv
