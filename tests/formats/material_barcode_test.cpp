/*
 * Decodes sample barcodes and typed numbers under a given format and compares the item number, the
 * school number and the outcome with expected values. Two builders make the formats for school 7,
 * one for the fixed layouts and one for a layout with freely placed parts, and most table rows go
 * through one shared checker. That checker covers decodes that end without a message; refusals
 * that carry one are compared in a test of their own. The last test passes decoded results on to
 * the separate check for another school's items, so it relies on the school number the decoder
 * reports.
 */
#include "formats/material_barcode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"

namespace kv {
namespace {

// This school is number 7; Lschoolnum shows it as "007".
BarcodeFormat Fixed(int mode, int option) {
  // The part positions of a custom layout keep BarcodeFormat's defaults here, so a case in custom
  // mode has to start from Custom().
  BarcodeFormat format;
  format.barcodeMode = mode;
  format.schoolNumber = 7;
  format.schoolNumberCaption = u"007";
  format.schoolOption = option;
  return format;
}

// The settings line 4,4,13,1,2,3,3,6,8,0,X1: 13 units, identifier "X1" at
// 1, school number at 3 (three units), item number at 6 (eight units).
BarcodeFormat Custom(int option) {
  // Positions count from 1 and the parts adjoin: 1 + 2 = 3, 3 + 3 = 6, and 6 + 8 - 1 = 13 is the
  // last unit. X100700004567 thus splits into X1, 007 and 00004567.
  BarcodeFormat format = Fixed(kBarcodeCustom, option);
  format.barcodeLength = 13;
  format.barcodeIdStart = 1;
  format.barcodeIdLength = 2;
  format.barcodeIdText = u"X1";
  format.barcodeSchoolStart = 3;
  format.barcodeSchoolLength = 3;
  format.barcodeNumberStart = 6;
  format.barcodeNumberLength = 8;
  return format;
}

// One decode and what it must give. An accession of 0 stands for a text that cannot be decoded,
// and Check derives the expected result code from it. The school is 0 in those rows too, but 0 can
// also be the own school, as one of the custom rows shows.
struct Case {
  const char* what;
  BarcodeFormat format;
  std::u16string text;
  int accession;
  int scanSchool;
};

// EXPECT lets the remaining rows run after a failure. The row's name and text are printed because
// the reported source line is the same for every row.
void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const DecodedBarcode d = DecodeMaterialBarcode(c.text, c.format);
    EXPECT_EQ(d.accession, c.accession) << c.what << " [" << ToUtf8(c.text) << "]";
    EXPECT_EQ(d.scanSchoolNumber, c.scanSchool) << c.what << " [" << ToUtf8(c.text) << "]";
    EXPECT_EQ(d.result, c.accession > 0 ? BarcodeResult::kOk : BarcodeResult::kNotDecodable)
        << c.what;
    // Neither a good decode nor an undecodable text sets a message, so a row that ends in a
    // refusal with a message fails here even if its numbers match.
    EXPECT_TRUE(d.message.empty()) << c.what;
  }
}

// In 0123004567 the leading 0 belongs to the layout, units 2 to 4 hold the school (123) and units
// 5 to 10 the item (004567). The last-six and last-five options report the own school 7 instead of
// 123; the check option reports 123 and leaves the refusal to a later step. 1123004567 lacks the
// leading 0, so the first two options read its tail, 004567 or 04567, and the check option refuses
// it.
TEST(MaterialBarcodeTest, FixedFormats) {
  // The compatible ten-unit layout reads the item from the five units after unit 5, here 04567.
  // With 1 at unit 5 the text falls back to its last six units, 104567. The seven-unit and
  // six-unit texts hold no school, so even a checked decode reports 7.
  Check({
      {"standard 10, no check", Fixed(kBarcodeStandard10, kSchoolLast6), u"0123004567", 4567, 7},
      {"standard 10, last 5", Fixed(kBarcodeStandard10, kSchoolLast5), u"0123004567", 4567, 7},
      {"standard 10, check keeps the school read", Fixed(kBarcodeStandard10, kSchoolCheck),
       u"0123004567", 4567, 123},
      {"standard 10, no format, last six", Fixed(kBarcodeStandard10, kSchoolLast6), u"1123004567",
       4567, 7},
      {"standard 10, no format, last five", Fixed(kBarcodeStandard10, kSchoolLast5), u"1123004567",
       4567, 7},
      {"standard 10, no format refused by the check", Fixed(kBarcodeStandard10, kSchoolCheck),
       u"1123004567", 0, 0},
      {"compatible 10: part (6, 5)", Fixed(kBarcodeCompatible10, kSchoolCheck), u"0123004567",
       4567, 123},
      {"compatible 10 needs 0 at unit 5", Fixed(kBarcodeCompatible10, kSchoolLast6),
       u"0123104567", 104567, 7},
      {"standard 7", Fixed(kBarcodeStandard7, kSchoolLast6), u"0004567", 4567, 7},
      {"standard 7 with the check: school from Lschoolnum", Fixed(kBarcodeStandard7, kSchoolCheck),
       u"0004567", 4567, 7},
      {"compatible 6, typed 123456, last 5", Fixed(kBarcodeCompatible6, kSchoolLast5), u"123456",
       23456, 7},
      {"compatible 6 barcode", Fixed(kBarcodeCompatible6, kSchoolCheck), u"012345", 12345, 7},
  });
}

