// Files kept in the order of the sorted lists, line by line as bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/byte_lines.h"
#include "platform/cp932.h"
#include "platform/text.h"
#include "platform/worklist.h"

namespace kv {
namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// The comparison without decoding agrees with the list order of the decoded
// texts: pairs that differ at a digit after a run of digits, and pairs that
// need the text.
TEST(ByteLinesSorted, CompareAgreesWithTheListOrder) {
  const std::u16string samples[] = {
      u"000045///,$v000045,$T1ぐりとぐら,$$",
      u"000123///,$v000123,$T1夏の庭,$$",
      u"000123///,$v000123,$T1グリトグラ,$$",
      u"000123///,$v000123,$T1ぐりとぐら,$$",
      u"000123///,$v000123,$T1Abc,$$",
      u"000123///,$v000123,$T1abc,$$",
      u"00012",
      u"0001234",
      u"12,11,0,isbn,0",
      u"abc",
      u"ABC",
      u"",
      u"図書館",
      u"図書館員",
  };
  for (const auto& a : samples) {
    for (const auto& b : samples) {
      const std::string ea = EncodeCp932(a);
      const std::string eb = EncodeCp932(b);
      const int byText = Sign(CompareListText(a, b));
      EXPECT_EQ(Sign(CompareLineBytes(ea, eb)), byText) << ToUtf8(a) << " / " << ToUtf8(b);
    }
  }
  // Lines that decode alike are still ordered, by their bytes.
  ASSERT_EQ(DecodeCp932("1\x85"), DecodeCp932("1\x86"));
  EXPECT_LT(CompareLineBytes("1\x85", "1\x86"), 0);
  EXPECT_GT(CompareLineBytes("1\x86", "1\x85"), 0);
  EXPECT_EQ(CompareLineBytes("1\x86", "1\x86"), 0);
}

TEST(ByteLinesSorted, InsertKeepsEveryLineAsItsBytes) {
  // A peer's line that does not decode (its text holds U+FFFD, which sorts
  // after every kanji), and lines of one accession.
  const std::string file = std::string("000045///a\r\n") + "000123///\x85\x40\xff\r\n" +
                           "000200///b\r\n";
  EXPECT_EQ(InsertLineSorted(file, u"000123///猫"),
            std::string("000045///a\r\n") + "000123///\x94\x4c\r\n" +
                "000123///\x85\x40\xff\r\n" + "000200///b\r\n");
  EXPECT_EQ(InsertLineSorted("", u"000001///x"), "000001///x\r\n");
  EXPECT_EQ(InsertLineSorted(file, u"000300///c"), file + "000300///c\r\n");
  EXPECT_EQ(InsertLineSorted(file, u"000001///c"), "000001///c\r\n" + file);
}

// A file a peer left out of order is sorted as a sorted list box loads it.
TEST(ByteLinesSorted, OutOfOrderFileIsSortedFirst) {
  const std::string file = "000200///b\n000045///a\r\n000123///c";
  EXPECT_EQ(InsertLineSorted(file, u"000100///d"),
            "000045///a\r\n000100///d\r\n000123///c\r\n000200///b\r\n");
}

// Inserting line by line gives the order a sorted working list gives the
// same texts.
TEST(ByteLinesSorted, SameOrderAsTheWorkingList) {
  std::mt19937 random(7);
  const std::u16string pieces[] = {u"ぐら", u"グラ", u"図書", u"abc", u"ABC", u"ー", u"1"};
  WorkList list(true);
  std::string file;
  for (int i = 0; i < 200; ++i) {
    std::u16string text = AccessionText(static_cast<int>(random() % 30));
    text += u"///";
    for (int k = 0; k < 3; ++k) text += pieces[random() % std::size(pieces)];
    list.Add(text);
    file = InsertLineSorted(file, text);
  }
  std::vector<std::u16string> lines;
  for (std::string_view line : SplitLineViews(file)) lines.push_back(DecodeCp932(line));
  EXPECT_EQ(lines, list.Items());
  EXPECT_TRUE(LinesInListOrder(SplitLineViews(file)));
}

// The list box's search on lines that are not in order still ends and
// gives its index.
TEST(ByteLinesSorted, InsertIndexOnUnorderedLines) {
  const std::vector<std::string_view> lines = {"3", "1", "2"};
  EXPECT_EQ(SortedInsertIndex(lines, "2"), 2u);
  EXPECT_EQ(SortedInsertIndex(lines, "0"), 0u);
  EXPECT_EQ(SortedInsertIndex({}, "2"), 0u);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Any bytes a peer may leave: every line read comes back as its bytes, plus
// the one line added, all in order.
TEST(ByteLinesSorted, RandomFilesLoseNoLine) {
  std::mt19937 random(5);
  const char bytes[] = {'0', '1', '9', '/', ',', '\r', '\n', '\x82', '\xa0', '\x85', '\xff', 'a'};
  for (int round = 0; round < 500; ++round) {
    std::string file;
    const int n = static_cast<int>(random() % 60);
    for (int i = 0; i < n; ++i) file.push_back(bytes[random() % std::size(bytes)]);
    const std::string out = InsertLineSorted(file, u"000123///猫");
    std::vector<std::string_view> before = SplitLineViews(file);
    std::vector<std::string_view> after = SplitLineViews(out);
    before.push_back("000123///\x94\x4c");
    std::sort(before.begin(), before.end());
    std::vector<std::string_view> sortedAfter = after;
    std::sort(sortedAfter.begin(), sortedAfter.end());
    EXPECT_EQ(sortedAfter, before);
    EXPECT_TRUE(LinesInListOrder(after));
  }
}

}  // namespace
}  // namespace kv
