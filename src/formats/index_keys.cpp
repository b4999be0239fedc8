/*
 * Turns one tagged record text into search keys for a work list and returns the text that is left.
 * BuildIndexKeys drives the run: it drops everything through the accession field, changes phrases
 * and "$" tags into markers, lowers the text, then handles field after field. MakeWordKey,
 * MakeNameKey and MakeSeriesKey add the single words themselves and return a joined key, which the
 * caller adds. The shrinking text lives in a Remainder, whose UnitPairFilter has to learn of every
 * edit, or a later search would miss a phrase that is there. Tags become markers before the
 * lowering, because "$T1" and "$t1" are different fields.
 */
#include "formats/index_keys.h"

#include <algorithm>
#include <array>
#include <vector>

#include "formats/bunrui_analyzer.h"
#include "platform/text.h"
#include "platform/worklist.h"

namespace kv {
namespace {

constexpr size_t npos = std::u16string::npos;

// The WIDTH units of TEXT from START on, cut short by its end.
std::u16string_view Window(std::u16string_view text, size_t start, size_t width) {
  // substr throws for a start beyond the end of the text, so that case gives an empty view
  // instead.
  if (start >= text.size()) return {};
  return text.substr(start, width);
}

// Without a comma the whole window counts as the value, so the caller's window width limits how
// much an unclosed field can give or lose.
std::u16string_view UpToComma(std::u16string_view window) {
  const size_t comma = window.find(u',');
  return comma == npos ? window : window.substr(0, comma);
}

// The value up to the comma of the WIDTH units behind position START.
std::u16string ValueBehind(std::u16string_view text, size_t start, size_t width) {
  return std::u16string(UpToComma(Window(text, start, width)));
}

void ReplaceUnits(std::u16string& text, std::u16string_view units, char16_t to) {
  for (char16_t& c : text) {
    if (units.find(c) != std::u16string_view::npos) c = to;
  }
}

// Separator and role phrases, each replaced at its first occurrence: the
// given number of units goes and the marker stands in their place.
struct PhraseRule {
  std::u16string_view phrase;
  // May be smaller than the phrase, and the rest then stays: for a colon between two full-width
  // spaces only the first space goes, and the colon and second space stand behind the marker.
  size_t deleted;
  std::u16string_view marker;
};
// The rules run from top to bottom on the same text, so a longer phrase stands before one it
// contains. Were the plain "しゃしん" rule to run before "しゃしん・ぶん", it would take the front of that
// phrase and leave "・ぶん" behind.
constexpr PhraseRule kPhraseRules[] = {
    {u"\u3000:\u3000", 1, u".:."},
    {u"；", 1, u".;."},
    {u"\u3000;\u3000", 1, u".;."},
    {u"\u3000=\u3000", 1, u".;."},
    {u"さく・え", 4, u".;."},
    {u"／やく", 3, u".;."},
    {u"\u3000翻訳・翻訳編集", 8, u".;."},
    {u"／ぶん・え", 5, u".;."},
    {u"\u3000ぶん", 3, u".;."},
    {u"\u3000え", 2, u".;."},
    {u"／文", 2, u".;."},
    {u"／図", 2, u".;."},
    {u"\u3000ストーリー", 6, u".;."},
    {u"【著", 2, u".;."},
    {u"監修", 2, u".;."},
    {u"\u3000さく", 3, u".;."},
    {u"\u3000え", 2, u".;."},  // the next occurrence, the first one is gone
    {u"\u3000作絵", 3, u".;."},
    {u"\u3000写真・文", 5, u".;."},
    {u"\u3000しゃしん・ぶん", 8, u".;."},
    {u"\u3000しゃしんとぶん", 8, u".;."},
    {u"\u3000しゃしん", 5, u".;."},
    {u"／編", 2, u".;."},
    {u"／写真", 3, u".;."},
    {u"\u3000構成・文", 5, u".;."},
    {u"\u3000かいせつ", 5, u".;."},
};

// Role words behind a full-width space; the longer ones come first where one
// holds another.
constexpr std::u16string_view kRoleWords[] = {
    u"作・絵", u"作/絵", u"作\u3000絵", u"文", u"絵", u"訳", u"原作", u"作画",
    u"作",     u"編訳",  u"編",         u"監修", u"やく", u"画", u"著",
};

struct TagMarker {
  std::u16string_view tag;
  std::u16string_view marker;
};
// The markers hold no upper-case letter and so come through the later lowering unchanged, while
// "$A1" and "$a1" would become one tag. The "tg" inside each keeps it apart from ordinary words
// such as 書名. A marker changed here must be changed in the field steps of BuildIndexKeys too.
constexpr TagMarker kTagMarkers[] = {
    {u"$T1", u"書tg名1"},      {u"$T2", u"書tg名2"},        {u"$t1", u"書名tgヨミ1"},
    {u"$t2", u"書名tgヨミ2"},  {u"$S", u"シリtgーズ"},      {u"$s", u"シリーtgズヨミ"},
    {u"$J", u"原tg書"},        {u"$A1", u"著tg者1"},        {u"$a1", u"著者tgヨミ1"},
    {u"$A2", u"著tg者2"},      {u"$a2", u"著者tgヨミ2"},    {u"$A3", u"著tg者3"},
    {u"$a3", u"著者tgヨミ3"},  {u"$A4", u"著tg者4"},        {u"$a4", u"著者tgヨミ4"},
    {u"$b", u"分tg類"},        {u"$i", u"あいtgえす"},      {u"$j", u"じゃtgん"},
    {u"$P", u"版tg社"},        {u"$V", u"版社tgヨミ"},      {u"$p", u"版tg年"},
};

// Fields taken out whole before the rules: the tag, its value up to the
// comma within the window, and the closing comma.
struct CutField {
  std::u16string_view tag;
  size_t window;
};
// Upper and lower case count here ("$l" and "$L" are two entries), so these fields are cut before
// the text is lowered. The window is counted from the tag itself, not from the value.
constexpr CutField kCutFields[] = {
    {u"$x", 500}, {u"$D", 100}, {u"$Q", 500}, {u"$g", 50},
    {u"$z", 50},  {u"$C", 20},  {u"$l", 20},  {u"$L", 20},
};

// The order matters: BuildIndexKeys takes the fetched title from the first entry only.
constexpr std::u16string_view kTitleMarkers[] = {u"書tg名1", u"書tg名2", u"書名tgヨミ1",
                                                 u"書名tgヨミ2"};
constexpr std::u16string_view kAuthorMarkers[] = {
    u"著tg者1", u"著者tgヨミ1", u"著tg者2", u"著者tgヨミ2",
    u"著tg者3", u"著者tgヨミ3", u"著tg者4", u"著者tgヨミ4",
};

struct Boilerplate {
  std::u16string_view phrase;
  // May be larger than the phrase, and the units behind it then go too: 日本図書館協会 has seven units
  // and nine are deleted.
  size_t deleted;
};
// Searched after the text is lowered, so the English words are written in lower case and also
// match what was "The" or "Of". Each entry goes once, at its first occurrence, even inside a
// longer word.
constexpr Boilerplate kBoilerplate[] = {
    {u"年表あり", 4},         {u"注記", 2},   {u"頁付なし", 6}, {u"ページ付なし", 6},
    {u"日本図書館協会", 9},   {u"日本児童図書出版協会", 12},
    {u"the", 3},              {u"of", 2},     {u"and", 3},      {u"to", 2},
    {u"it", 2},
};

// A name or a series part with its separators made commas and its digits
// dropped, then split: the first steps of MakeNameKey and MakeSeriesKey.
std::vector<std::u16string> NameParts(std::u16string_view text) {
  std::u16string s;
  s.reserve(text.size());
  for (char16_t c : text) {
    // Tested before the class, because "・" (U+30FB) lies in the katakana block and would otherwise
    // be kept as a letter of the name.
    if (c == u'・' || c == u'\u3000') {
      s.push_back(u',');
      continue;
    }
    const char16_t cls = CharClassOf(c);
    // Only ASCII digits (class 1) are dropped; full-width digits (class 2) stay in the name.
    // "青山・文庫12" becomes "青山,文庫" and gives two parts.
    if (cls == u'8') {
      s.push_back(u',');
    } else if (cls != u'1') {
      s.push_back(c);
    }
  }
  return SplitCommaText(CollapseCommas(s));
}

void AddNonEmpty(WorkList& hitKey, std::u16string key) {
  if (!key.empty()) hitKey.Add(std::move(key));
}

}  // namespace

// Classes: 1 ASCII digit, 2 full-width digit, 3 ASCII letter, 5 hiragana, 6 katakana, 7 ideograph,
// 8 anything else. Class 8 includes full-width letters, half-width katakana, blanks, punctuation
// and the iteration mark 々; the key makers treat it as a separator.
char16_t CharClassOf(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return u'1';
  if (unit >= 0xFF10 && unit <= 0xFF19) return u'2';
  if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z')) return u'3';
  if (unit >= 0x3040 && unit <= 0x309F) return u'5';
  if (unit >= 0x30A0 && unit <= 0x30FF) return u'6';
  if (unit >= 0x4E00 && unit <= 0x9FFF) return u'7';
  return u'8';
}

// One class unit for each unit of the word, so positions in both strings agree: "A1山" gives "317".
std::u16string ClassString(std::u16string_view word) {
  std::u16string classes(word.size(), u'8');
  for (size_t i = 0; i < word.size(); ++i) classes[i] = CharClassOf(word[i]);
  return classes;
}

// Only words made wholly of ASCII letters are judged by length: "of" is skipped and "sea" is
// kWordAscii. One other unit makes the word kWordMixed however short it is, so "山" is kept.
int ClassifyWord(std::u16string_view word) {
  if (word.empty()) return kWordSkipped;
  for (char16_t c : word) {
    if (CharClassOf(c) != u'3') return kWordMixed;
  }
  return word.size() <= 2 ? kWordSkipped : kWordAscii;
}

std::u16string ReplaceEvery(std::u16string_view text, std::u16string_view from,
                            std::u16string_view to) {
  // An empty search text would be found at every position without moving on, and the loop below
  // would never end.
  if (from.empty()) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  for (;;) {
    const size_t hit = text.find(from, i);
    if (hit == npos) break;
    out.append(text.substr(i, hit - i));
    out.append(to);
    // The search goes on behind the match in the source text, so inserted text is never searched
    // again, even when it contains the text being replaced.
    i = hit + from.size();
  }
  out.append(text.substr(i));
  return out;
}

// A run of commas becomes one, but a comma at either end stays: ",,a,,b" becomes ",a,b".
std::u16string CollapseCommas(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == u',' && !out.empty() && out.back() == u',') continue;
    out.push_back(c);
  }
  return out;
}

