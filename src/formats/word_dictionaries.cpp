/*
 * Turns dictionary bytes into lines and compound entries, and adds to the hit keys the words that
 * occur in a record's remainder, both searches going through Occurs.
 */
#include "formats/word_dictionaries.h"


#include "formats/index_keys.h"
#include "platform/cp932.h"
#include "platform/text.h"
#include "platform/worklist.h"

namespace kv {
namespace {

// The empty test is needed because find returns 0 for an empty word, which would count as a hit;
// the filter must be built from the same remainder.
bool Occurs(std::u16string_view remainder, const UnitPairFilter& filter, std::u16string_view word) {
  return !word.empty() && filter.MayContain(word) &&
         remainder.find(word) != std::u16string_view::npos;
}

}  // namespace

std::vector<std::u16string> ParseDictionaryLines(std::string_view fileBytes) {
  return SplitLines(DecodeCp932(fileBytes));
}

std::vector<CompoundWordEntry> ParseCompoundWordLines(const std::vector<std::u16string>& lines) {
  std::vector<CompoundWordEntry> entries;
  for (const std::u16string& line : lines) {
    std::vector<std::u16string> fields = SplitCommaText(line);
    // A line "AB,A,B" gives three fields and is kept; "AB" alone gives one and is dropped.
    if (fields.size() >= 2) entries.push_back({std::move(fields)});
  }
  return entries;
}

void AddCompoundWordKeys(std::u16string_view remainder,
                         const std::vector<CompoundWordEntry>& entries, WorkList& hitKey) {
  // Built once per call, since the remainder does not change between entries.
  const UnitPairFilter filter(remainder);
  for (const CompoundWordEntry& entry : entries) {
    if (!Occurs(remainder, filter, entry.fields.front())) continue;
    for (const std::u16string& field : entry.fields) {
      if (!field.empty()) hitKey.Add(field);
    }
  }
}

void AddKanaWordKeys(std::u16string_view remainder, const std::vector<std::u16string>& words,
                     WorkList& hitKey) {
  const UnitPairFilter filter(remainder);
  for (const std::u16string& word : words) {
    if (Occurs(remainder, filter, word)) hitKey.Add(word);
  }
}

}  // namespace kv
