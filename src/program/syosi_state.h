#pragma once
// The module-level values of the bibliographic record: what the builder and
// the parser keep between calls. One value lives as long as the program.
// The class digit and number of the stored classification live with the
// holdings values (KobetuValues), since the holdings builder may override
// them within the same save.
#include <array>
#include <cstdint>
#include <string>

namespace kv {

inline constexpr int kSyosiAuthorCount = 4;

struct SyosiState {
  // The last bibliographic record text built; the save hands it to the slot
  // writer, the index words and the full-text lines.
  std::u16string syosiRecordText;
  // 1 when that text was longer than 4000 units. The lookup display and
  // trigger then leave the focus alone so that the notes page stays in
  // front; the fetched-record reset clears it.
  int recordOverflowFlag = 0;
  // The leading integer of the stored publication year, 0 when it has none
  // or it does not fit 16 bits. Kept when the field is empty.
  int16_t pubYear = 0;

  // 1-based positions of "近刊図書", "書誌なし図書", "NDL再検索" and "OPAC再検索"
  // in the special-remarks value, 0 when absent. Set by a load that meets a
  // remarks field and by the save; the fetched-record reset zeroes them.
  int kinkanMarkPos = 0;
  int syosiNasiMarkPos = 0;
  int ndlResearchMarkPos = 0;
  int opacResearchMarkPos = 0;

  // The bibliographic values that belong with the fetched record but that
  // the lookup neither fills nor shows: the JAN code of the last build (the
  // j field), and the creator ids the parser found after ":" in the stored
  // authors 1 to 4 (their creator pages go to FetchedSyosi.writerTenkyoUrl).
  std::u16string jan;
  std::array<std::u16string, kSyosiAuthorCount> writerCreatorId;
};

}  // namespace kv