// One bit for each of the 65,536 hash values, in 1024 words. Bits are only ever set, so pairs that
// have left the text may still test as present; that costs a needless scan but never a missed
// phrase.
UnitPairFilter::UnitPairFilter(std::u16string_view text) : bits_((1u << 16) / 64, 0) {
  Note(text, 0, text.size());
}

// The shift leaves 16 bits, which is exactly the range of the bit table; the two sizes must change
// together. A second unit of 0xFFFF stands for "this unit alone".
uint32_t UnitPairFilter::Hash(char16_t a, char16_t b) {
  return ((static_cast<uint32_t>(a) * 0x9E3779B1u) ^ (static_cast<uint32_t>(b) * 0x85EBCA77u)) >>
         16;
}

void UnitPairFilter::Note(std::u16string_view text, size_t from, size_t to) {
  // Starting one unit early catches the pair formed across the left seam. When "bc" is erased from
  // "abcd", from and to are both 1, and the new pair "ad" is noted from position 0.
  const size_t begin = from > 0 ? from - 1 : 0;
  const size_t end = std::min(to + 1, text.size());
  for (size_t i = begin; i < end; ++i) {
    Set(Hash(text[i], 0xFFFF));
    if (i + 1 < text.size()) Set(Hash(text[i], text[i + 1]));
  }
}