TEST(MaterialBarcodeTest, TypedNumbersInEveryFixedMode) {
  std::vector<Case> cases;
  for (int mode : {kBarcodeStandard10, kBarcodeStandard7, kBarcodeCompatible10,
                   kBarcodeCompatible6}) {
    // Four digits fit none of these layouts, which are ten, seven or six units long, so each mode
    // takes the plain-number path. The check option accepts such a short number as the own
    // school's.
    cases.push_back({"typed", Fixed(mode, kSchoolLast6), u"4567", 4567, 7});
    cases.push_back({"typed, checked: own school", Fixed(mode, kSchoolCheck), u"4567", 4567, 7});
  }
  Check(cases);
}

// An item number has to be above 0. In 0123abcdef the layout matches and the school part is 123,
// yet 0 is reported, because a failed decode hands out nothing of what it read.
TEST(MaterialBarcodeTest, NotDecodable) {
  Check({
      {"empty", Fixed(kBarcodeStandard10, kSchoolLast6), u"", 0, 0},
      {"not a number", Fixed(kBarcodeStandard10, kSchoolLast6), u"abc", 0, 0},
      {"negative", Fixed(kBarcodeStandard10, kSchoolLast6), u"-5", 0, 0},
      {"zero", Fixed(kBarcodeStandard10, kSchoolLast6), u"000000", 0, 0},
      {"format matched, number part not a number", Fixed(kBarcodeStandard10, kSchoolCheck),
       u"0123abcdef", 0, 0},
      {"custom format, empty text", Custom(kSchoolLast6), u"", 0, 0},
  });
}

// Item part 104567 stays whole under last six, while modulo 100000 makes it 4567 under last five.
// A plain number may begin with blanks and a sign and ends at the first character that is no
// digit.
TEST(MaterialBarcodeTest, ModuloAndLengthMismatch) {
  Check({
      // The option's modulo applies to a matched format too.
      {"standard 10, last 5 drops the sixth digit", Fixed(kBarcodeStandard10, kSchoolLast5),
       u"0123104567", 4567, 7},
      {"standard 10, last 6 keeps it", Fixed(kBarcodeStandard10, kSchoolLast6), u"0123104567",
       104567, 7},
      {"eleven units: no format, last six", Fixed(kBarcodeStandard10, kSchoolLast6),
       u"01230045678", 45678, 7},
      {"eleven units, checked: refused", Fixed(kBarcodeStandard10, kSchoolCheck), u"01230045678",
       0, 0},
      {"nine units, compatible 10: last five", Fixed(kBarcodeCompatible10, kSchoolLast5),
       u"123004567", 4567, 7},
      {"blanks and a sign before a typed number", Fixed(kBarcodeStandard10, kSchoolLast6), u" +12",
       12, 7},
      {"digits then letters", Fixed(kBarcodeStandard10, kSchoolLast6), u"12a", 12, 7},
      {"an unknown mode has no format", Fixed(7, kSchoolLast6), u"0123004567", 4567, 7},
      {"an unknown mode, checked", Fixed(7, kSchoolCheck), u"0123004567", 0, 0},
  });
}

