#include "formats/word_dictionaries.h"

#include "platform/cp932.h"
#include "platform/text.h"
#include "platform/worklist.h"

namespace kv {

std::vector<std::u16string> ParseDictionaryLines(std::string_view fileBytes) {
  return SplitLines(DecodeCp932(fileBytes));
}

std::vector<CompoundWordEntry> ParseCompoundWordLines(const std::vector<std::u16string>& lines) {
  std::vector<CompoundWordEntry> entries;
  for (const std::u16string& line : lines) {
    std::vector<std::u16string> fields = SplitCommaText(line);
    if (fields.size() >= 2) entries.push_back({std::move(fields)});
  }
  return entries;
}

void AddCompoundWordKeys(std::u16string_view remainder,
                         const std::vector<CompoundWordEntry>& entries, WorkList& hitKey) {
  for (const CompoundWordEntry& entry : entries) {
    const std::u16string& compound = entry.fields.front();
    if (compound.empty() || remainder.find(compound) == std::u16string_view::npos) continue;
    for (const std::u16string& field : entry.fields) {
      if (!field.empty()) hitKey.Add(field);
    }
  }
}

void AddKanaWordKeys(std::u16string_view remainder, const std::vector<std::u16string>& words,
                     WorkList& hitKey) {
  for (const std::u16string& word : words) {
    if (!word.empty() && remainder.find(word) != std::u16string_view::npos) hitKey.Add(word);
  }
}

}  // namespace kv