// False is certain, true only means that a real search is needed: all pairs may be present without
// standing in a row. An empty word gives true.
bool UnitPairFilter::MayContain(std::u16string_view word) const {
  if (word.size() == 1) return Test(Hash(word[0], 0xFFFF));
  for (size_t i = 0; i + 1 < word.size(); ++i) {
    if (!Test(Hash(word[i], word[i + 1]))) return false;
  }
  return true;
}

// Adds each word of three or more units, and for a part of several words also their joined form.
// "銀河・鉄道の夜" adds "鉄道の夜" and "銀河鉄道の夜", but not the two-unit "銀河". The result is the text with its
// part separators as commas and its "・" kept, or empty when no part holds anything.
std::u16string AddTitleKeys(std::u16string_view text, WorkList& hitKey) {
  std::u16string s = ReplaceEvery(text, u"\u3000:\u3000", u",");
  s = ReplaceEvery(s, u"\u3000=\u3000", u",");
  ReplaceUnits(s, u"(:", u',');
  bool anyPart = false;
  for (std::u16string& part : SplitCommaText(s)) {
    if (part.empty()) continue;
    anyPart = true;
    ReplaceUnits(part, u"・\u3000", u',');
    std::u16string joined;
    int words = 0;
    for (std::u16string& word : SplitCommaText(part)) {
      if (word.empty()) continue;
      ++words;
      // Joined before the word is moved into the list, since nothing can be relied on in it
      // afterwards.
      joined += word;
      if (word.size() > 2) hitKey.Add(std::move(word));
    }
    if (words > 1) hitKey.Add(std::move(joined));
  }
  return anyPart ? s : std::u16string();
}

