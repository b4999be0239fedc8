#pragma once
// The holdings values: module-level values that the holdings record builder
// derives at every save. The status record, the save, the new-arrivals
// register and the index keys read them; the fetched-record reset sets them
// to 0 or empty. Widths are those the status record and the suite's other
// programs store, so a builder range-checks before it narrows.
#include <cstdint>
#include <string>

namespace kv {

struct KobetuValues {
  std::u16string kobetuRecordText;  // the last holdings record text built
  uint8_t kobetuZyosekiMark = 0;    // 1 withdrawn, 2 missing

  int16_t siryouCode = 0;   // material type 1 to 99, 0 none
  int16_t syubetuCode = 0;  // acceptance kind 1 to 99, 0 none
  int16_t betuCode = 0;     // separate location 1 to 99, 0 none
  int16_t kyoukaCode = 0;   // department or subject
  int16_t miseCode = 0;     // vendor 0 to 256
  int16_t himokuCode = 0;   // expense item, 0 none

  int16_t bunruiNumber = 0;       // leading integer of the stored classification
  int8_t recordBunruiDigit = 10;  // main class 0 to 9, 10 none

  int32_t ukeireDate = 0;        // YYYYMMDD, 0 when missing or out of range
  int16_t ukeireSchoolYear = 0;  // school year (April start), 0 when no valid date

  int16_t hukuGroupNumber = 0;  // duplicate-copy group
  int16_t hukuCopyNumber = 0;   // copy number within the group, 0 to 250
  int32_t purchasePrice = 0;

  // Field values kept for the index keys and the save.
  std::u16string kobetuBunruiText;
  std::u16string miseNameText;
  std::u16string genboKeyText;
  std::u16string tosyoKigouText;
  std::u16string tuikaKeyText;
  std::u16string ukeireDateText;

  // 1 when the last holdings record built lacks a class digit or an expense
  // item ("仮登録"); cleared whenever a status record is read.
  int16_t kariTourokuFlag = 0;
};

}  // namespace kv
