#pragma once
// The index words a bibliographic record text gives by rule: the fields that
// need a rule of their own (titles, readings, series, source-language title,
// authors, classification, ISBN, publisher, year, classification keywords)
// are taken out of the record text and turned into keys; what is left, the
// remainder, goes on to the dictionaries and the character-class
// segmentation (index_segments.h). The suite's search programs look the keys
// up as they are made here, so every rule below keeps its exact cut widths,
// its order and its quirks.
//
// Positions and widths count UTF-16 units. "The value up to the comma" of a
// window is the text before its first "," (the whole window when it holds
// none); a window is cut short by the end of the text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class WorkList;
struct BunruiAnalyzer;

// The character class of one UTF-16 unit, as one digit:
//   '1' ASCII digits, '2' full-width digits, '3' ASCII letters,
//   '5' hiragana block U+3040..U+309F, '6' katakana block U+30A0..U+30FF,
//   '7' CJK unified ideographs U+4E00..U+9FFF, '8' every other unit.
// There is no class '4'.
char16_t CharClassOf(char16_t unit);
// One class digit per unit of WORD.
std::u16string ClassString(std::u16string_view word);

// The classes of ClassifyWord.
inline constexpr int kWordSkipped = -1;  // empty, or one or two ASCII letters only
inline constexpr int kWordMixed = 0;     // holds anything outside class 3
inline constexpr int kWordAscii = 1;     // three or more ASCII letters only

int ClassifyWord(std::u16string_view word);

// What BuildIndexKeys leaves besides the keys and the remainder.
struct IndexKeyOutputs {
  std::u16string indexBunruiText;  // the raw classification value
  // The label form; nothing when the record has no classification (the
  // caller then keeps its old value).
  std::optional<std::u16string> indexBunruiLabelText;
  std::u16string fetchedBunrui;  // the number form, for FetchedSyosi.bunrui
  // The first title as AddTitleKeys rewrote it, for FetchedSyosi.title;
  // nothing when the record has no first title.
  std::optional<std::u16string> fetchedTitle;
};

// The keys of RECORD_TEXT by rule, added to HIT_KEY (a sorted list); returns
// the remainder, empty when the record gives none (no accession field "$v",
// or a record marked "未入力資料"). The classification goes through BUNRUI
// in modes 0, 2 and 3; its prefixedBunruiText is left holding the kind name
// (empty when the record has no classification).
std::u16string BuildIndexKeys(std::u16string_view recordText, WorkList& hitKey,
                              BunruiAnalyzer& bunrui, IndexKeyOutputs& out);

// The helpers of BuildIndexKeys; each adds keys to HIT_KEY.
// A title: its parts and words; returns the title rewritten with "," for its
// separators, or the empty text when it has no part.
std::u16string AddTitleKeys(std::u16string_view text, WorkList& hitKey);
// A series reading or a source-language title: up to three words; returns
// the first two joined.
std::u16string MakeWordKey(std::u16string_view text, WorkList& hitKey);
// A personal name or a publisher reading: its parts, and the joined key the
// parts' word classes call for.
std::u16string MakeNameKey(std::u16string_view text, WorkList& hitKey);
// One part of a series title: all its parts joined.
std::u16string MakeSeriesKey(std::u16string_view text, WorkList& hitKey);
// The text behind an author marker: the name up to the first ",", split at
// its separators, each part through MakeNameKey. Returns the name's length.
int AddAuthorKeys(std::u16string_view text, WorkList& hitKey);
// Classification keywords separated by "／".
void AddBunruiKeywordKeys(std::u16string_view text, WorkList& hitKey);

// Text helpers shared with the segmentation.
// Every occurrence of FROM (not empty) replaced by TO, left to right in one
// scan (a replacement is never searched again).
std::u16string ReplaceEvery(std::u16string_view text, std::u16string_view from,
                            std::u16string_view to);
// Runs of "," reduced to one ",".
std::u16string CollapseCommas(std::u16string_view text);

// A quick test that a word cannot occur in a text: a bit per hashed pair of
// neighbouring units of the text (and per unit, for one-unit words). A word
// one of whose pairs has no bit is not in the text; any other is searched
// for. Most of the hundreds of phrases and dictionary lines looked for in a
// record occur in none, so each save is spared most of its full scans.
class UnitPairFilter {
 public:
  explicit UnitPairFilter(std::u16string_view text);
  // Notes the pairs of TEXT's units FROM to TO (and their neighbours), after
  // a change there; a filter only ever gains bits, so it stays a superset.
  void Note(std::u16string_view text, size_t from, size_t to);
  bool MayContain(std::u16string_view word) const;

 private:
  static uint32_t Hash(char16_t a, char16_t b);
  void Set(uint32_t h) { bits_[h >> 6] |= uint64_t{1} << (h & 63); }
  bool Test(uint32_t h) const { return (bits_[h >> 6] >> (h & 63)) & 1; }
  std::vector<uint64_t> bits_;
};

}  // namespace kv
