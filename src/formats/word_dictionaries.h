#pragma once
// The three word dictionaries that steer the index words, kept by the library
// in the shared settings folder and edited outside this program (it never
// writes them): code page 932 text, one entry a line.
//   kanamazirigo_zisyo.csv  kana-mixed words; the whole line is the word (a
//                           comma in it is part of the word)
//   hukugougo_zisyo.csv     a compound, a comma, and one or more part words,
//                           split by the comma-text rule; a line of fewer
//                           than two fields is ignored
//   delkotoba_zisyo.csv     stop words; the whole line is the word
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class WorkList;

inline constexpr std::u16string_view kKanaWordDictionaryFile =
    u"\\KURAVELGYO\\KVI\\kanamazirigo_zisyo.csv";
inline constexpr std::u16string_view kCompoundWordDictionaryFile =
    u"\\KURAVELGYO\\KVI\\hukugougo_zisyo.csv";
inline constexpr std::u16string_view kDeleteWordDictionaryFile =
    u"\\KURAVELGYO\\KVI\\delkotoba_zisyo.csv";

// The lines of a dictionary file as read (CR LF, CR or LF end a line).
std::vector<std::u16string> ParseDictionaryLines(std::string_view fileBytes);

// One line of the compound-word dictionary, split: the compound first, then
// its parts. Lines of fewer than two fields are left out.
struct CompoundWordEntry {
  std::vector<std::u16string> fields;
};
std::vector<CompoundWordEntry> ParseCompoundWordLines(const std::vector<std::u16string>& lines);

// For each entry in order whose compound occurs in REMAINDER (plain,
// case-sensitive; an empty compound never occurs), every non-empty field,
// the compound included, added to HIT_KEY.
void AddCompoundWordKeys(std::u16string_view remainder,
                         const std::vector<CompoundWordEntry>& entries, WorkList& hitKey);

// Each kana-mixed word that occurs in REMAINDER, added once per line (an
// empty line never matches).
void AddKanaWordKeys(std::u16string_view remainder, const std::vector<std::u16string>& words,
                     WorkList& hitKey);

}  // namespace kv
