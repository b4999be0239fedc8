/*
 * Stores the tax rate as a single line of text, written just as given and turned into a number
 * only on reading.
 */
#include "formats/saved_tax_rate.h"

#include <climits>
#include <vector>

#include "platform/text.h"

namespace kv {

std::u16string SavedTaxRatePath(std::u16string_view gyoumuDrive) {
  return std::u16string(gyoumuDrive) + std::u16string(kSavedTaxRateFile);
}

int SavedTaxRateFromText(std::u16string_view text) {
  return LeadingIntInRange(text, INT_MIN, INT_MAX, 0);
}

SavedTaxRateRead ReadSavedTaxRate(Files& files, std::u16string_view gyoumuDrive) {
  SavedTaxRateRead read;
  std::vector<std::u16string> lines;
  read.status = ReadTextLines(files, SavedTaxRatePath(gyoumuDrive), lines);
  // An empty file keeps status kOk while the rate stays kNoSavedTaxRate, so the status alone does
  // not tell whether a rate was found.
  if (read.status == FileStatus::kOk && !lines.empty()) {
    read.rate = SavedTaxRateFromText(lines.front());
  }
  return read;
}

FileStatus WriteSavedTaxRate(Files& files, std::u16string_view gyoumuDrive,
                             std::u16string_view szeiText) {
  return WriteTextLines(files, SavedTaxRatePath(gyoumuDrive), {std::u16string(szeiText)});
}

}  // namespace kv
