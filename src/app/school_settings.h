#pragma once
// The suite's two shared settings files, read once at start-up from the
// settings folder of the business-data drive and never written here:
// school41.txt (which school this is) and ksysenv41.txt (how the whole
// installation works: exclusive-use level, lock retries, the material
// barcode format, the update-check switches, where the manual is opened
// from). Both are written by the suite's settings programs; a change takes
// effect at the next start.
//
// Each line is split by the comma-text rule; field 0 is the key, read as
// the leading integer (an empty or non-numeric key matches no key). Lines
// with fewer than two fields and unknown keys are passed over.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

struct Services;
class TMainForm;
struct BarcodeFormat;

inline constexpr std::u16string_view kSchoolSettingsFile = u"\\KURAVELGYO\\KVI\\school41.txt";
inline constexpr std::u16string_view kSystemSettingsFile = u"\\KURAVELGYO\\KVI\\ksysenv41.txt";

// Results of both loaders.
inline constexpr int kSettingsLoaded = 0;
inline constexpr int kSettingsMissing = -1;            // missing or unreadable
inline constexpr int kBarcodeFormatIncomplete = -2;    // system settings only

// Shown by LoadSystemSettings before it returns kBarcodeFormatIncomplete.
inline constexpr std::u16string_view kBarcodeFormatIncompleteMessage =
    u"蔵書登録番号の桁数設定が取得できません！\n最初に｛システム設定｝を行って下さい。";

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

// Reads GYOUMU_DRIVE + kSchoolSettingsFile into SCHOOL and the labels
// Lschname and Lschoolnum. kSettingsLoaded whatever the file holds;
// kSettingsMissing when it is missing or cannot be read (nothing changed).
int LoadSchoolSettings(Services& s, TMainForm& form, std::u16string_view gyoumuDrive,
                       SchoolSettings& school);

// Reads GYOUMU_DRIVE + kSystemSettingsFile into SYSTEM and the form.
// kSettingsLoaded when read with a complete barcode format (at least seven
// of fields 1 to 8 of the last key-4 line given): the barcode-format panel's
// labels then show the format. kSettingsMissing when the file is missing or
// cannot be read (only webDataRange is set). kBarcodeFormatIncomplete after
// kBarcodeFormatIncompleteMessage; the values read stay, and of the panel
// only the identifier labels (set while the line was read) changed.
int LoadSystemSettings(Services& s, TMainForm& form, std::u16string_view gyoumuDrive,
                       SystemSettings& system);

// Characters 2 to 4 of the decimal text of SCHOOL_NUMBER + 1000.
std::u16string SchoolNumberText(int schoolNumber);

// The caption of Lbarmode for a barcode mode.
std::u16string_view BarcodeModeText(int barcodeMode);

// The settings part of the barcode conversion's format: the barcode values,
// schoolNumber, and the caption of Lschoolnum as FORM shows it. The
// school-number option (CBschool) is the terminal's and is left as it is.
void ApplyBarcodeSettings(const TMainForm& form, const SchoolSettings& school,
                          const SystemSettings& system, BarcodeFormat& format);

}  // namespace kv
