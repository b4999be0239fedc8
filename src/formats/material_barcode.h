#pragma once
// The material barcode conversion: the text of Eznum (scanned or typed) or
// of the reference panel's Esansyounum becomes an accession number by the
// barcode format of the system settings and the terminal's school-number
// option CBschool. Pure: the callers show the messages and keep
// scanSchoolNumber.
#include <string>
#include <string_view>

namespace kv {

// barcodeMode values (system settings, key 4, field 1). Any other value is
// no format at all: only typed numbers and the last digits are taken.
inline constexpr int kBarcodeStandard10 = 0;
inline constexpr int kBarcodeStandard7 = 1;
inline constexpr int kBarcodeCompatible10 = 2;
inline constexpr int kBarcodeCompatible6 = 3;
inline constexpr int kBarcodeCustom = 4;

// Item indexes of CBschool.
inline constexpr int kSchoolLast6 = 0;      // "0,検査しない（下6桁を利用）"
inline constexpr int kSchoolLast5 = 1;      // "1,検査しない（下5桁を利用）"
inline constexpr int kSchoolCheck = 2;      // "2,検査する（他校を除外）"

// Every setting the conversion reads.
struct BarcodeFormat {
  int barcodeMode = kBarcodeStandard10;
  // The custom format: total length, then 1-based start and length of the
  // identifier, school-number and item-number parts. Taken from the
  // settings file unchecked; a part outside the text reads as empty.
  int barcodeLength = 0;
  int barcodeIdStart = 0;
  int barcodeIdLength = 0;
  std::u16string barcodeIdText;  // the identifier a custom barcode must carry
  int barcodeSchoolStart = 0;
  int barcodeSchoolLength = 0;
  int barcodeNumberStart = 0;
  int barcodeNumberLength = 0;

  int schoolNumber = 0;                   // this school, from school41.txt
  std::u16string schoolNumberCaption = u"0000";  // caption of Lschoolnum
  // Item index of CBschool. No selection (-1), or any index but 1 and 2,
  // reads as item 0, the option's default.
  int schoolOption = kSchoolLast6;
};

enum class BarcodeResult {
  kOk,                  // accession is 1 to 999,999
  kNotDecodable,        // accession 0; the caller shows kBarcodeFormatMessage
  kIdentifierMismatch,  // custom format: message shown, then the caller's
  kOtherLibrary,        // custom format: message shown, then the caller's
};

struct DecodedBarcode {
  int accession = 0;  // 1 to 999,999, or 0 when not decodable
  // The school the scanned item belongs to: 0 after a failed conversion,
  // this school whenever the option does not check.
  int scanSchoolNumber = 0;
  BarcodeResult result = BarcodeResult::kNotDecodable;
  // The refusal the conversion itself reports (the two custom-format
  // refusals), to be shown before the caller's own message; empty
  // otherwise.
  std::u16string_view message;
};

inline constexpr std::u16string_view kBarcodeIdMismatchMessage = u"資料の識別番号が不一致です!";
inline constexpr std::u16string_view kBarcodeOtherLibraryMessage =
    u"他館の資料がスキャンされました！";
// Shown by the opening of a number whenever the accession is 0.
inline constexpr std::u16string_view kBarcodeFormatMessage =
    u"資料バーコードのフォーマットが不正です!";
// Shown by the opening of a number when OtherSchoolRefused holds.
inline constexpr std::u16string_view kOtherSchoolItemMessage =
    u"他校の資料です！\n他校検査が不要の場合は、\n学校番号検査の設定を変更して下さい。";

DecodedBarcode DecodeMaterialBarcode(std::u16string_view text, const BarcodeFormat& format);

// The opening's school check: the option asks for it (item 2) and the
// decoded item belongs to another school.
bool OtherSchoolRefused(const BarcodeFormat& format, const DecodedBarcode& decoded);

}  // namespace kv
