#pragma once
// The module state of the program's settings: what the start-up reads from
// the school, system and terminal settings and from the vendor list, kept
// for every later routine. The loaders live in src/environment/.
#include <array>
#include <cstdint>
#include <string>

namespace kv {

// school41.txt:
//   1,<school number>   schoolNumber
//   2,<school name>     caption of the hidden label Lschname
struct SchoolSettings {
  int schoolNumber = 0;
  // The school number as three digits ("007"): characters 2 to 4 of the
  // decimal text of schoolNumber + 1000. Also the caption of Lschoolnum;
  // the school field of the web-holdings lines.
  std::u16string schoolNumberText;
};

// ksysenv41.txt:
//   3,<lock level>[,<retry count>]  lockLevel (negative: 0), lockRetryCount
//                                   (after every key-3 line: below 1 gives
//                                   5, above 30 gives 30)
//   4,<barcode format, ten fields>  the barcode values below and the labels
//                                   of the barcode-format panel
//   6,<anything>                    CBwebdatahani shows item 3
//   7,1                             noUpdateCheckA, Lidhttp shows "◇"
//   9,1                             noUpdateCheckB
//   10,1                            localManualFlag, "*" before Web1's caption
struct SystemSettings {
  // 0 takes no locks anywhere; 3 and above lock every record opened.
  int lockLevel = 0;
  // A named lock is looked at lockRetryCount + 1 times.
  int lockRetryCount = 0;

  // The material barcode (key 4, fields 1 to 8 and 10). A field left empty
  // keeps the value it had; all are 0 (the text empty) at start.
  int barcodeMode = 0;  // 0 std. 10 digits, 1 std. 7, 2 compat. 10, 3 compat. 6, 4 custom
  int barcodeLength = 0;
  int barcodeIdStart = 0;
  int barcodeIdLength = 0;
  int barcodeSchoolStart = 0;
  int barcodeSchoolLength = 0;
  int barcodeNumberStart = 0;
  int barcodeNumberLength = 0;
  std::u16string barcodeIdText;

  int noUpdateCheckA = 0;  // either switch skips the start-up update check
  int noUpdateCheckB = 0;
  int localManualFlag = 0;  // the manual is opened from the system drive
  // The web data range; it has no setting of its own and is 3 after start-up.
  int webDataRange = 0;
};

struct TanmatuState {
  // From the terminal file; 0 when it is missing. The lock routines read the
  // copy in StoreContext, which LoadTanmatuSettings sets too.
  int terminalNumber = 0;

  // Option flags. The loader only ever sets them; the option handlers (and
  // the holdings page's CBsintyakuN, the queue's CBtienindex) set and clear.
  int sintyakuFlag = 0;   // row 4: each save adds a new-arrivals record
  int autoYomiFlag = 0;   // row 7: readings are captured from the input method
  int tienIndexFlag = 0;  // row 12: index keys are queued until the close

  // The options were changed since the panel was opened or last saved.
  int tanmatuSettingsModified = 0;
  // Set by every handled click of CBbunAL; its caution question is asked
  // only once it is set, so the click the loader causes asks nothing.
  int bunALClicked = 0;
};

// The values of one vendor.
struct MiseValues {
  int discount = 0;          // discount rate in percent
  int discountRounding = 0;  // item index of CBwsiki
  int taxRounding = 0;       // item index of CBzsiki
};

// The per-vendor arrays miseDiscount, miseDiscountRounding and
// miseTaxRounding for the vendor codes 0 to 500. A code outside that range
// is never stored, and reads as the values 0, so any typed code or item
// index can be looked up.
class MiseTable {
 public:
  static constexpr int kMaxCode = 500;
  static bool HoldsCode(int64_t code) { return code >= 0 && code <= kMaxCode; }

  int MiseDiscount(int64_t code) const { return HoldsCode(code) ? miseDiscount_[code] : 0; }
  int MiseDiscountRounding(int64_t code) const {
    return HoldsCode(code) ? miseDiscountRounding_[code] : 0;
  }
  int MiseTaxRounding(int64_t code) const {
    return HoldsCode(code) ? miseTaxRounding_[code] : 0;
  }
  MiseValues At(int64_t code) const {
    return {MiseDiscount(code), MiseDiscountRounding(code), MiseTaxRounding(code)};
  }
  // False, with nothing stored, for a code outside 0 to 500.
  bool Store(int64_t code, const MiseValues& values) {
    if (!HoldsCode(code)) return false;
    miseDiscount_[code] = values.discount;
    miseDiscountRounding_[code] = values.discountRounding;
    miseTaxRounding_[code] = values.taxRounding;
    return true;
  }

 private:
  std::array<int, kMaxCode + 1> miseDiscount_{};
  std::array<int, kMaxCode + 1> miseDiscountRounding_{};
  std::array<int, kMaxCode + 1> miseTaxRounding_{};
};

}  // namespace kv
