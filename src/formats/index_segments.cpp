/*
 * Cuts the remainder text into index words in stages that pass their results along through a
 * SegmentText and then through the word list HIT_KEY2. PrepareSegmentText must come first, because
 * InsertClassBoundaries reads the class string it builds, and CollectSegmentWords splits at the
 * "/" that both of them put in. FilterSegmentWords and FinalizeIndexWords each read HIT_KEY2 and
 * then replace its items, so the filter has to run before the final step. The rule-made keys join
 * only in that final step.
 */
#include "formats/index_segments.h"

#include <algorithm>

#include "formats/index_keys.h"
#include "formats/normalize_text.h"
#include "platform/text.h"
#include "platform/worklist.h"

namespace kv {
namespace {

// Class pairs, first then second, between which a word ends. Runs of one
// class stay together, and so do an ideograph or katakana followed by
// hiragana (a word with its inflection) and digits followed by kana or
// ideographs (a year followed by 年).
bool IsBoundary(char16_t first, char16_t second) {
  auto among = [](char16_t c, std::u16string_view set) {
    return set.find(c) != std::u16string_view::npos;
  };
  // Class 8 is missing from both sets, so a run of symbols stays together while a symbol next to
  // any other class ends the word.
  if (second == u'8') return among(first, u"1234567");
  if (first == u'8') return among(second, u"1234567");
  switch (first) {
    case u'6':
      return among(second, u"12347");
    case u'7':
      return among(second, u"136");
    case u'5':
      return among(second, u"1367");
    case u'3':
      return among(second, u"1567");
    case u'1':
      // Digits end only before an ASCII letter (or class 8), so "3年生" stays whole here and loses
      // its digit later in StripLeadingDigits.
      return second == u'3';
    default:
      return false;
  }
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// A neighbour that is empty is never a beginning.
bool BeginsWith(std::u16string_view text, std::u16string_view prefix) {
  return !prefix.empty() && StartsWith(text, prefix);
}

bool AllClass8(std::u16string_view word) {
  return std::all_of(word.begin(), word.end(),
                     [](char16_t c) { return CharClassOf(c) == u'8'; });
}

// The stop-word filter of the final words: the stop word that deletes ITEM, if any. An
// empty stop word never matches.
bool IsStopWord(std::u16string_view item, const std::vector<std::u16string>& deleteWords) {
  for (const std::u16string& d : deleteWords) {
    if (d.empty()) continue;
    // The item may run at most two units past the stop word: a stop word of 2 units deletes items
    // of 2 to 4 units, and one of 5 stays.
    if (StartsWith(item, d) && item.size() - d.size() < 3) return true;
  }
  return false;
}

}  // namespace

SegmentText PrepareSegmentText(std::u16string_view remainder) {
  std::u16string s;
  s.reserve(remainder.size() + 8);
  for (char16_t c : remainder) {
    switch (c) {
      case u' ':
      case u'・':
      case u'･':
      case u'。':
      case u'、':
      case u'\u2015':
        s.push_back(u'/');
        break;
      case u'\u3000':
        s.push_back(u'＿');
        break;
      case u'，':
        s.append(u"./");
        break;
      case u'"':
      case u'\u201C':
      case u'\u2033':
        break;
      default:
        s.push_back(c);
    }
  }
  SegmentText segment;
  // The classes are taken from the normalised text, so both strings match unit for unit even where
  // normalising changes a character.
  segment.segmentText = NormalizeWidthForKey(std::move(s));
  segment.segmentClassText = ClassString(segment.segmentText);
  return segment;
}

void InsertClassBoundaries(SegmentText& segment) {
  const std::u16string& text = segment.segmentText;
  const std::u16string& classes = segment.segmentClassText;
  std::u16string newText;
  std::u16string newClasses;
  newText.reserve(text.size() * 2);
  newClasses.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && IsBoundary(classes[i - 1], classes[i])) {
      newText.push_back(u'/');
      newClasses.push_back(u'0');
    }
    newText.push_back(text[i]);
    newClasses.push_back(classes[i]);
  }
  segment.segmentText = std::move(newText);
  segment.segmentClassText = std::move(newClasses);
}

void CollectSegmentWords(const SegmentText& segment, WorkList& hitKey2) {
  std::u16string text = segment.segmentText;
  // A comma already in the text separates fields as well. A "/" is itself class 8 and gets a
  // boundary on each side ("本/棚" becomes "本///棚"), hence the test for empty fields below.
  std::replace(text.begin(), text.end(), u'/', u',');
  for (std::u16string& field : SplitCommaText(text)) {
    if (!field.empty() && ClassifyWord(field) != kWordSkipped) hitKey2.Add(std::move(field));
  }
}

std::u16string StripLeadingDigits(std::u16string_view word, std::u16string_view classes) {
  // The tests below read classes[2], so shorter input is returned unchanged.
  if (word.size() < 3 || classes.size() < 3) return std::u16string(word);
  if (classes[0] == u'1' && classes[1] != u'1') return std::u16string(word.substr(1));
  // "12月号" has classes 1177 and gives "月号"; "2010年" has 11117 and matches neither test, so it
  // keeps its year.
  if (classes[0] == u'1' && classes[1] == u'1' && classes[2] != u'1') {
    return std::u16string(word.substr(2));
  }
  return std::u16string(word);
}