TEST(MaterialBarcodeTest, NoSchoolOptionReadsAsItemZero) {
  // Last six and last five differ on this text: the missing selection must
  // behave as item 0.
  Check({
      {"option -1", Fixed(kBarcodeStandard10, -1), u"1123104567", 104567, 7},
      {"option 0", Fixed(kBarcodeStandard10, kSchoolLast6), u"1123104567", 104567, 7},
      {"option 1", Fixed(kBarcodeStandard10, kSchoolLast5), u"1123104567", 4567, 7},
  });
}

// The length decides first: 13 units are split into parts, any other length here is read as a
// plain number. The eight-digit item part can exceed six digits: 99999999 becomes 999999 or 99999
// under the last-digit options, while the check option refuses it.
TEST(MaterialBarcodeTest, CustomFormat) {
  Check({
      {"own school", Custom(kSchoolLast6), u"X100700004567", 4567, 7},
      {"own school, checked", Custom(kSchoolCheck), u"X100700004567", 4567, 7},
      {"eight digits, last 6", Custom(kSchoolLast6), u"X100799999999", 999999, 7},
      {"eight digits, last 5", Custom(kSchoolLast5), u"X100799999999", 99999, 7},
      {"eight digits, checked: out of range", Custom(kSchoolCheck), u"X100799999999", 0, 0},
      // Texts of another length are plain numbers: no identifier check.
      {"typed number", Custom(kSchoolLast6), u"4567", 4567, 7},
      {"typed six digits", Custom(kSchoolLast6), u"000012", 12, 7},
      {"typed, checked", Custom(kSchoolCheck), u"000012", 12, 7},
      {"ten digits: last six", Custom(kSchoolLast6), u"1234567890", 567890, 7},
      {"ten digits, checked: refused", Custom(kSchoolCheck), u"1234567890", 0, 0},
  });
}

// The identifier comparison is case-sensitive, so x1 is not X1, and a school part of letters
// cannot equal school 7. Both numbers must be 0, so that a caller looking at the accession alone
// finds no item.
TEST(MaterialBarcodeTest, CustomRefusals) {
  struct Refusal {
    BarcodeFormat format;
    std::u16string text;
    BarcodeResult result;
    std::u16string_view message;
  };
  const std::vector<Refusal> refusals = {
      {Custom(kSchoolLast6), u"Y100700004567", BarcodeResult::kIdentifierMismatch,
       u"資料の識別番号が不一致です!"},
      {Custom(kSchoolCheck), u"x100700004567", BarcodeResult::kIdentifierMismatch,
       u"資料の識別番号が不一致です!"},
      // Another library's item is refused whatever the option says.
      {Custom(kSchoolLast6), u"X100800004567", BarcodeResult::kOtherLibrary,
       u"他館の資料がスキャンされました！"},
      {Custom(kSchoolLast5), u"X100800004567", BarcodeResult::kOtherLibrary,
       u"他館の資料がスキャンされました！"},
      {Custom(kSchoolCheck), u"X1ABC00004567", BarcodeResult::kOtherLibrary,
       u"他館の資料がスキャンされました！"},
  };
  for (const Refusal& r : refusals) {
    const DecodedBarcode d = DecodeMaterialBarcode(r.text, r.format);
    EXPECT_EQ(d.accession, 0) << ToUtf8(r.text);
    EXPECT_EQ(d.scanSchoolNumber, 0) << ToUtf8(r.text);
    EXPECT_EQ(d.result, r.result) << ToUtf8(r.text);
    EXPECT_EQ(d.message, r.message) << ToUtf8(r.text);
  }
}

