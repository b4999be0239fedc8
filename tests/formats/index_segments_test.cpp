// The segmentation of the remainder and the final index words.
#include "formats/index_segments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "formats/bunrui_analyzer.h"
#include "formats/index_keys.h"
#include "platform/text.h"
#include "platform/worklist.h"

namespace kv {
namespace {

using Words = std::vector<std::u16string>;

Words Sorted(Words words) {
  std::sort(words.begin(), words.end());
  return words;
}

// The whole segmentation of REMAINDER with the rule keys HIT_KEYS: the final
// words in list order.
Words FinalWords(std::u16string_view remainder, const Words& hitKeys = {},
                 const Words& deleteWords = {}) {
  WorkList hitKey(true);
  for (const auto& key : hitKeys) hitKey.Add(key);
  WorkList hitKey2(true);
  WorkList kari(false);
  WorkList kari2(true);
  SegmentText segment = PrepareSegmentText(remainder);
  InsertClassBoundaries(segment);
  CollectSegmentWords(segment, hitKey2);
  FilterSegmentWords(hitKey2, kari);
  FinalizeIndexWords(hitKey2, kari2, hitKey, deleteWords);
  return hitKey2.Items();
}

Words Candidates(std::u16string_view remainder) {
  WorkList hitKey2(true);
  SegmentText segment = PrepareSegmentText(remainder);
  InsertClassBoundaries(segment);
  CollectSegmentWords(segment, hitKey2);
  return Sorted(hitKey2.Items());
}

TEST(PrepareSegmentText, SeparatorsAndWidths) {
  const SegmentText s = PrepareSegmentText(u"ＡＢ\u3000(x)!&a b，c・d。e\"f\u201Cg\u2033h");
  EXPECT_EQ(s.segmentText, u"AB_（x）！＆a/b./c/d/efgh");
  EXPECT_EQ(s.segmentClassText, ClassString(s.segmentText));
}

TEST(InsertClassBoundaries, PairsOfTheTable) {
  struct Case {
    std::u16string_view text;
    std::u16string_view cut;
  };
  const Case cases[] = {
      {u"カ1", u"カ/1"},   {u"カa", u"カ/a"},   {u"カ漢", u"カ/漢"}, {u"カあ", u"カあ"},
      {u"漢1", u"漢/1"},   {u"漢a", u"漢/a"},   {u"漢カ", u"漢/カ"}, {u"漢あ", u"漢あ"},
      {u"あ1", u"あ/1"},   {u"あa", u"あ/a"},   {u"あカ", u"あ/カ"}, {u"あ漢", u"あ/漢"},
      {u"a1", u"a/1"},     {u"aあ", u"a/あ"},   {u"aカ", u"a/カ"},   {u"a漢", u"a/漢"},
      {u"1a", u"1/a"},     {u"1あ", u"1あ"},    {u"1カ", u"1カ"},    {u"1漢", u"1漢"},
      {u"漢$", u"漢/$"},   {u"$漢", u"$/漢"},   {u"$%", u"$％"},     {u"aa", u"aa"},
  };
  for (const Case& c : cases) {
    SegmentText s = PrepareSegmentText(c.text);
    InsertClassBoundaries(s);
    EXPECT_EQ(s.segmentText, c.cut) << ToUtf8(c.text);
    ASSERT_EQ(s.segmentClassText.size(), s.segmentText.size());
    for (size_t i = 0; i < s.segmentText.size(); ++i) {
      if (s.segmentText[i] == u'/') {
        EXPECT_EQ(s.segmentClassText[i], u'0');
      }
    }
  }
}

TEST(CollectSegmentWords, FieldsOfOneOrTwoLettersDropped) {
  EXPECT_EQ(Candidates(u",ぐりとぐら,$$"), Sorted({u"ぐりとぐら", u"$$"}));
  EXPECT_EQ(Candidates(u"ab abc 12"), Sorted({u"abc", u"12"}));
}

TEST(StripLeadingDigits, OneOrTwoDigits) {
  EXPECT_EQ(StripLeadingDigits(u"1ab", u"133"), u"ab");
  EXPECT_EQ(StripLeadingDigits(u"12ab", u"1133"), u"ab");
  EXPECT_EQ(StripLeadingDigits(u"123a", u"1113"), u"123a");
  EXPECT_EQ(StripLeadingDigits(u"a12", u"311"), u"a12");
}

// One row per filter rule: the remainder and its final words (as a set).
TEST(FilterSegmentWords, RulesByClassPattern) {
  struct Case {
    const char* name;
    std::u16string_view remainder;
    Words words;
  };
  const Case cases[] = {
      {"hiragana between ideographs", u"東京都の図書館", {u"東京都の", u"図書館"}},
      {"two 75 words padded", u"本を読む", {u"本を＊", u"読む＊"}},
      {"katakana followed by digits", u"カタカナ12", {u"カタカナ"}},
      {"ten hiragana", u"あいうえおかきくけこ", {u"あいうえおかきく"}},
      {"nine katakana", u"アイウエオカキクケ", {u"アイウエオカキク"}},
      {"one digit before ideographs", u"1図書", {u"図書＊"}},
      {"a year", u"2010年", {u"2010年"}},
      {"single ideograph", u"本", {u"本＊＊"}},
      {"single kana", u"あ", {}},
      {"single letter", u"a", {}},
      {"digits only", u"12", {}},
      {"775 keeps the ideographs too, padded", u"東京の", {u"東京＊", u"東京の"}},
      {"75 keeps the ideograph too", u"本をよむ", {u"本＊＊", u"本をよむ"}},
      {"leading を deleted", u"をりがみ", {u"りがみ"}},
      {"inner を kept", u"かをり", {u"かをり"}},
      {"leading 章 deleted", u"章立て", {u"章立＊", u"立て＊"}},
      {"iteration mark restored", u"佐云木", {u"佐々木"}},
      {"signs only", u"$$", {}},
      {"empty", u"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sorted(FinalWords(c.remainder)), Sorted(c.words)) << c.name;
  }
}

TEST(FinalizeIndexWords, PrefixOfANeighbourGoes) {
  EXPECT_EQ(FinalWords(u"図書館\u3000図書館員"), Words{u"図書館員"});
}

TEST(FinalizeIndexWords, EightUnitWordsSharingSevenBecomeOne) {
  EXPECT_EQ(FinalWords(u"あいうえおかきく\u3000あいうえおかきけ"), Words{u"あいうえおかき"});
}

TEST(FinalizeIndexWords, StopWordsDeleteShortExtensions) {
  EXPECT_EQ(Sorted(FinalWords(u"図書\u3000図書館\u3000図書館員\u3000図書館員達", {}, {u"図書"})),
            Words{u"図書館員達"});
  // An empty stop word never matches.
  EXPECT_EQ(FinalWords(u"図書", {}, {u""}), Words{u"図書＊"});
  EXPECT_EQ(FinalWords(u"図書館", {}, {u"図書館員", u"本"}), Words{u"図書館"});
}

TEST(FinalizeIndexWords, RuleKeysAddedCutToTwenty) {
  const std::u16string longKey(25, u'あ');
  EXPECT_EQ(FinalWords(u"", {longKey}), Words{std::u16string(20, u'あ')});
  EXPECT_TRUE(FinalWords(u"", {u""}).empty());
  EXPECT_EQ(FinalWords(u"", {u"ab"}), Words{u"ab＊"});
}

// Title ぐりとぐら, author なかがわ　りえこ／文, no holdings values: the
// title twice and the prefix なかがわ go.
TEST(FinalizeIndexWords, RecordOfTitleAndAuthor) {
  WorkList hitKey(true);
  BunruiAnalyzer bunrui;
  IndexKeyOutputs out;
  const std::u16string remainder = BuildIndexKeys(
      u",$v000001,$T1ぐりとぐら,$A1なかがわ\u3000りえこ／文,$$", hitKey, bunrui, out);
  EXPECT_EQ(Sorted(FinalWords(remainder, hitKey.Items())),
            Sorted({u"ぐりとぐら", u"なかがわりえこ", u"りえこ"}));
}

// The order of the sorted lists decides the neighbours: these pin the ICU
// "ja" order they rely on, so that a change of the collation data shows.
TEST(FinalizeIndexWords, NeighboursFollowTheJapaneseOrder) {
  // Hiragana and katakana of one sound stand side by side, before the
  // extensions (the ten hiragana are cut to eight).
  EXPECT_EQ(FinalWords(u"ぐりとぐら\u3000グリトグラ\u3000ぐりとぐらのえんそく"),
            (Words{u"グリトグラ", u"ぐりとぐらのえん"}));
  // Kanji follow the JIS order, not the code order.
  EXPECT_EQ(FinalWords(u"本\u3000絵\u3000亜"), (Words{u"亜＊＊", u"絵＊＊", u"本＊＊"}));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Record texts made of the pieces the rules look for, in random order: the
// rules never fail on them, and the final words are in list order, none of
// them empty.
TEST(IndexWords, RandomRecordsKeepTheListOrder) {
  const std::u16string_view pieces[] = {
      u",$v000001", u",$T1", u",$t1", u",$A1", u",$a2", u",$S", u",$s", u",$J", u",$b",
      u",$i", u",$j", u",$P", u",$V", u",$p", u",$x分類キーワード：", u"∥", u"／", u"\u3000",
      u"\u3000:\u3000", u"；", u".:.", u"さく・え", u"　え", u"監修", u"々", u"図書館",
      u"ぐりとぐら", u"カタカナ", u"abc", u"A", u"12", u"2010.4", u",", u"$", u"$$", u"\"",
      u"，", u"・", u"ｶﾞ", u"\U0001F600", u"\xD800", u"未入", u"原書名:", u"the", u"を", u"章",
  };
  std::mt19937 random(3);
  for (int round = 0; round < 2000; ++round) {
    std::u16string record;
    const int n = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < n; ++i) record += pieces[random() % std::size(pieces)];
    WorkList hitKey(true);
    BunruiAnalyzer bunrui;
    IndexKeyOutputs out;
    const std::u16string remainder = BuildIndexKeys(record, hitKey, bunrui, out);
    const Words words = FinalWords(remainder, hitKey.Items(), {u"図書", u""});
    for (size_t i = 0; i < words.size(); ++i) {
      EXPECT_FALSE(words[i].empty()) << ToUtf8(record);
      if (i > 0) {
        EXPECT_LE(CompareListText(words[i - 1], words[i]), 0) << ToUtf8(record);
      }
    }
  }
}

}  // namespace
}  // namespace kv