std::u16string MakeWordKey(std::u16string_view text, WorkList& hitKey) {
  std::u16string s;
  s.reserve(text.size());
  bool meaningful = false;  // a digit, kana or ideograph
  for (char16_t c : text) {
    // These two are dropped without a comma, so the words around them grow together: "ぎんが・てつどう" is
    // one word here, where MakeNameKey would see two.
    if (c == u'\u3000' || c == u'・') continue;
    const char16_t cls = CharClassOf(c);
    if (cls == u'8') {
      s.push_back(u',');
      continue;
    }
    if (cls != u'3') meaningful = true;
    s.push_back(c);
  }
  std::vector<std::u16string> parts = SplitCommaText(CollapseCommas(s));
  std::array<std::u16string, 3> words;
  for (size_t i = 0; i < words.size() && i < parts.size(); ++i) words[i] = std::move(parts[i]);
  // In a text of ASCII letters alone, words under three letters are noise. One digit, kana or
  // ideograph anywhere in the text keeps them all: "abc-de" leaves only "abc", while "3-abc-de"
  // keeps "3", "abc" and "de".
  if (!meaningful) {
    for (std::u16string& word : words) {
      if (word.size() < 3) word.clear();
    }
  }
  for (const std::u16string& word : words) AddNonEmpty(hitKey, word);
  // The third word is added to the list but takes no part in the joined key.
  return words[0] + words[1];
}

std::u16string MakeNameKey(std::u16string_view text, WorkList& hitKey) {
  std::vector<std::u16string> parts = NameParts(text);
  while (!parts.empty() && parts.back().empty()) parts.pop_back();
  // Counted before the skipped words are cleared, so the switch below goes by the number of parts
  // as written. Beyond four parts there is no joined key, though the first four parts are still
  // added singly.
  const size_t n = parts.size();
  if (n == 0) return {};
  std::array<std::u16string, 4> p;
  std::array<int, 4> c{};
  for (size_t i = 0; i < 4; ++i) {
    if (i < n) p[i] = parts[i];
    c[i] = ClassifyWord(p[i]);
    if (c[i] == kWordSkipped) p[i].clear();
  }
  for (const std::u16string& part : p) AddNonEmpty(hitKey, part);

  // The classes of the parts, 1 kWordAscii and 0 kWordMixed; 9 any.
  auto is = [&c](int c1, int c2, int c3 = 9, int c4 = 9) {
    return c[0] == c1 && c[1] == c2 && (c3 == 9 || c[2] == c3) && (c4 == 9 || c[3] == c4);
  };
  // Chooses which parts form the joined key. Two parts join unless one is ASCII and the other
  // mixed; "abc・def・青山" has the classes 1,1,0 and gives "abcdef". An empty result means that no
  // joined key fits the pattern.
  switch (n) {
    case 1:
      return p[0];
    case 2:
      if (is(1, 0) || is(0, 1)) return {};
      return p[0] + p[1];
    case 3:
      if (is(1, 1, 1)) return p[0] + p[1] + p[2];
      if (is(1, 1, 0) || is(0, 0, 1) || is(0, 0, 0)) return p[0] + p[1];
      return {};
    case 4:
      if (is(1, 1, 1, 1)) return p[0] + p[1] + p[2] + p[3];
      if (is(1, 1, 1, 0)) return p[0] + p[1] + p[2];
      // Read as two pairs: "東京・大阪・京都・奈良" adds "東京大阪" here and returns "京都奈良" for the caller to
      // add.
      if (is(1, 1, 0, 0) || is(0, 0, 0, 0)) {
        hitKey.Add(p[0] + p[1]);
        return p[2] + p[3];
      }
      if (is(1, 0, 0)) return p[1] + p[2];
      return {};
    default:
      return {};
  }
}