void FilterSegmentWords(WorkList& hitKey2, WorkList& kari) {
  kari.Clear();
  for (const std::u16string& item : hitKey2.Items()) {
    if (item.empty()) continue;
    std::u16string w = item;
    const size_t n = w.size();
    const std::u16string k = ClassString(w);
    // The digits go from the word only: the length and the class string
    // stay those of the word as found.
    if (n > 2 && k[0] == u'1') w = StripLeadingDigits(w, k);
    if (n == 1) {
      if (k == u"7") kari.Add(w);
      continue;
    }
    if (n == 2) {
      if (k == u"77" || k == u"75" || k == u"57") kari.Add(w);
      continue;
    }
    // An ideograph stem is added besides the whole word, which the next test still handles: "勉強する"
    // (7755) gives both "勉強" and "勉強する".
    if (StartsWith(k, u"775")) {
      kari.Add(w.substr(0, 2));
    } else if (StartsWith(k, u"75")) {
      kari.Add(w.substr(0, 1));
    }
    if (StartsWith(k, u"55555555") || StartsWith(k, u"66666666")) {
      kari.Add(w.substr(0, 8));
    } else if (k.find_first_not_of(u'8') != std::u16string::npos) {
      // The digits are already gone here, so "12章" has become "章" and now becomes empty; the
      // AllClass8 test below drops it.
      if (!w.empty() && w[0] == u'を') w.erase(0, 1);
      if (!w.empty() && w[0] == u'章') w.erase(0, 1);
      kari.Add(std::move(w));
    }
  }
  // An empty word counts as all of class 8.
  std::vector<std::u16string> kept;
  kept.reserve(static_cast<size_t>(kari.Count()));
  for (const std::u16string& w : kari.Items()) {
    if (AllClass8(w)) continue;
    // Stripping can leave a single unit: "12年" leaves "年", which is kept, while "12a" leaves "a",
    // which is dropped.
    if (w.size() == 1 && CharClassOf(w[0]) != u'7') continue;
    kept.push_back(w);
  }
  hitKey2.Assign(std::move(kept));
}

void FinalizeIndexWords(WorkList& hitKey2, WorkList& kari2, const WorkList& hitKey,
                        const std::vector<std::u16string>& deleteWords) {
  kari2.Assign(hitKey2.Items());

  // Runs from the end so that a deletion moves only items already visited.
  for (int i = kari2.Count() - 1; i >= 0; --i) {
    const std::u16string& item = kari2.Get(i);
    if (item.empty()) {
      kari2.Delete(i);
      continue;
    }
    // The cut comes before the stop-word test and so affects it: a stop word of 6 units deletes
    // every longer word that begins with it, since at most two units are left over.
    if (item.size() > 8) kari2.Put(i, CutUnits(item, 8));
    if (IsStopWord(kari2.Get(i), deleteWords)) kari2.Delete(i);
  }

  for (int j = 0; j < kari2.Count() - 1; ++j) {
    const std::u16string& a = kari2.Get(j);
    const std::u16string& b = kari2.Get(j + 1);
    // Both words become the shared 7 units, and the last loop removes the repeat. The shortened
    // second word is then under 8 units, so it does not merge again with the word after it.
    if (a != b && a.size() >= 8 && b.size() >= 8 && a.compare(0, 7, b, 0, 7) == 0) {
      std::u16string prefix = CutUnits(a, 7);
      kari2.Put(j + 1, prefix);
      kari2.Put(j, std::move(prefix));
    }
  }

  // Added after the stop-word and 8-unit steps, so neither applies to the rule-made keys.
  for (const std::u16string& key : hitKey.Items()) {
    if (!key.empty()) kari2.Add(CutUnits(key, 20));
  }

  for (int i = 0; i < kari2.Count(); ++i) {
    std::u16string item = kari2.Get(i);
    std::replace(item.begin(), item.end(), u'云', u'々');
    // Padding before the prefix pass protects short words: "本＊＊" is not a prefix of "本棚＊", whereas
    // a bare "本" would be deleted as one.
    if (item.size() == 1) {
      item += u"＊＊";
    } else if (item.size() == 2) {
      item += u"＊";
    }
    kari2.Put(i, std::move(item));
  }

  // At most one item goes per step. Deleting an earlier neighbour moves the current item down to k
  // - 1, so the next step tests it again: "abc", "abcd", "abcde" loses "abc", then "abcd", and
  // keeps "abcde".
  for (int k = kari2.Count() - 1; k >= 1; --k) {
    const std::u16string& item = kari2.Get(k);
    if (item.empty()) continue;
    if (k > 1 && BeginsWith(item, kari2.Get(k - 2))) {
      kari2.Delete(k - 2);
    } else if (item == kari2.Get(k - 1)) {
      kari2.Delete(k);
    } else if (BeginsWith(item, kari2.Get(k - 1))) {
      kari2.Delete(k - 1);
    }
  }

  hitKey2.Assign(kari2.Items());
}

}  // namespace kv
