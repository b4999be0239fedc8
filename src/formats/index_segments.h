#pragma once
// The free-text part of the index words: the remainder that BuildIndexKeys
// leaves (index_keys.h) is cut into words wherever the kind of character
// changes, the words whose pattern of character classes makes a useful
// search word are kept, the keys found by rule are added, and the result is
// cleaned: stop words out, long words shortened, repeats and prefixes of
// neighbours removed, short words padded with "＊". The neighbour rules act
// on the order of the sorted lists (worklist.h), so the lists passed in must
// be the sorted ones where marked.
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class WorkList;

// The remainder prepared for segmentation, with one class digit
// (CharClassOf) per unit; "0" stands at each inserted boundary "/". Both
// texts always have the same length.
struct SegmentText {
  std::u16string segmentText;
  std::u16string segmentClassText;
};

// Spaces and word separators to "/", the full-width space to "＿", the
// full-width comma to "./", double quotes deleted, then NormalizeWidthForKey.
SegmentText PrepareSegmentText(std::u16string_view remainder);

// Inserts "/" (class "0") between every two neighbouring units whose classes
// make a word boundary; the pairs are those of the text before insertion.
void InsertClassBoundaries(SegmentText& segment);

// The fields between the "/" of the text (comma-text split) that are not one
// or two ASCII letters, added to HIT_KEY2 (sorted).
void CollectSegmentWords(const SegmentText& segment, WorkList& hitKey2);

// A word of at least three units without a leading run of one or two ASCII
// digits (CLASSES is its class string; three or more digits stay).
std::u16string StripLeadingDigits(std::u16string_view word, std::u16string_view classes);

// Replaces HIT_KEY2's items by the words that pass the class-pattern filter,
// collected in KARI (an unsorted scratch list) first.
void FilterSegmentWords(WorkList& hitKey2, WorkList& kari);

// Replaces HIT_KEY2's items by the final index words: the filtered words cut
// to 8 units and cleared of stop words (DELETE_WORDS, in file order; an
// empty one never matches), neighbours sharing 7 units merged, the keys of
// HIT_KEY (sorted, already lower-cased) added cut to 20 units, the iteration
// mark restored, short words padded, and neighbour prefixes and repeats
// removed. KARI2 is the sorted work list.
void FinalizeIndexWords(WorkList& hitKey2, WorkList& kari2, const WorkList& hitKey,
                        const std::vector<std::u16string>& deleteWords);

}  // namespace kv
