// The index keys a record text gives by rule, and the remainder it leaves.
#include "formats/index_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/bunrui_analyzer.h"
#include "platform/text.h"
#include "platform/worklist.h"

namespace kv {
namespace {

using Words = std::vector<std::u16string>;

// The keys as a multiset (in code-unit order), so that a case states what is
// added without restating the collation.
Words Keys(const WorkList& list) {
  // A local copy is sorted, so the list keeps its own order. Duplicates survive the sort, and a
  // word added twice is counted twice when the cases compare.
  Words keys = list.Items();
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Puts expected words in the order Keys() gives, so a case may list them in any order. The vectors
// are then compared element by element, and a missing duplicate fails the case.
Words Sorted(Words words) {
  std::sort(words.begin(), words.end());
  return words;
}

// Everything one BuildIndexKeys call hands back: its return value, the keys it put in the list,
// and the two objects it fills through references.
struct Built {
  std::u16string remainder;
  Words keys;
  IndexKeyOutputs out;
  BunruiAnalyzer bunrui;
};

// Each call starts with a fresh list, analyzer and output struct, so no case can see keys or
// titles left by an earlier one.
Built Build(std::u16string_view record) {
  Built b;
  WorkList hitKey(true);
  b.remainder = BuildIndexKeys(record, hitKey, b.bunrui, b.out);
  b.keys = Keys(hitKey);
  return b;
}

// Classes are digit characters, not numbers, which lets ClassString line them up one per unit. The
// block decides, not the use: ー and ・ lie in the katakana block and give 6, while 々 lies outside
// the kanji block and gives 8, as do full-width Latin letters.
TEST(CharClassOf, ClassesByBlock) {
  struct Case {
    char16_t unit;
    char16_t cls;
  };
  const Case cases[] = {
      {u'0', u'1'},    {u'9', u'1'},    {u'０', u'2'},    {u'９', u'2'},   {u'A', u'3'},
      {u'z', u'3'},    {u'ぁ', u'5'},   {u'ゞ', u'5'},    {u'ア', u'6'},   {u'ー', u'6'},
      {u'・', u'6'},   {u'一', u'7'},   {u'龠', u'7'},    {u'々', u'8'},   {u'Ａ', u'8'},
      {u' ', u'8'},    {u'\u3000', u'8'}, {u',', u'8'},   {u'$', u'8'},    {u'_', u'8'},
  };
  for (const Case& c : cases) {
    // The cast prints the failing unit as its code number.
    EXPECT_EQ(CharClassOf(c.unit), c.cls) << static_cast<int>(c.unit);
  }
  // 図書 gives 77, 2010 gives 1111, 年 gives 7 and ab gives 33; the two literals join into one
  // string.
  EXPECT_EQ(ClassString(u"図書2010年ab"), u"7711117" u"33");
}

// Three results: -1 for an empty word or one or two Latin letters, 1 for three or more letters,
// and 0 as soon as some unit is not a Latin letter, whatever the length.
TEST(ClassifyWord, ByLettersOnly) {
  EXPECT_EQ(ClassifyWord(u""), -1);
  EXPECT_EQ(ClassifyWord(u"a"), -1);
  EXPECT_EQ(ClassifyWord(u"ab"), -1);
  EXPECT_EQ(ClassifyWord(u"abc"), 1);
  EXPECT_EQ(ClassifyWord(u"ABCD"), 1);
  EXPECT_EQ(ClassifyWord(u"ab1"), 0);
  EXPECT_EQ(ClassifyWord(u"あ"), 0);
  EXPECT_EQ(ClassifyWord(u"$$"), 0);
}

// The record of a title and an author with a role phrase.
TEST(BuildIndexKeys, TitleAndAuthorWithRolePhrase) {
  // A field is a comma, "$", a tag letter and a value up to the next comma; ",$$" ends the record.
  // The title stays in the remainder without its tag, while the author field goes entirely. The
  // role phrase ／文 is dropped before the name gives its two parts and their join.
  const Built b = Build(u",$v000001,$T1ぐりとぐら,$A1なかがわ\u3000りえこ／文,$$");
  EXPECT_EQ(b.keys, Sorted({u"ぐりとぐら", u"なかがわ", u"りえこ", u"なかがわりえこ"}));
  EXPECT_EQ(b.remainder, u",ぐりとぐら,$$");
  // Must be an ASSERT: the next line dereferences the optional, which is undefined when it is
  // empty.
  ASSERT_TRUE(b.out.fetchedTitle.has_value());
  EXPECT_EQ(*b.out.fetchedTitle, u"ぐりとぐら");
  EXPECT_FALSE(b.out.indexBunruiLabelText.has_value());
}

// The title in the first two records would give a key by itself, so the empty results show that
// the whole record is skipped, not just one field.
TEST(BuildIndexKeys, NoAccessionFieldOrUnenteredRecordGivesNothing) {
  for (std::u16string_view record :
       {std::u16string_view(u",$T1ぐりとぐら,$$"),
        std::u16string_view(u",$v000001,$T1ぐりとぐら,$n未入力資料,$$"), std::u16string_view()}) {
    const Built b = Build(record);
    EXPECT_EQ(b.remainder, u"") << ToUtf8(record);
    EXPECT_TRUE(b.keys.empty()) << ToUtf8(record);
  }
}

// One row per rule: the record, its keys, its remainder.
struct RuleCase {
  const char* name;
  std::u16string_view record;
  // Order is free but repeats count. {u""} means that one empty key is added; {} means that none
  // is.
  Words keys;
  // Compared exactly, commas included: some rules take a field's closing comma and others leave
  // it, hence both ",$$" and ",,$$".
  std::u16string_view remainder;
};

TEST(BuildIndexKeys, RulesByField) {
  // Records carry $v because without it nothing is built. Keys and remainder come out lower-cased.
  // For "$p2010.4" the key is the text before the point, and ".4" stays behind. For "$nothers" the
  // tag goes and then "the" is cut out of "others", leaving "ors". The over-long $z field loses
  // only what its window covers, so its last digits, 0123, remain.
  const RuleCase cases[] = {
      {"year with a point", u",$v000001,$p2010.4,$$", {u"2010"}, u",.4,$$"},
      {"year closed by a comma", u",$v000001,$p2010,$$", {u"2010"}, u",,$$"},
      // Neither "." nor "," in the window: an empty key, still added.
      {"year without an end", u",$v000001,$p2010", {u""}, u",2010"},
      {"isbn with hyphens, x lower-cased", u",$v000001,$i4-8340-0082-X,$$", {u"483400082x"},
       u",$$"},
      // No comma within the window: no value, and only the marker and one
      // more unit go.
      {"isbn without a closing comma", u",$v000001,$i4-8340-0082-X", {}, u",-8340-0082-x"},
      {"jan gives no key", u",$v000001,$j4901234567894,$$", {}, u",$$"},
      {"publisher up to its colon", u",$v000001,$P福音館書店：東京,$$", {u"福音館書店"}, u",,$$"},
      {"empty publisher", u",$v000001,$P,$$", {u""}, u",,$$"},
      {"publisher reading", u",$v000001,$Vふくいんかん\u3000しょてん,$$",
       {u"ふくいんかん", u"しょてん", u"ふくいんかんしょてん"}, u",,$$"},
      {"classification keywords closed by ∥",
       u",$v000001,$x分類キーワード：昆虫／植物∥その他,$$", {u"昆虫", u"植物"}, u",$$"},
      {"classification keywords not closed", u",$v000001,$x分類キーワード：昆虫／植物,$$", {},
       u",$$"},
      // The word, then the key of the first two words.
      {"source-language title", u",$v000001,$JGuri\u3000and\u3000Gura,$$",
       {u"guriandgura", u"guriandgura"}, u",$$"},
      {"author and reading", u",$v000001,$A1宮沢\u3000賢治,$a1みやざわ\u3000けんじ,$$",
       {u"宮沢", u"賢治", u"宮沢賢治", u"みやざわ", u"けんじ", u"みやざわけんじ"}, u",$$"},
      // 作画 is tried before 作, 作・絵 before both.
      {"role word 作画", u",$v000001,$A1山田\u3000作画,$$", {u"山田", u"山田"}, u",$$"},
      {"role word 作・絵", u",$v000001,$A1山田\u3000作・絵,$$", {u"山田", u"山田"}, u",$$"},
      {"series reading, added even when empty", u",$v000001,$s--,$$", {u""}, u",--,$$"},
      {"series with a volume number", u",$v000001,$Sぐりとぐらの絵本：1,$$",
       {u"ぐりとぐらの絵本", u"ぐりとぐらの絵本"}, u",ぐりとぐらの絵本：1,$$"},
      {"iteration mark carried as 云", u",$v000001,$T1佐々木,$$", {u"佐云木"}, u",佐云木,$$"},
      {"fields cut out with their comma", u",$v000001,$D注記,$Q123,$C1200,$T1ぐりとぐら,$$",
       {u"ぐりとぐら"}, u",ぐりとぐら,$$"},
      {"a field longer than its window", u",$v000001,$z12345678901234567890123456789012345678901234567890123,$$",
       {}, u",0123,$$"},
      {"English words inside longer ones", u",$v000001,$nothers,$$", {}, u",ors,$$"},
      {"leftover tags", u",$v000001,$hABC,$mDEF,$t3XYZ,$$", {}, u",abc,def,$t3xyz,$$"},
      {"boilerplate", u",$v000001,$n年表あり注記頁付なし..xyz,$$", {}, u",xyz,$$"},
      {"search-site notice", u",$v000001,$nクリックで国立国会図書館サーチを表示,$$", {},
       u",,$$"},
      {"source-title label", u",$v000001,$n原書名:Gura,$$", {}, u",gura,$$"},
  };
  for (const RuleCase& c : cases) {
    const Built b = Build(c.record);
    EXPECT_EQ(b.keys, Sorted(c.keys)) << c.name;
    EXPECT_EQ(b.remainder, c.remainder) << c.name;
  }
}

// "E" becomes 726.6, the same with "b" for the point, and the analyzer's prefixed text. 913.6 has
// no prefixed text and so gives two keys. For 9x1 the same key f2 is added three times.
TEST(BuildIndexKeys, ClassificationGivesItsThreeForms) {
  const Built e = Build(u",$v000001,$bE,$$");
  EXPECT_EQ(e.keys, Sorted({u"726.6", u"726b6", u"絵本分類"}));
  EXPECT_EQ(e.remainder, u",$$");
  EXPECT_EQ(e.out.indexBunruiText, u"e");
  EXPECT_EQ(e.out.fetchedBunrui, u"726.6");
  EXPECT_EQ(e.out.indexBunruiLabelText.value_or(u"-"), u"726b6");
  EXPECT_EQ(e.bunrui.prefixedBunruiText, u"絵本分類");

  const Built rejected = Build(u",$v000001,$b9x1,$$");
  EXPECT_EQ(rejected.keys, Sorted({u"f2", u"f2", u"f2"}));

  const Built plain = Build(u",$v000001,$b913.6,$$");
  EXPECT_EQ(plain.keys, Sorted({u"913.6", u"913b6"}));
  EXPECT_EQ(plain.bunrui.prefixedBunruiText, u"");
}

// The first "　:　" loses only its space, so its colon becomes a part break
// of the title.
TEST(BuildIndexKeys, SpacedColonInATitle) {
  // The part break is stronger than a space: the two halves are keyed separately and no joined key
  // appears, unlike the space-separated title in the next test. The first half keeps its point,
  // and the second loses its leading space in the key but not in fetchedTitle.
  const Built b = Build(u",$v000001,$T1ぐりとぐら\u3000:\u3000かいすいよく,$$");
  EXPECT_EQ(b.keys, Sorted({u"ぐりとぐら.", u"かいすいよく"}));
  EXPECT_EQ(b.out.fetchedTitle.value_or(u"-"), u"ぐりとぐら.,.,\u3000かいすいよく");
}

TEST(AddTitleKeys, WordsAndTheirJoin) {
  WorkList hitKey(true);
  EXPECT_EQ(AddTitleKeys(u"ぐりとぐら\u3000かいすいよ", hitKey), u"ぐりとぐら\u3000かいすいよ");
  EXPECT_EQ(Keys(hitKey), Sorted({u"ぐりとぐら", u"かいすいよ", u"ぐりとぐらかいすいよ"}));

  WorkList shortWords(true);
  // Only the joined form is added; はな and みず get no keys of their own.
  AddTitleKeys(u"はな・みず", shortWords);
  EXPECT_EQ(Keys(shortWords), Words{u"はなみず"});

  WorkList none(true);
  EXPECT_EQ(AddTitleKeys(u"", none), u"");
  // Text made only of separators behaves like empty text: nothing returned, nothing added.
  EXPECT_EQ(AddTitleKeys(u"(:", none), u"");
  EXPECT_EQ(none.Count(), 0);
}

TEST(MakeWordKey, WordsByClass) {
  struct Case {
    std::u16string_view text;
    // The returned key is separate from the added words: にほんab is returned but not put in the
    // list.
    std::u16string_view key;
    Words added;
  };
  // In the first row ab and cd are too short, so the key is empty, and hij, the fourth word, is
  // not added. In the second row ab is kept, because the text is not Latin only.
  const Case cases[] = {
      // Latin only: words under three letters go.
      {u"ab-cd-efg-hij", u"", {u"efg"}},
      {u"にほん-ab", u"にほんab", {u"にほん", u"ab"}},
      // A leading separator gives an empty first word.
      {u"(abc)def", u"abc", {u"abc", u"def"}},
      {u"ぐり\u3000と・ぐら", u"ぐりとぐら", {u"ぐりとぐら"}},
  };
  for (const Case& c : cases) {
    WorkList hitKey(true);
    EXPECT_EQ(MakeWordKey(c.text, hitKey), c.key) << ToUtf8(c.text);
    EXPECT_EQ(Keys(hitKey), Sorted(c.added)) << ToUtf8(c.text);
  }
}

// Parts are joined only with neighbours of the same script. 宮沢 and 賢治 join, but smith and 太郎 give
// an empty key. With two Latin and two Japanese parts, the Japanese join is returned and the Latin
// one is added to the list. A Latin part between two Japanese ones blocks any join.
TEST(MakeNameKey, JoinByPartsAndClasses) {
  struct Case {
    std::u16string_view text;
    std::u16string_view key;
    Words added;
  };
  const Case cases[] = {
      {u"", u"", {}},
      {u"山田", u"山田", {u"山田"}},
      {u"山田\u3000", u"山田", {u"山田"}},
      {u"宮沢\u3000賢治", u"宮沢賢治", {u"宮沢", u"賢治"}},
      {u"山田2\u3000太郎", u"山田太郎", {u"山田", u"太郎"}},
      // An initial is dropped.
      {u"j\u3000smith", u"smith", {u"smith"}},
      {u"smith\u3000太郎", u"", {u"smith", u"太郎"}},
      {u"太郎\u3000smith", u"", {u"太郎", u"smith"}},
      {u"abc\u3000def\u3000ghi", u"abcdefghi", {u"abc", u"def", u"ghi"}},
      {u"abc\u3000def\u3000山田", u"abcdef", {u"abc", u"def", u"山田"}},
      {u"山田\u3000太郎\u3000abc", u"山田太郎", {u"山田", u"太郎", u"abc"}},
      {u"山田\u3000abc\u3000太郎", u"", {u"山田", u"abc", u"太郎"}},
      {u"john\u3000ronald\u3000reuel\u3000tolkien", u"johnronaldreueltolkien",
       {u"john", u"ronald", u"reuel", u"tolkien"}},
      {u"abc\u3000def\u3000ghi\u3000山田", u"abcdefghi", {u"abc", u"def", u"ghi", u"山田"}},
      {u"abc\u3000def\u3000山田\u3000太郎", u"山田太郎",
       {u"abc", u"def", u"山田", u"太郎", u"abcdef"}},
      {u"上\u3000中\u3000下\u3000外", u"下外", {u"上", u"中", u"下", u"外", u"上中"}},
      {u"abc\u3000山田\u3000太郎\u3000def", u"山田太郎", {u"abc", u"山田", u"太郎", u"def"}},
      {u"山田\u3000abc\u3000def\u3000ghi", u"", {u"山田", u"abc", u"def", u"ghi"}},
      // Five parts: no key, the first four still added.
      {u"aaa\u3000bbb\u3000ccc\u3000ddd\u3000eee", u"", {u"aaa", u"bbb", u"ccc", u"ddd"}},
  };
  for (const Case& c : cases) {
    WorkList hitKey(true);
    EXPECT_EQ(MakeNameKey(c.text, hitKey), c.key) << ToUtf8(c.text);
    EXPECT_EQ(Keys(hitKey), Sorted(c.added)) << ToUtf8(c.text);
  }
}

TEST(MakeSeriesKey, AllPartsJoined) {
  WorkList hitKey(true);
  // The join takes in every part, but ab, too short by ClassifyWord, gets no key of its own.
  EXPECT_EQ(MakeSeriesKey(u"こどものとも\u3000ab\u3000傑作集", hitKey), u"こどものともab傑作集");
  EXPECT_EQ(Keys(hitKey), Sorted({u"こどものとも", u"傑作集"}));
  WorkList none(true);
  EXPECT_EQ(MakeSeriesKey(u"123", none), u"");
  EXPECT_EQ(none.Count(), 0);
}

TEST(AddAuthorKeys, NameUpToTheCommaSplitAtItsSeparators) {
  WorkList hitKey(true);
  // The result is the index of the comma that ends the name: 13 units precede it. Both ； and the
  // three-unit ".;." separate names. 川上 and 鈴木 appear twice, once as a part and once as the whole
  // name; 山田太郎 differs from its parts and appears once.
  EXPECT_EQ(AddAuthorKeys(u"山田\u3000太郎；川上.;.鈴木,$$", hitKey), 13);
  EXPECT_EQ(Keys(hitKey), Sorted({u"山田", u"太郎", u"山田太郎", u"川上", u"川上", u"鈴木",
                                  u"鈴木"}));
}

TEST(AddBunruiKeywordKeys, SplitAtFullWidthSlash) {
  WorkList hitKey(true);
  // The empty piece between the two slashes adds no key, unlike an empty publisher.
  AddBunruiKeywordKeys(u"昆虫／／植物", hitKey);
  EXPECT_EQ(Keys(hitKey), Sorted({u"昆虫", u"植物"}));
}

TEST(IndexTextHelpers, ReplaceEveryAndCollapseCommas) {
  EXPECT_EQ(ReplaceEvery(u"a.:.b.:.", u".:.", u","), u"a,b,");
  // Replaced text is not scanned again: the first "aa" becomes "a", the last "a" is copied, and
  // the result is "aa" rather than "a".
  EXPECT_EQ(ReplaceEvery(u"aaa", u"aa", u"a"), u"aa");
  // An empty search string matches nothing and leaves the text as it was.
  EXPECT_EQ(ReplaceEvery(u"abc", u"", u"x"), u"abc");
  EXPECT_EQ(CollapseCommas(u",,a,,,b,"), u",a,b,");
}

}  // namespace
}  // namespace kv
