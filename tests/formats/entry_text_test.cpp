// The text rules of the entry fields: splits at a separator with their
// fixed buffers, separator rewrites, subject terms and halved notes.
#include "formats/entry_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

TEST(SplitAtSeparator, FirstSeparatorOnlyAndTheBuffer) {
  // The separator itself lands in neither part, and a later one stays in the second part.
  auto split = SplitAtSeparator(u"夏の庭｜副題｜その後", kPartSeparator, 999);
  ASSERT_TRUE(split);
  EXPECT_EQ(split->before, u"夏の庭");
  EXPECT_EQ(split->after, u"副題｜その後");
  // No separator gives no result at all, which differs from a leading one with its empty first
  // part.
  EXPECT_FALSE(SplitAtSeparator(u"夏の庭", kPartSeparator, 999));
  auto leading = SplitAtSeparator(u"／ヨミ", kReadingSeparator, 499);
  ASSERT_TRUE(leading);
  EXPECT_EQ(leading->before, u"");
  EXPECT_EQ(leading->after, u"ヨミ");

  // 998 units fit the 999-unit buffer with its terminator; 999 do not.
  const std::u16string fits = std::u16string(997, u'a') + u"｜";
  // The limit counts the whole input with its separator: 997 letters and one separator make 998
  // units.
  EXPECT_TRUE(SplitAtSeparator(fits, kPartSeparator, 999));
  const std::u16string tooLong = std::u16string(998, u'a') + u"｜";
  EXPECT_FALSE(SplitAtSeparator(tooLong, kPartSeparator, 999));
  // The same rule with the smaller buffer: 498 units fit and 499 do not.
  EXPECT_TRUE(SplitAtSeparator(std::u16string(497, u'a') + u"／", kReadingSeparator, 499));
  EXPECT_FALSE(SplitAtSeparator(std::u16string(498, u'a') + u"／", kReadingSeparator, 499));
}

TEST(RewriteFirstSeparator, FirstKindInOrderThenItsFirstOccurrence) {
  struct Case {
    std::u16string in;
    // The order of the kinds outranks the position in the text: 231 15/3 has its slash rewritten
    // although the blank comes first.
    std::u16string_view kinds;
    char16_t to;
    std::u16string out;
  } cases[] = {
      {u"2013/12", kPubYearSeparators, u'.', u"2013.12"},
      {u"2013 12", kPubYearSeparators, u'.', u"2013.12"},
      {u"2013*12", kPubYearSeparators, u'.', u"2013.12"},
      {u"231/15", kPageSeparators, u'+', u"231+15"},
      {u"231 15/3", kPageSeparators, u'+', u"231 15+3"},
      {u"1/2/3", kPageSeparators, u'+', u"1+2/3"},
      {u"20*25", kSizeSeparators, u'X', u"20X25"},
      {u"20 25*3", kSizeSeparators, u'X', u"20 25X3"},
      {u"", kSizeSeparators, u'X', u""},
      {u"2013", kPubYearSeparators, u'.', u"2013"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RewriteFirstSeparator(c.in, c.kinds, c.to), c.out);
  }
}

// Two hyphens in a row leave no empty term between them, and blanks and slashes of either width
// split like the dashes.
TEST(SubjectHeadingTerms, SeparatorsAndBlanks) {
  EXPECT_EQ(SubjectHeadingTerms(u"日本--歴史／江戸時代－文化"),
            (std::vector<std::u16string>{u"日本", u"歴史", u"江戸時代", u"文化"}));
  EXPECT_EQ(SubjectHeadingTerms(u"歴史--日本／江戸時代"),
            (std::vector<std::u16string>{u"歴史", u"日本", u"江戸時代"}));
  EXPECT_EQ(SubjectHeadingTerms(u"日本 歴史"), (std::vector<std::u16string>{u"日本", u"歴史"}));
  EXPECT_EQ(SubjectHeadingTerms(u"a/b/c"), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_TRUE(SubjectHeadingTerms(u"").empty());
}

// Half is rounded down, five units keeping two. The ellipsis counts when halving again: abcdefgh
// becomes abcd…, five units, and then ab….
TEST(HalveText, FirstHalfAndAnEllipsis) {
  EXPECT_EQ(HalveText(u"あいうえお"), u"あい…");
  EXPECT_EQ(HalveText(HalveText(u"abcdefgh")), u"ab…");
  EXPECT_EQ(HalveText(u""), u"…");
  // A cut inside a surrogate pair keeps one unit less.
  EXPECT_EQ(HalveText(u"a\U00020BB7b"), u"a…");
}

}  // namespace
}  // namespace kv