// The joined key takes every part, even those too short to be added singly or standing behind the
// fourth. "世界・の・旅12" adds 世界, の and 旅 and returns "世界の旅".
std::u16string MakeSeriesKey(std::u16string_view text, WorkList& hitKey) {
  const std::vector<std::u16string> parts = NameParts(text);
  if (parts.empty()) return {};
  std::u16string joined;
  for (const std::u16string& part : parts) joined += part;
  for (size_t i = 0; i < 4 && i < parts.size(); ++i) {
    if (ClassifyWord(parts[i]) != kWordSkipped) hitKey.Add(parts[i]);
  }
  return joined;
}

int AddAuthorKeys(std::u16string_view text, WorkList& hitKey) {
  const std::u16string_view name = UpToComma(text);
  // The phrase rules changed only the first "；" into a marker, so later ones are still separators
  // here.
  std::u16string s = ReplaceEvery(name, u"；", u",");
  s = ReplaceEvery(s, u".:.", u",");
  s = ReplaceEvery(s, u".;.", u",");
  for (const std::u16string& part : SplitCommaText(s)) {
    if (!part.empty()) hitKey.Add(MakeNameKey(part, hitKey));
  }
  // The length before the replacements above, because the caller uses it to erase the name from
  // the unchanged record text.
  return static_cast<int>(name.size());
}

void AddBunruiKeywordKeys(std::u16string_view text, WorkList& hitKey) {
  for (std::u16string& part : SplitCommaText(ReplaceEvery(text, u"／", u","))) {
    AddNonEmpty(hitKey, std::move(part));
  }
}

namespace {

// The record text being cut down, with a filter that spares most searches
// their scan of the whole text. Every change notes its place in the filter.
class Remainder {
 public:
  // The filter is built from r_, not from the moved-out parameter, so r_ must stay declared before
  // filter_.
  explicit Remainder(std::u16string text) : r_(std::move(text)), filter_(r_) {}

  const std::u16string& Text() const { return r_; }
  // Moves the text out while the filter still describes it, so this is the last call on a
  // Remainder.
  std::u16string Take() { return std::move(r_); }

  size_t Find(std::u16string_view phrase) const {
    return filter_.MayContain(phrase) ? r_.find(phrase) : npos;
  }
  // Deletes COUNT units at POS, or up to the end when fewer are left.
  void Erase(size_t pos, size_t count) {
    if (pos >= r_.size()) return;
    r_.erase(pos, std::min(count, r_.size() - pos));
    // An erase adds no units, but it brings two together at POS, and that pair may be new.
    filter_.Note(r_, pos, pos);
  }
  void EraseFirst(std::u16string_view phrase, size_t count) {
    const size_t pos = Find(phrase);
    if (pos != npos) Erase(pos, count);
  }
  void Replace(size_t pos, size_t count, std::u16string_view with) {
    r_.replace(pos, count, with);
    filter_.Note(r_, pos, pos + with.size());
  }
  void Lower() {
    LowerSimpleInPlace(r_);
    // Lowering can change units anywhere, so the filter is built anew; this also clears the bits
    // of text already erased.
    filter_ = UnitPairFilter(r_);
  }

 private:
  std::u16string r_;
  UnitPairFilter filter_;
};

}  // namespace

