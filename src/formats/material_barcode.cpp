#include "formats/material_barcode.h"

#include <climits>
#include <cstdint>

#include "platform/text.h"

namespace kv {
namespace {

// Part of TEXT from the 1-based POSITION, LENGTH units long, cut at the end
// of the text. The positions come from the settings file unchecked, so a
// start before the text or a length below 1 gives an empty part.
std::u16string_view Part(std::u16string_view text, int64_t position, int64_t length) {
  if (position < 1 || length < 1) return {};
  const auto start = static_cast<uint64_t>(position - 1);
  if (start >= text.size()) return {};
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

int SaturateToInt(int64_t value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

DecodedBarcode Refused(BarcodeResult result, std::u16string_view message) {
  DecodedBarcode decoded;
  decoded.result = result;
  decoded.message = message;
  return decoded;
}

}  // namespace

DecodedBarcode DecodeMaterialBarcode(std::u16string_view text, const BarcodeFormat& format) {
  const int option = (format.schoolOption == kSchoolLast5 || format.schoolOption == kSchoolCheck)
                         ? format.schoolOption
                         : kSchoolLast6;
  const size_t length = text.size();
  bool matched = false;
  std::u16string_view schoolText;
  std::u16string_view numberText;

  switch (format.barcodeMode) {
    case kBarcodeStandard10:
      if (length == 10 && text[0] == u'0') {
        matched = true;
        schoolText = Part(text, 2, 3);
        numberText = Part(text, 5, 6);
      }
      break;
    case kBarcodeStandard7:
      if (length == 7 && text[0] == u'0') {
        matched = true;
        schoolText = format.schoolNumberCaption;
        numberText = Part(text, 2, 6);
      }
      break;
    case kBarcodeCompatible10:
      if (length == 10 && text[4] == u'0') {
        matched = true;
        schoolText = Part(text, 2, 3);
        numberText = Part(text, 6, 5);
      }
      break;
    case kBarcodeCompatible6:
      if (length == 6 && text[0] == u'0') {
        matched = true;
        schoolText = format.schoolNumberCaption;
        numberText = Part(text, 2, 5);
      }
      break;
    case kBarcodeCustom:
      // Only a text of the custom length is a custom barcode and meets the
      // identifier and school checks; a typed number (or one that ▲ and ▼
      // put in) is read like a plain number below. An empty text is no
      // barcode whatever length the settings give.
      if (length > 0 && static_cast<int64_t>(length) == format.barcodeLength) {
        if (Part(text, format.barcodeIdStart, format.barcodeIdLength) != format.barcodeIdText) {
          return Refused(BarcodeResult::kIdentifierMismatch, kBarcodeIdMismatchMessage);
        }
        schoolText = Part(text, format.barcodeSchoolStart, format.barcodeSchoolLength);
        // Checked whatever the option says: a custom barcode names its
        // library, and another library's item is never opened here.
        if (LeadingInt(schoolText) != format.schoolNumber) {
          return Refused(BarcodeResult::kOtherLibrary, kBarcodeOtherLibraryMessage);
        }
        matched = true;
        numberText = Part(text, format.barcodeNumberStart, format.barcodeNumberLength);
      }
      break;
    default:
      break;
  }

  int64_t number = 0;
  int scanSchool = format.schoolNumber;
  if (matched && !numberText.empty()) {
    number = LeadingInt(numberText);
    if (option == kSchoolLast6) {
      number %= 1000000;
    } else if (option == kSchoolLast5) {
      number %= 100000;
    } else {
      scanSchool = SaturateToInt(LeadingInt(schoolText));
    }
  } else if (length > 6) {
    // Not of the format: the item number is taken from the last digits,
    // which says nothing of the school, so a checking terminal refuses it.
    if (option == kSchoolCheck) return Refused(BarcodeResult::kNotDecodable, {});
    number = LeadingInt(text.substr(length - (option == kSchoolLast5 ? 5 : 6)));
  } else {
    // A typed number.
    number = LeadingInt(text);
    if (option == kSchoolLast5) number %= 100000;
  }

  if (number < 1 || number > 999999) return Refused(BarcodeResult::kNotDecodable, {});
  DecodedBarcode decoded;
  decoded.accession = static_cast<int>(number);
  decoded.scanSchoolNumber = scanSchool;
  decoded.result = BarcodeResult::kOk;
  return decoded;
}

bool OtherSchoolRefused(const BarcodeFormat& format, const DecodedBarcode& decoded) {
  return format.schoolOption == kSchoolCheck && decoded.accession > 0 &&
         decoded.scanSchoolNumber != format.schoolNumber;
}

}  // namespace kv
