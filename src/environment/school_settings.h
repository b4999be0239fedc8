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

#include "program/environment_state.h"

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