// A part may begin before the text, begin after it or run over its end; it is then empty or cut.
// With an empty item part the whole text is read as a plain number, and its last six units,
// 004567, give 4567.
TEST(MaterialBarcodeTest, CustomPartsOutsideTheText) {
  // Takes any callable that edits a format, so a row states just how it departs from the 13-unit
  // layout. Each call edits a fresh copy, and no change reaches another row.
  auto with = [](auto change) {
    BarcodeFormat format = Custom(kSchoolLast6);
    change(format);
    return format;
  };
  Check({
      // A number part running past the end is cut.
      {"number from 12, eight long", with([](BarcodeFormat& f) { f.barcodeNumberStart = 12; }),
       u"X100700004567", 67, 7},
      // A number part outside the text is empty: read as a plain text.
      {"number from 20", with([](BarcodeFormat& f) { f.barcodeNumberStart = 20; }),
       u"X100700004567", 4567, 7},
      {"number from 0", with([](BarcodeFormat& f) { f.barcodeNumberStart = 0; }),
       u"X100700004567", 4567, 7},
      {"number length -1", with([](BarcodeFormat& f) { f.barcodeNumberLength = -1; }),
       u"X100700004567", 4567, 7},
      {"number part empty, checked",
       with([](BarcodeFormat& f) {
         // Start 14 is one past the 13 units, the first position that leaves the part empty.
         f.barcodeNumberStart = 14;
         f.schoolOption = kSchoolCheck;
       }),
       u"X100700004567", 0, 0},
      // An empty identifier part matches an empty identifier text.
      {"identifier from 0, none expected",
       with([](BarcodeFormat& f) {
         f.barcodeIdStart = 0;
         f.barcodeIdText.clear();
       }),
       u"X100700004567", 4567, 7},
      // An empty school part reads as school 0.
      {"school part outside, school 0",
       with([](BarcodeFormat& f) {
         f.barcodeSchoolStart = -4;
         f.schoolNumber = 0;
       }),
       u"X100700004567", 4567, 0},
  });

  // These formats end in result codes that a Case row cannot express, so they are compared
  // directly. An identifier part from unit 14 is empty and does not equal X1.
  BarcodeFormat idOutside = Custom(kSchoolLast6);
  idOutside.barcodeIdStart = 14;
  EXPECT_EQ(DecodeMaterialBarcode(u"X100700004567", idOutside).result,
            BarcodeResult::kIdentifierMismatch);
  // An empty school part reads as 0, which is not the own school 7.
  BarcodeFormat schoolOutside = Custom(kSchoolLast6);
  schoolOutside.barcodeSchoolLength = 0;
  EXPECT_EQ(DecodeMaterialBarcode(u"X100700004567", schoolOutside).result,
            BarcodeResult::kOtherLibrary);
  BarcodeFormat hugeId = Custom(kSchoolLast6);
  // Start plus length exceeds the range of int here, so a bounds test must not add the two as int.
  hugeId.barcodeIdStart = 2147483647;
  hugeId.barcodeIdLength = 2147483647;
  EXPECT_EQ(DecodeMaterialBarcode(u"X100700004567", hugeId).result,
            BarcodeResult::kIdentifierMismatch);
  // From unit 6 this length runs past the end, and the part is cut to the eight units left,
  // 00004567.
  BarcodeFormat hugeNumber = Custom(kSchoolLast6);
  hugeNumber.barcodeNumberLength = 2147483647;
  EXPECT_EQ(DecodeMaterialBarcode(u"X100700004567", hugeNumber).accession, 4567);
}

// In the fixed layouts the decoder accepts another school's item, and this second step refuses it
// by its reported school. 0123004567 reports 123 and is refused, 0007004567 reports 7 and passes,
// and a typed 4567 counts as the own school's. Without the check option the decoder already
// reports 7, so the same foreign barcode passes.
TEST(MaterialBarcodeTest, OtherSchoolCheckOfTheOpening) {
  const BarcodeFormat check = Fixed(kBarcodeStandard10, kSchoolCheck);
  EXPECT_TRUE(OtherSchoolRefused(check, DecodeMaterialBarcode(u"0123004567", check)));
  EXPECT_FALSE(OtherSchoolRefused(check, DecodeMaterialBarcode(u"0007004567", check)));
  EXPECT_FALSE(OtherSchoolRefused(check, DecodeMaterialBarcode(u"4567", check)));
  const BarcodeFormat noCheck = Fixed(kBarcodeStandard10, kSchoolLast6);
  EXPECT_FALSE(OtherSchoolRefused(noCheck, DecodeMaterialBarcode(u"0123004567", noCheck)));
  EXPECT_EQ(kOtherSchoolItemMessage,
            u"他校の資料です！\n他校検査が不要の場合は、\n学校番号検査の設定を変更して下さい。");
}

}  // namespace
}  // namespace kv
