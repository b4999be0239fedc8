/*
 * Checks the text helpers by value: reading integers, splitting and joining comma lines, cutting
 * and lowering UTF-16, converting UTF-8 and splitting lines. Most tests walk a table of input and
 * expected result, and a failed row prints its input or sizes, so one run shows every bad row. Two
 * tests add random lines from fixed seeds, which repeat the same sequence on each run. Splitting
 * and joining are also tested against each other, so a change to the quoting rules of one must be
 * matched in the other. The tests share no state and may run in any order.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kv {
namespace {

using Fields = std::vector<std::u16string>;

// Leading codes 1 to 32 are skipped, then one sign may follow, and the digits must come straight
// after it: "- 1" gives 0 because a blank stands between. Reading stops at the first other
// character, so " +12abc" gives 12. Having no digits is no error but 0, and a value beyond 64 bits
// stops at the nearer limit instead of wrapping.
TEST(TextLeadingInt, Cases) {
  struct Case {
    std::u16string text;
    int64_t expected;
  };
  const Case cases[] = {
      {u"", 0},
      {u"42", 42},
      {u" +12abc", 12},
      {u"-0", 0},
      {u"-17,x", -17},
      {u"  -", 0},
      {u"+", 0},
      {u"--1", 0},
      {u"+-1", 0},
      {u"- 1", 0},
      {u"\t7", 7},
      {u"\r\n 8", 8},
      {u"\x01\x1f 9", 9},
      {u"abc12", 0},
      {u"１２", 0},          // full-width digits are no number
      {u"\u30003", 0},       // nor is an ideographic space a blank
      {std::u16string(u"\0" u"5", 2), 0},
      {u"007", 7},
      {u"12 34", 12},
      {u"3:名前", 3},
      {u"9223372036854775807", INT64_MAX},
      {u"9223372036854775808", INT64_MAX},
      {u"99999999999999999999999", INT64_MAX},
      {u"-9223372036854775808", INT64_MIN},
      {u"-9223372036854775809", INT64_MIN},
      {u"-99999999999999999999999", INT64_MIN},
      {std::u16string(5000, u'9'), INT64_MAX},
  };
  for (const auto& c : cases) {
    // The message is cut to 40 bytes because one row is 5000 digits long.
    EXPECT_EQ(LeadingInt(c.text), c.expected) << ToUtf8(c.text).substr(0, 40);
  }
}

// A number outside the bounds is replaced by the fallback, not moved to the nearer bound: 101 in 0
// to 100 gives 0, the fallback when none is passed.
TEST(TextLeadingInt, InRange) {
  EXPECT_EQ(LeadingIntInRange(u"19", 0, 100), 19);
  EXPECT_EQ(LeadingIntInRange(u"101", 0, 100), 0);
  EXPECT_EQ(LeadingIntInRange(u"-1", 0, 100, -5), -5);
  // The result must also fit 32 bits, whatever bounds are given: 3000000000 lies within these yet
  // yields the fallback 7, while -2147483648 on the next line just fits.
  EXPECT_EQ(LeadingIntInRange(u"3000000000", INT64_MIN, INT64_MAX, 7), 7);
  EXPECT_EQ(LeadingIntInRange(u"-2147483648", INT64_MIN, INT64_MAX), INT32_MIN);
  EXPECT_EQ(LeadingIntInRange(u"99999999999999999999", 0, 999999, -1), -1);
}

TEST(TextIntText, Cases) {
  EXPECT_EQ(IntText(0), u"0");
  EXPECT_EQ(IntText(-45), u"-45");
  EXPECT_EQ(IntText(INT64_MIN), u"-9223372036854775808");
  EXPECT_EQ(LeadingInt(IntText(INT64_MAX)), INT64_MAX);
}

// A comma followed by the end of the line adds an empty field, but a comma followed by a blank and
// the end does not: "a," gives two fields, "a, " gives one. In "\"ab\"\"" the last two quotes are
// a doubled quote inside the field, not a closing one, so the field runs to the end as ab".
TEST(TextCommaSplit, Cases) {
  struct Case {
    std::u16string line;
    Fields expected;
  };
  // Rows with a NUL pass an explicit length, since a string built from the bare literal would end
  // at that NUL and test nothing after it.
  const Case cases[] = {
      {u"", {}},
      {u"   ", {}},
      {u"\t \r\n", {}},
      {u"a", {u"a"}},
      {u"1,abc,def", {u"1", u"abc", u"def"}},
      {u"  1,abc", {u"1", u"abc"}},
      // A blank between words splits them; blanks around a comma do not.
      {u"ab cd", {u"ab", u"cd"}},
      {u"ab  \t cd", {u"ab", u"cd"}},
      {u"a , b", {u"a", u"b"}},
      {u"a ,b ", {u"a", u"b"}},
      // Two commas or a leading comma give an empty field.
      {u"a,,b", {u"a", u"", u"b"}},
      {u",a", {u"", u"a"}},
      {u" , a", {u"", u"a"}},
      {u"a, ,b", {u"a", u"", u"b"}},
      // A comma that ends the line adds one empty field.
      {u"a,", {u"a", u""}},
      {u"a,,", {u"a", u"", u""}},
      {u",", {u"", u""}},
      {u",,", {u"", u"", u""}},
      {u"a, ", {u"a"}},
      // Quoted fields.
      {u"\"a b\",c", {u"a b", u"c"}},
      {u"\"a,b\"", {u"a,b"}},
      {u"\"\"", {u""}},
      {u"\"\",\"\"", {u"", u""}},
      {u"\"say \"\"hi\"\"\"", {u"say \"hi\""}},
      {u"\"\"\"\"", {u"\""}},
      {u"  \"x\"  ,  y", {u"x", u"y"}},
      // After the closing quote a new field starts at once.
      {u"\"ab\"cd", {u"ab", u"cd"}},
      {u"\"ab\"cd,e", {u"ab", u"cd", u"e"}},
      {u"\"ab\"\"", {u"ab\""}},
      // A quote inside an unquoted field is an ordinary character.
      {u"ab\"cd", {u"ab\"cd"}},
      {u"ab\"c d\"", {u"ab\"c", u"d\""}},
      // A quote never closed takes the rest of the line.
      {u"\"", {u""}},
      {u"\"abc", {u"abc"}},
      {u"x,\"a, b", {u"x", u"a, b"}},
      {u"\"a\"\"b", {u"a\"b"}},
      // Only codes 1 to 32 are blanks; U+3000 belongs to the field.
      {u"全角\u3000空白,b", {u"全角\u3000空白", u"b"}},
      {u"\x7f,a", {u"\x7f", u"a"}},
      // A NUL outside quotes ends the line; inside quotes it is kept.
      {std::u16string(u"a\0,b", 4), {u"a"}},
      {std::u16string(u"a,\0b", 4), {u"a", u""}},
      {std::u16string(u"\0a", 2), {}},
      {std::u16string(u"\"a\0b\",c", 7), {std::u16string(u"a\0b", 3), u"c"}},
      // The line kinds of the settings files.
      {u"19,書誌登録", {u"19", u"書誌登録"}},
      {u"000123,ショセキ,,3", {u"000123", u"ショセキ", u"", u"3"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitCommaText(c.line), c.expected) << ToUtf8(c.line);
  }
}

TEST(TextCommaSplit, LongAndHostileInput) {
  const std::u16string longField(100000, u'x');
  EXPECT_EQ(SplitCommaText(longField + u"," + longField), (Fields{longField, longField}));

  const std::u16string commas(10000, u',');
  const Fields fields = SplitCommaText(commas);
  ASSERT_EQ(fields.size(), 10001u);
  for (const auto& f : fields) EXPECT_TRUE(f.empty());

  // The first quote opens the field and the other 10000 form 5000 doubled pairs, each read as one
  // quote; the end of the line then ends the field.
  const std::u16string quotes(10001, u'"');  // odd: never closed
  EXPECT_EQ(SplitCommaText(quotes), (Fields{std::u16string(5000, u'"')}));

  // Random units, control codes and lone surrogates included: never a crash,
  // and no field ever holds a blank unless it came from a quoted field.
  std::mt19937 random(7);
  const char16_t alphabet[] = {u'a', u',', u'"', u' ', u'\t', u'\0', 0xD800, 0xDC00, u'あ', 1};
  for (int round = 0; round < 2000; ++round) {
    std::u16string line;
    const int length = static_cast<int>(random() % 30);
    for (int k = 0; k < length; ++k) line.push_back(alphabet[random() % std::size(alphabet)]);
    const Fields split = SplitCommaText(line);
    // Lines with a quote are split too, but their fields go unchecked, as a quoted field may
    // rightly hold blanks. In the rest, a code of 32 or less would be a blank, or a NUL that
    // should have ended the line.
    if (line.find(u'"') == std::u16string::npos) {
      for (const auto& f : split) {
        for (char16_t ch : f) EXPECT_GT(ch, 32) << ToUtf8(line);
      }
    }
  }
}

// An empty field is written as two quotes, which keeps a list of one empty field apart from an
// empty list, joined as "". Blanks, commas and quotes force quoting; U+3000 does not, because the
// splitter takes it for an ordinary character.
TEST(TextCommaJoin, Quoting) {
  EXPECT_EQ(JoinCommaText({}), u"");
  EXPECT_EQ(JoinCommaText({u"a", u"b"}), u"a,b");
  EXPECT_EQ(JoinCommaText({u""}), u"\"\"");
  EXPECT_EQ(JoinCommaText({u"a", u""}), u"a,\"\"");
  EXPECT_EQ(JoinCommaText({u"a b", u"c,d", u"say \"hi\""}),
            u"\"a b\",\"c,d\",\"say \"\"hi\"\"\"");
  EXPECT_EQ(JoinCommaText({u"全角\u3000", u"x\ty"}), u"全角\u3000,\"x\ty\"");
}

TEST(TextCommaJoin, RoundTrip) {
  const std::vector<Fields> lists = {
      {},
      {u""},
      {u"", u""},
      {u",", u"\"", u" ", u"\"\""},
      {u" lead", u"trail ", u"\r\n", u"a\"b", u"\"x\"y"},
      {std::u16string(u"\0", 1), std::u16string(u"a\0", 2)},
      {u"漢字", u"ｶﾅ", u"\U0001F600", std::u16string(1, char16_t(0xD800))},
  };
  for (const auto& items : lists) {
    EXPECT_EQ(SplitCommaText(JoinCommaText(items)), items) << ToUtf8(JoinCommaText(items));
  }
  std::mt19937 random(11);
  // 31 and 33 lie either side of the space, so both sides of the blank limit are drawn.
  const char16_t alphabet[] = {u'a', u',', u'"', u' ', u'\n', u'\0', 0xD83D, u'字', 31, 33};
  for (int round = 0; round < 2000; ++round) {
    Fields items(random() % 5);
    for (auto& item : items) {
      const int length = static_cast<int>(random() % 6);
      for (int k = 0; k < length; ++k) item.push_back(alphabet[random() % std::size(alphabet)]);
    }
    // Stops at the first list that fails, since later rounds would mostly repeat the same fault.
    ASSERT_EQ(SplitCommaText(JoinCommaText(items)), items) << ToUtf8(JoinCommaText(items));
  }
}

// Text that is too long is dropped whole, not shortened. With kBuffer499, 498 units pass and 499
// give an empty string; a capacity of 0 gives an empty string even for empty text.
TEST(TextFixedBuffer, DoesNotFitMeansEmpty) {
  struct Case {
    size_t length;
    size_t capacity;
    bool fits;
  };
  const Case cases[] = {
      {0, kBuffer499, true},     {498, kBuffer499, true},   {499, kBuffer499, false},
      {998, kBuffer999, true},   {999, kBuffer999, false},  {2047, kBuffer2048, true},
      {2048, kBuffer2048, false}, {8191, kBuffer8192, true}, {9000, kBuffer8192, false},
      {0, 0, false},
  };
  for (const auto& c : cases) {
    const std::u16string text(c.length, u'字');
    EXPECT_EQ(FitFixedBuffer(text, c.capacity), c.fits ? text : u"")
        << c.length << " in " << c.capacity;
  }
}

// The number is taken modulo 1000000 into 0 to 999999, then padded with zeros. Negative numbers
// wrap upwards rather than lose their sign: -1 gives 999999, and INT64_MIN, ending in 775808,
// gives 1000000 - 775808 = 224192.
TEST(TextAccession, SixDigits) {
  struct Case {
    int64_t n;
    std::u16string expected;
  };
  const Case cases[] = {
      {1, u"000001"},        {123, u"000123"},       {999999, u"999999"},
      {0, u"000000"},        {1000000, u"000000"},   {1234567, u"234567"},
      {-1, u"999999"},       {-1000000, u"000000"},  {-1000001, u"999999"},
      {INT64_MAX, u"775807"}, {INT64_MIN, u"224192"},
  };
  for (const auto& c : cases) EXPECT_EQ(AccessionText(c.n), c.expected) << c.n;
}

TEST(TextCut, SurrogatePairIsNeverSplit) {
  const std::u16string text = u"ab\U00020BB7c";  // 𠮷 takes units 2 and 3
  ASSERT_EQ(text.size(), 5u);
  struct Case {
    size_t units;
    size_t kept;
  };
  // A cut at 3 would fall between the two halves of the pair, so it moves back to 2; a cut at 99
  // stops at the length, 5.
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 5}, {99, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(SafeCutLength(text, c.units), c.kept) << c.units;
    EXPECT_EQ(CutUnits(text, c.units), text.substr(0, c.kept)) << c.units;
  }
  // Lone surrogates are plain units: nothing to keep together.
  const std::u16string lone = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00), char16_t(0xDC00)};
  // Position 2 follows a high surrogate, but b comes next, so the cut stays; position 4 lies
  // between two low ones and stays too.
  EXPECT_EQ(SafeCutLength(lone, 2), 2u);
  EXPECT_EQ(SafeCutLength(lone, 4), 4u);
  EXPECT_EQ(SafeCutLength(u"\U0001F600\U0001F600", 3), 2u);
}

// U+0130 is the telling row: its full lower case is two units, i and a combining dot, which would
// break the equal length checked below.
TEST(TextLower, OneToOneKeepsLength) {
  struct Case {
    std::u16string text;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"ABC xyz", u"abc xyz"},
      {u"ＡＢＣ", u"ａｂｃ"},           // full-width Latin
      {u"\u0130", u"i"},                // İ: the simple mapping, not "i̇"
      {u"\u1E9E", u"\u00DF"},           // capital sharp s
      {u"ΣΑΣ", u"σασ"},                 // no final-sigma context
      {u"\U00010400", u"\U00010428"},   // Deseret: a pair stays a pair
      {u"書誌ショセキｼｮ", u"書誌ショセキｼｮ"},
      {u"Ⅻ", u"ⅻ"},
      {std::u16string{char16_t(0xD801), u'A'}, std::u16string{char16_t(0xD801), u'a'}},
  };
  for (const auto& c : cases) {
    const std::u16string lower = LowerSimple(c.text);
    EXPECT_EQ(lower, c.expected) << ToUtf8(c.text);
    EXPECT_EQ(lower.size(), c.text.size()) << ToUtf8(c.text);
  }
  // Over every BMP character the length never changes.
  std::u16string all;
  // The counter is wider than char16_t, which would wrap to 0 before reaching 0x10000 and never
  // end the loop. Surrogates are included: 0xDBFF and 0xDC00 end up side by side and form a real
  // pair, the others stand alone.
  for (char32_t c = 1; c < 0x10000; ++c) all.push_back(static_cast<char16_t>(c));
  EXPECT_EQ(LowerSimple(all).size(), all.size());
}

TEST(TextUtf8, BothWays) {
  EXPECT_EQ(FromUtf8("書誌 abc"), u"書誌 abc");
  EXPECT_EQ(ToUtf8(u"書誌 abc"), "書誌 abc");
  EXPECT_EQ(FromUtf8("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  struct Bad {
    std::string bytes;
    std::u16string expected;
  };
  // A sequence that starts well and is cut short gives one U+FFFD, while bytes that cannot belong
  // to any sequence give one each: E6 9B gives one, C0 AF two. The literal "a\xFF" "b" is in two
  // parts because b is a hex digit and would join the escape.
  const Bad bad[] = {
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\xC3", u"\uFFFD"},              // cut at the end
      {"\xE6\x9B" "x", u"\uFFFDx"},     // a cut sequence is one U+FFFD
      {"\xC0\xAF", u"\uFFFD\uFFFD"},    // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\x80\x80", u"\uFFFD\uFFFD"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& b : bad) EXPECT_EQ(FromUtf8(b.bytes), b.expected);
  // A lone surrogate has no UTF-8 form and is written as U+FFFD, so text holding one does not
  // survive the way there and back.
  EXPECT_EQ(ToUtf8(std::u16string{u'a', char16_t(0xD800)}), "a\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(std::u16string{char16_t(0xDC00), u'b'}), "\xEF\xBF\xBD" "b");
}

// A line end closes a line rather than separating two, so a final one adds no empty line, unlike a
// final comma in SplitCommaText. CR LF counts as one end: in "a\r\r\nb" the first CR ends a, and
// the CR LF ends an empty line. Blanks within a line are kept.
TEST(TextSplitLines, Cases) {
  struct Case {
    std::u16string text;
    Fields expected;
  };
  const Case cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\n", {u"a"}},
      {u"a\r\nb", {u"a", u"b"}},
      {u"a\rb\nc\r\nd", {u"a", u"b", u"c", u"d"}},
      {u"\r\n", {u""}},
      {u"\r\n\r\n", {u"", u""}},
      {u"\n\r", {u"", u""}},        // LF then a lone CR: two line ends
      {u"a\r\r\nb", {u"a", u"", u"b"}},
      {u"a\n\nb\n", {u"a", u"", u"b"}},
      {u" x \r\n", {u" x "}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.expected) << ToUtf8(c.text);
}

}  // namespace
}  // namespace kv