// Gives an empty text and no keys when the record has no "$v" or carries 未入力資料. The outputs and
// the analyzer's prefixed text are cleared first, so such a record never shows the values of the
// one before.
std::u16string BuildIndexKeys(std::u16string_view recordText, WorkList& hitKey,
                              BunruiAnalyzer& bunrui, IndexKeyOutputs& out) {
  out = IndexKeyOutputs{};
  bunrui.prefixedBunruiText.clear();
  std::u16string text(recordText);

  // The accession field and everything before it go.
  const size_t v = text.find(u"$v");
  if (v == npos) return {};
  // The accession's comma stays: "$v123456,$T1" leaves ",$T1". Without a comma all seven units of
  // the window go.
  text.erase(0, v + 2 + UpToComma(Window(text, v + 2, 7)).size());
  if (text.find(u"未入力資料") != npos) return {};

  // The iteration mark is no word character; the segmentation's last step
  // puts it back.
  std::replace(text.begin(), text.end(), u'々', u'云');
  Remainder r(std::move(text));
  r.EraseFirst(u"原書名:", 4);
  r.EraseFirst(u"<thscope=row", 12);

  for (const PhraseRule& rule : kPhraseRules) {
    const size_t pos = r.Find(rule.phrase);
    if (pos != npos) r.Replace(pos, rule.deleted, rule.marker);
  }
  for (std::u16string_view word : kRoleWords) {
    std::u16string spaced(1, u'\u3000');
    spaced += word;
    const size_t pos = r.Find(spaced);
    if (pos != npos) r.Replace(pos, 1 + word.size(), u".:.");
  }
  for (const TagMarker& t : kTagMarkers) {
    const size_t pos = r.Find(t.tag);
    if (pos != npos) r.Replace(pos, t.tag.size(), t.marker);
  }

  // Classification keywords inside the note field.
  const size_t x = r.Find(u"$x");
  if (x != npos) {
    const std::u16string_view window = Window(r.Text(), x, 500);
    constexpr std::u16string_view kKeywordLabel = u"分類キーワード：";
    const size_t label = window.find(kKeywordLabel);
    if (label != npos) {
      const std::u16string_view behind = Window(window, label + kKeywordLabel.size(), 50);
      const size_t end = behind.find(u'∥');
      if (end != npos) AddBunruiKeywordKeys(behind.substr(0, end), hitKey);
    }
  }

  for (const CutField& field : kCutFields) {
    const size_t pos = r.Find(field.tag);
    if (pos != npos) r.Erase(pos, UpToComma(Window(r.Text(), pos, field.window)).size() + 1);
  }

  r.Lower();

  for (size_t i = 0; i < std::size(kTitleMarkers); ++i) {
    const std::u16string_view marker = kTitleMarkers[i];
    const size_t pos = r.Find(marker);
    if (pos == npos) continue;
    std::u16string title = AddTitleKeys(ValueBehind(r.Text(), pos + marker.size(), 500), hitKey);
    if (i == 0) out.fetchedTitle = std::move(title);
    // Only the marker goes. The title itself stays in the returned text, as do the series and its
    // reading, while author and classification values are erased with their markers.
    r.Erase(pos, marker.size());
  }

  constexpr std::u16string_view kSeries = u"シリtgーズ";
  if (const size_t pos = r.Find(kSeries); pos != npos) {
    std::u16string value = ValueBehind(r.Text(), pos + kSeries.size(), 500);
    value = ReplaceEvery(ReplaceEvery(value, u".:.", u","), u".;.", u",");
    for (const std::u16string& part : SplitCommaText(value)) {
      if (!part.empty()) AddNonEmpty(hitKey, MakeSeriesKey(part, hitKey));
    }
    r.Erase(pos, kSeries.size());
  }

  constexpr std::u16string_view kSeriesReading = u"シリーtgズヨミ";
  if (const size_t pos = r.Find(kSeriesReading); pos != npos) {
    hitKey.Add(MakeWordKey(ValueBehind(r.Text(), pos + kSeriesReading.size(), 500), hitKey));
    r.Erase(pos, kSeriesReading.size());
  }

  constexpr std::u16string_view kGensyo = u"原tg書";
  if (const size_t pos = r.Find(kGensyo); pos != npos) {
    const std::u16string value = ValueBehind(r.Text(), pos + kGensyo.size(), 500);
    AddNonEmpty(hitKey, MakeWordKey(value, hitKey));
    r.Erase(pos, kGensyo.size() + value.size() + 1);
  }

  for (std::u16string_view marker : kAuthorMarkers) {
    const size_t pos = r.Find(marker);
    if (pos == npos) continue;
    const int n = AddAuthorKeys(Window(r.Text(), pos + marker.size(), 200), hitKey);
    // The 1 is the comma that closes the name; Erase stops at the end of the text when there is
    // none.
    r.Erase(pos, marker.size() + static_cast<size_t>(n) + 1);
  }

  constexpr std::u16string_view kBunrui = u"分tg類";
  if (const size_t pos = r.Find(kBunrui); pos != npos) {
    const std::u16string value = ValueBehind(r.Text(), pos + kBunrui.size(), 30);
    out.indexBunruiText = value;
    out.fetchedBunrui = bunrui.AnalyzeBunrui(value, kBunruiBasic);
    std::u16string label = bunrui.AnalyzeBunrui(value, kBunruiLabel);
    std::u16string kind = bunrui.AnalyzeBunrui(value, kBunruiKind);
    // Copied here, because kind is moved into the list below.
    bunrui.prefixedBunruiText = kind;
    AddNonEmpty(hitKey, out.fetchedBunrui);
    AddNonEmpty(hitKey, label);
    AddNonEmpty(hitKey, std::move(kind));
    out.indexBunruiLabelText = std::move(label);
    r.Erase(pos, kBunrui.size() + value.size() + 1);
  }

  // The JAN and the ISBN take a value only when a comma closes it within
  // the window.
  auto closedValue = [&r](size_t start) {
    const std::u16string_view window = Window(r.Text(), start, 30);
    const size_t comma = window.find(u',');
    return comma == npos ? std::u16string() : std::u16string(window.substr(0, comma));
  };
  constexpr std::u16string_view kJan = u"じゃtgん";
  if (const size_t pos = r.Find(kJan); pos != npos) {
    // The JAN is only removed from the text and gives no key.
    r.Erase(pos, kJan.size() + closedValue(pos + kJan.size()).size() + 1);
  }
  constexpr std::u16string_view kIsbn = u"あいtgえす";
  if (const size_t pos = r.Find(kIsbn); pos != npos) {
    std::u16string value = closedValue(pos + kIsbn.size());
    r.Erase(pos, kIsbn.size() + value.size() + 1);
    if (!value.empty()) {
      // The key is stored without hyphens: "978-4-00" becomes "978400".
      value.erase(std::remove(value.begin(), value.end(), u'-'), value.end());
      hitKey.Add(std::move(value));
    }
  }

  constexpr std::u16string_view kPub = u"版tg社";
  if (const size_t pos = r.Find(kPub); pos != npos) {
    const std::u16string value = ValueBehind(r.Text(), pos + kPub.size(), 50);
    // The key ends at the first full-width colon; without one, find gives npos and substr takes
    // the whole value.
    hitKey.Add(value.substr(0, value.find(u'：')));
    r.Erase(pos, kPub.size() + value.size());
  }

  constexpr std::u16string_view kPubReading = u"版社tgヨミ";
  if (const size_t pos = r.Find(kPubReading); pos != npos) {
    const std::u16string value = ValueBehind(r.Text(), pos + kPubReading.size(), 50);
    hitKey.Add(MakeNameKey(value, hitKey));
    r.Erase(pos, kPubReading.size() + value.size());
  }

  constexpr std::u16string_view kYear = u"版tg年";
  if (const size_t pos = r.Find(kYear); pos != npos) {
    const std::u16string_view window = Window(r.Text(), pos + kYear.size(), 20);
    // "2001.5," gives "2001" and leaves ".5," in the text. A comma ends the year only when the 20
    // units hold no full stop.
    size_t end = window.find(u'.');
    if (end == npos) end = window.find(u',');
    // Copied before the erase, which changes the text the window looks into.
    std::u16string key = end == npos ? std::u16string() : std::u16string(window.substr(0, end));
    r.Erase(pos, kYear.size() + key.size());
    hitKey.Add(std::move(key));
  }

  // The long phrase contains the short one. Removing the short one first would leave "クリックで" and
  // "を表示" in the text.
  if (r.Find(u"クリックで国立国会図書館サーチを表示") != npos) {
    r.EraseFirst(u"クリックで国立国会図書館サーチを表示", 18);
  } else {
    r.EraseFirst(u"国立国会図書館サーチ", 10);
  }
  for (const Boilerplate& b : kBoilerplate) r.EraseFirst(b.phrase, b.deleted);

  // Takes out tags that no step above consumed, the first of each letter. The text is lower case
  // by now, so upper-case tags are met here as well.
  for (char16_t letter = u'b'; letter <= u'z'; ++letter) {
    if (letter == u't') continue;
    const char16_t tag[] = {u'$', letter};
    r.EraseFirst(std::u16string_view(tag, 2), 2);
  }
  return r.Take();
}

}  // namespace kv
