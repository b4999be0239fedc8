/*
 * Turns the two settings files into SchoolSettings, SystemSettings and captions on the form. Both
 * loaders read the file into LBkari, split line by line and act on the key in field 0; as lines
 * are taken in file order, a later line with the same key overrides the values it gives.
 * ApplyBarcodeSettings then joins both results into a BarcodeFormat. It also takes the caption of
 * Lschoolnum, which LoadSchoolSettings sets, so both loaders have to run before it.
 */
#include "environment/school_settings.h"

#include <climits>
#include <vector>

#include "environment/settings_lines.h"
#include "form/main_form.h"
#include "formats/material_barcode.h"
#include "platform/services.h"
#include "platform/text.h"

namespace kv {
namespace {

// A settings value read as an integer; one outside the int range reads as 0.
int IntValue(std::u16string_view text) { return LeadingIntInRange(text, INT_MIN, INT_MAX, 0); }

void SetCaption(Control* control, std::u16string caption) {
  control->SetCaption(std::move(caption));
}

std::u16string Path(std::u16string_view gyoumuDrive, std::u16string_view file) {
  std::u16string path(gyoumuDrive);
  path += file;
  return path;
}

// Key 3. The retry bounds apply after every key-3 line, also one without a
// retry field, so a count never read becomes 5.
void ReadLockLine(const std::vector<std::u16string>& fields, SystemSettings& system) {
  // Field 1 is there because LoadSystemSettings passes over lines with fewer than two fields. A
  // negative level is taken as 0.
  const int level = IntValue(fields[1]);
  system.lockLevel = level < 0 ? 0 : level;
  // Without a retry field the earlier count stays: "3,2,12" followed by "3,1" ends with level 1
  // and count 12.
  if (fields.size() >= 3) {
    // Read in 64 bits so that a huge count meets the upper bound, not 0.
    const int64_t count = LeadingInt(fields[2]);
    // A count of 0 gives 5, 12 stays 12 and 500 gives 30.
    system.lockRetryCount = count < 1 ? 5 : count > 30 ? 30 : static_cast<int>(count);
  }
  if (system.lockRetryCount < 1) system.lockRetryCount = 5;
  if (system.lockRetryCount > 30) system.lockRetryCount = 30;
}

// Key 4: returns how many of fields 1 to 8 were given. Empty fields keep the
// value a previous line gave; field 9 is not this program's.
int ReadBarcodeLine(TMainForm& form, const std::vector<std::u16string>& fields,
                    SystemSettings& system) {
  // The order here is the order of the fields in the line: field k goes to entry k - 1, so field 3
  // is the identifier start and field 8 the number length. Moving an entry changes which setting a
  // field sets.
  int* const numeric[8] = {
      &system.barcodeMode,        &system.barcodeLength,       &system.barcodeIdStart,
      &system.barcodeIdLength,    &system.barcodeSchoolStart,  &system.barcodeSchoolLength,
      &system.barcodeNumberStart, &system.barcodeNumberLength,
  };
  int count = 0;
  for (size_t k = 1; k < fields.size() && k <= 10; ++k) {
    if (fields[k].empty()) continue;
    if (k <= 8) {
      *numeric[k - 1] = IntValue(fields[k]);
      // Counts a field that is not empty, even when its text is no number and was stored as 0. The
      // identifier text in field 10 does not count towards completeness.
      ++count;
    } else if (k == 10) {
      system.barcodeIdText = fields[k];
      SetCaption(form.Lbksikibetu, fields[k]);
      SetCaption(form.Lsikibetu, fields[k]);
    }
  }
  return count;
}

// Runs once a complete format has been read. The identifier text is not set here because
// ReadBarcodeLine has already put it into its two labels.
void ShowBarcodeFormat(TMainForm& form, const SystemSettings& system) {
  SetCaption(form.Lbarmode, std::u16string(BarcodeModeText(system.barcodeMode)));
  SetCaption(form.Lzenketa, IntText(system.barcodeLength));
  SetCaption(form.Lkanst, IntText(system.barcodeSchoolStart));
  SetCaption(form.Lkanlen, IntText(system.barcodeSchoolLength));
  SetCaption(form.Lzst, IntText(system.barcodeNumberStart));
  SetCaption(form.Lzlen, IntText(system.barcodeNumberLength));
  SetCaption(form.Lsikist, IntText(system.barcodeIdStart));
  SetCaption(form.Lsikilen, IntText(system.barcodeIdLength));
}

}  // namespace

// Adding 1000 keeps the leading zeros: 7 becomes 1007 and gives "007". For larger numbers only the
// last three digits of a four-digit sum remain, so 1234 becomes 2234 and gives "234". The sum is
// made in 64 bits so that the largest int cannot overflow.
std::u16string SchoolNumberText(int schoolNumber) {
  return IntText(static_cast<int64_t>(schoolNumber) + 1000).substr(1, 3);
}

std::u16string_view BarcodeModeText(int barcodeMode) {
  switch (barcodeMode) {
    case kBarcodeStandard7:
      return u"標準7桁モード";
    case kBarcodeCompatible10:
      return u"V3互換10桁モード";
    case kBarcodeCompatible6:
      return u"V3互換6桁モード";
    case kBarcodeCustom:
      return u"カスタム設定";
    // A mode without a case of its own also gets this caption; the stored mode itself is not
    // changed. The returned view points at a literal, so it stays valid.
    default:
      return u"標準10桁モード";
  }
}

int LoadSchoolSettings(Services& s, TMainForm& form, std::u16string_view gyoumuDrive,
                       SchoolSettings& school) {
  const std::u16string path = Path(gyoumuDrive, kSchoolSettingsFile);
  if (!s.files->Exists(path)) return kSettingsMissing;
  std::vector<std::u16string> lines;
  // An unreadable file stops the start-up as a missing one does.
  if (LoadIntoKari(s, form, path, lines) != FileStatus::kOk) return kSettingsMissing;

  for (const std::u16string& line : lines) {
    const std::vector<std::u16string> fields = SplitIntoSplter(form, line);
    // Guards the reads of fields[1] below; an empty line is passed over here too.
    if (fields.size() < 2) continue;
    const int64_t key = LeadingInt(fields[0]);
    if (key == 1) {
      school.schoolNumber = IntValue(fields[1]);
    } else if (key == 2) {
      SetCaption(form.Lschname, fields[1]);
    }
  }
  // Done after the loop, so text and label are set even when the file has no key-1 line; they then
  // show the number that was in the structure before the call.
  school.schoolNumberText = SchoolNumberText(school.schoolNumber);
  SetCaption(form.Lschoolnum, school.schoolNumberText);
  return kSettingsLoaded;
}

int LoadSystemSettings(Services& s, TMainForm& form, std::u16string_view gyoumuDrive,
                       SystemSettings& system) {
  system.webDataRange = 3;  // also when the file is missing
  // Stays 0 when the file has no key-4 line, so such a file ends as an incomplete format.
  int barcodeFields = 0;

  const std::u16string path = Path(gyoumuDrive, kSystemSettingsFile);
  if (!s.files->Exists(path)) return kSettingsMissing;
  std::vector<std::u16string> lines;
  if (LoadIntoKari(s, form, path, lines) != FileStatus::kOk) return kSettingsMissing;

  for (const std::u16string& line : lines) {
    const std::vector<std::u16string> fields = SplitIntoSplter(form, line);
    if (fields.size() < 2) continue;
    // An empty key becomes 0, which no case below handles.
    const int64_t key = fields[0].empty() ? 0 : LeadingInt(fields[0]);
    // The switches are on only for the whole text "1" ("01" is not on).
    const bool on = fields[1] == u"1";
    switch (key) {
      case 3:
        ReadLockLine(fields, system);
        break;
      case 4:
        // Only the last key-4 line decides whether the format is complete.
        barcodeFields = ReadBarcodeLine(form, fields, system);
        break;
      case 6:
        // Acts on the key alone: the content of field 1 plays no part.
        form.CBwebdatahani->SetItemIndex(3);
        break;
      case 7:
        // A switch is only ever turned on here: "7,1" followed by "7,0" leaves it on, and a file
        // without the line keeps the value from before the call.
        if (on) {
          system.noUpdateCheckA = 1;
          SetCaption(form.Lidhttp, u"◇");
        }
        break;
      case 9:
        if (on) system.noUpdateCheckB = 1;
        break;
      case 10:
        if (on) {
          system.localManualFlag = 1;
          form.Web1->SetCaption(u"*" + form.Web1->Caption());
        }
        break;
      default:
        break;
    }
  }

  // One of the eight numeric fields may be empty. "4,1,10,,,2,3,5,5" gives only six, so the
  // message is shown and the function returns before the format labels are filled.
  if (barcodeFields < 7) {
    form.App().ShowMessageBox(*s.messages, MsgKind::kInfo, kBarcodeFormatIncompleteMessage);
    return kBarcodeFormatIncomplete;
  }
  ShowBarcodeFormat(form, system);
  system.webDataRange = 3;
  return kSettingsLoaded;
}

void ApplyBarcodeSettings(const TMainForm& form, const SchoolSettings& school,
                          const SystemSettings& system, BarcodeFormat& format) {
  format.barcodeMode = system.barcodeMode;
  format.barcodeLength = system.barcodeLength;
  format.barcodeIdStart = system.barcodeIdStart;
  format.barcodeIdLength = system.barcodeIdLength;
  format.barcodeIdText = system.barcodeIdText;
  format.barcodeSchoolStart = system.barcodeSchoolStart;
  format.barcodeSchoolLength = system.barcodeSchoolLength;
  format.barcodeNumberStart = system.barcodeNumberStart;
  format.barcodeNumberLength = system.barcodeNumberLength;
  format.schoolNumber = school.schoolNumber;
  // Read from the label and not from schoolNumberText, so the conversion works with what the user
  // sees on the form.
  format.schoolNumberCaption = form.Lschoolnum->Caption();
}

}  // namespace kv
