// Readings: the half-width to full-width conversion of the reading
// fields, the folding of input-method kana, and the tracker that rebuilds
// the reading of each conversion from recorded preedit sequences.
#include "formats/kana_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

TEST(ToFullWidthKatakana, LettersMarksAndWhatIsOutsideTheTable) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"ｶﾞｯｺｳ", u"ガッコウ"},
      {u"ﾊﾟﾝ", u"パン"},
      {u"ｶﾟ", u"ガ"},        // the semi-voiced table holds the voiced form here
      {u"ﾅﾞ", u"ナ"},        // no voiced form: the mark is dropped
      {u"ｳﾞ", u"ヴ"},
      {u"ﾎﾞｰﾙ", u"ボール"},
      {u"ｬﾞｰﾟ", u"ャー"},    // a mark after a small letter or ｰ: plain form, mark dropped
      {u"1ｱ", u"\u3000ア"},  // a digit
      {u"アｱ", u"\u3000ア"},  // a full-width letter
      {u"ﾞｱ", u"\u3000ア"},   // a lone mark
      {u"ﾔﾏ*ﾀﾞ", u"ヤマ"},   // an ASCII asterisk ends it
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToFullWidthKatakana(c.in), c.out);
  }
}

TEST(ToFullWidthKatakana, NoCapOnTheLength) {
  const std::u16string in(400, u'ｱ');
  EXPECT_EQ(ToFullWidthKatakana(in), std::u16string(400, u'ア'));
}

TEST(FoldToHalfWidthKatakana, HiraganaKatakanaAndTheLettersWithoutHalfWidth) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"やまだ", u"ﾔﾏﾀﾞ"},
      {u"がっこう", u"ｶﾞｯｺｳ"},
      {u"パン", u"ﾊﾟﾝ"},
      {u"ゔぁいおりん", u"ｳﾞｧｲｵﾘﾝ"},
      {u"ボール", u"ﾎﾞｰﾙ"},
      {u"ゎゐゑヵヶ", u"ﾜｲｴｶｹ"},
      {u"ヷヺ", u"ﾜﾞｦﾞ"},
      {u"ﾀﾛｳ", u"ﾀﾛｳ"},        // half-width stays
      {u"山田A", u"山田A"},    // anything else passes through
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FoldToHalfWidthKatakana(c.in), c.out);
  }
  // Folded and converted back, a reading comes out in full-width katakana.
  EXPECT_EQ(ToFullWidthKatakana(FoldToHalfWidthKatakana(u"なつのにわ")), u"ナツノニワ");
}

// One event: the preedit shown and the text committed.
struct ImEvent {
  std::u16string preedit, commit;
};

std::vector<std::u16string> Readings(const std::vector<ImEvent>& events) {
  PreeditReadingTracker tracker;
  std::vector<std::u16string> out;
  for (const ImEvent& e : events) {
    if (auto r = tracker.Feed(e.preedit, e.commit)) out.push_back(*r);
  }
  return out;
}

TEST(PreeditReadingTracker, RecordedSequences) {
  struct Case {
    const char* what;
    std::vector<ImEvent> events;
    std::vector<std::u16string> readings;
  } cases[] = {
      {"converted",
       {{u"や", u""}, {u"やま", u""}, {u"やまだ", u""}, {u"山田", u""}, {u"", u"山田"}},
       {u"ﾔﾏﾀﾞ"}},
      {"committed unconverted", {{u"がっこう", u""}, {u"", u"がっこう"}}, {u"ｶﾞｯｺｳ"}},
      {"segments converted in turn",
       {{u"やまだたろう", u""}, {u"山田たろう", u""}, {u"山田太郎", u""}, {u"", u"山田太郎"}},
       {u"ﾔﾏﾀﾞﾀﾛｳ"}},
      {"partial commit",
       {{u"やまだたろう", u""}, {u"山田太郎", u""}, {u"たろう", u"山田"}, {u"", u"太郎"}},
       {u"ﾔﾏﾀﾞ", u"ﾀﾛｳ"}},
      {"cancelled", {{u"やま", u""}, {u"", u""}}, {}},
      {"direct input", {{u"", u"A"}}, {u""}},
      {"romaji still in the preedit",
       {{u"n", u""}, {u"な", u""}, {u"なt", u""}, {u"なつ", u""}, {u"夏", u""}, {u"", u"夏"}},
       {u"ﾅﾂ"}},
      // Recorded from the real input method (Mozc through IBus): natsunoniwa,
      // Space, Return.
      {"natsunoniwa",
       {{u"n", u""}, {u"な", u""}, {u"なt", u""}, {u"なts", u""}, {u"なつ", u""},
        {u"なつn", u""}, {u"なつの", u""}, {u"なつのn", u""}, {u"なつのに", u""},
        {u"なつのにw", u""}, {u"なつのにわ", u""}, {u"夏の庭", u""}, {u"", u"夏の庭"}},
       {u"ﾅﾂﾉﾆﾜ"}},
      {"two conversions",
       {{u"なつ", u""}, {u"", u"夏"}, {u"にわ", u""}, {u"庭", u""}, {u"", u"庭"}},
       {u"ﾅﾂ", u"ﾆﾜ"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Readings(c.events), c.readings) << c.what;
  }
}

TEST(PreeditReadingTracker, AnOpenCompositionEndsWithTheFocus) {
  PreeditReadingTracker tracker;
  EXPECT_FALSE(tracker.EndOpen());
  tracker.Feed(u"やまだ", u"");
  EXPECT_TRUE(tracker.Open());
  EXPECT_EQ(tracker.EndOpen(), std::optional<std::u16string>(u"ﾔﾏﾀﾞ"));
  EXPECT_FALSE(tracker.Open());
  EXPECT_FALSE(tracker.EndOpen());
}

}  // namespace
}  // namespace kv
