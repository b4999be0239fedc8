#pragma once
// The saved tax rate: SZEI.txt in the settings folder of the business-data
// drive, one line in code page 932 holding the text of the tax field Eszei
// as it stood when "登録" (Bszeisave) was pressed. In the form the rate
// lives in the Tag of Bszeisave, -1 when none was saved.
#include <string>
#include <string_view>

#include "platform/files.h"

namespace kv {

inline constexpr std::u16string_view kSavedTaxRateFile = u"\\KURAVELGYO\\KVI\\SZEI.txt";
inline constexpr int kNoSavedTaxRate = -1;
// Shown by Bszeisave once the file is written.
inline constexpr std::u16string_view kTaxRateSavedMessage = u"消費税率を保存しました。";

// GYOUMU_DRIVE: the drive prefix "X:" of the drive list.
std::u16string SavedTaxRatePath(std::u16string_view gyoumuDrive);

// The rate a text stands for: its leading integer; one outside the int
// range reads as 0.
int SavedTaxRateFromText(std::u16string_view text);

struct SavedTaxRateRead {
  int rate = kNoSavedTaxRate;  // the Tag of Bszeisave
  FileStatus status = FileStatus::kNotFound;
};

// Start-up: the leading integer of the file's first line; kNoSavedTaxRate
// when the file is missing, cannot be read, or holds no line at all.
SavedTaxRateRead ReadSavedTaxRate(Files& files, std::u16string_view gyoumuDrive);

// Bszeisave: writes SZEI_TEXT as the file's one line, CR LF ended, without
// a lock. kOk only when the whole file was written: the caller then sets
// the Tag to SavedTaxRateFromText(SZEI_TEXT) and shows
// kTaxRateSavedMessage; on any other result it reports the file error and
// leaves the Tag as it was.
FileStatus WriteSavedTaxRate(Files& files, std::u16string_view gyoumuDrive,
                             std::u16string_view szeiText);

}  // namespace kv
