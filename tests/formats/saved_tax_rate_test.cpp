/*
 * Covers the file that keeps the tax rate between runs: its path on the business drive, the bytes
 * written and the rate read back. Writing stores the field text unparsed as one CP932 line, and
 * reading takes the leading integer of the first line, so "10%" is stored whole and comes back as
 * 10. Each test gets its own DriveTree with the settings folder already made on drive C.
 */
#include "formats/saved_tax_rate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/store_fixture.h"
#include "platform/files.h"

namespace kv {
namespace {

class SavedTaxRateTest : public ::testing::Test {
 protected:
  // The folder must exist before a write, since writing does not create it; the test on drive D
  // relies on that.
  SavedTaxRateTest() { tree.Files().MakeFolders(u"C:\\KURAVELGYO\\KVI"); }

  static constexpr std::u16string_view kPath = u"C:\\KURAVELGYO\\KVI\\SZEI.txt";
  kvtest::DriveTree tree;
};

TEST_F(SavedTaxRateTest, PathOnTheBusinessDrive) {
  EXPECT_EQ(SavedTaxRatePath(u"X:"), u"X:\\KURAVELGYO\\KVI\\SZEI.txt");
  EXPECT_EQ(SavedTaxRatePath(u""), u"\\KURAVELGYO\\KVI\\SZEI.txt");
}

TEST_F(SavedTaxRateTest, WritesTheFieldTextAsOneCp932Line) {
  struct Case {
    std::u16string szei;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {u"10", "10\r\n"},
      {u"", "\r\n"},
      {u"８％", "\x82\x57\x81\x93\r\n"},
      {u" 8 ", " 8 \r\n"},
  };
  // The cases share one file, so each write must replace the line before it: the bare line end
  // that follows "10" would otherwise leave old characters behind.
  for (const Case& c : cases) {
    ASSERT_EQ(WriteSavedTaxRate(tree.Files(), u"C:", c.szei), FileStatus::kOk);
    EXPECT_EQ(tree.ReadHost(kPath), c.bytes);
  }
}

TEST_F(SavedTaxRateTest, ReadsTheLeadingIntegerOfTheFirstLine) {
  struct Case {
    std::string bytes;
    int rate;
  };
  const std::vector<Case> cases = {
      {"10\r\n", 10},
      {"8", 8},
      {"  8 %\r\n5\r\n", 8},
      {"\r\n12\r\n", 0},  // the first line is empty
      {"abc\r\n", 0},
      {"-3\r\n", -3},
      {"99999999999\r\n", 0},  // beyond int
      {"\x82\x57\r\n", 0},     // a full-width digit is no number
      {"", kNoSavedTaxRate},   // no line at all
  };
  for (const Case& c : cases) {
    tree.WriteHost(kPath, c.bytes);
    const SavedTaxRateRead read = ReadSavedTaxRate(tree.Files(), u"C:");
    // A file without lines gives kNoSavedTaxRate but status kOk, while an empty first line counts
    // as a saved 0.
    EXPECT_EQ(read.rate, c.rate) << c.bytes;
    EXPECT_EQ(read.status, FileStatus::kOk) << c.bytes;
  }
}

TEST_F(SavedTaxRateTest, MissingFileSavesNothing) {
  const SavedTaxRateRead read = ReadSavedTaxRate(tree.Files(), u"C:");
  EXPECT_EQ(read.rate, kNoSavedTaxRate);
  EXPECT_EQ(read.status, FileStatus::kNotFound);
}

TEST_F(SavedTaxRateTest, RoundTripAndTheTagOfTheButton) {
  ASSERT_EQ(WriteSavedTaxRate(tree.Files(), u"C:", u"10%"), FileStatus::kOk);
  EXPECT_EQ(ReadSavedTaxRate(tree.Files(), u"C:").rate, 10);
  // The text conversion has to agree with the file round trip, and an empty text is 0 here, not
  // kNoSavedTaxRate.
  EXPECT_EQ(SavedTaxRateFromText(u"10%"), 10);
  EXPECT_EQ(SavedTaxRateFromText(u""), 0);
}

TEST_F(SavedTaxRateTest, UnwritableFileIsReported) {
  // No settings folder on drive D: the write fails and nothing appears.
  EXPECT_NE(WriteSavedTaxRate(tree.Files(), u"D:", u"10"), FileStatus::kOk);
  EXPECT_FALSE(tree.HostExists(u"D:\\KURAVELGYO\\KVI\\SZEI.txt"));
  // An unmapped drive resolves to nothing.
  EXPECT_NE(WriteSavedTaxRate(tree.Files(), u"Q:", u"10"), FileStatus::kOk);
  EXPECT_EQ(ReadSavedTaxRate(tree.Files(), u"Q:").rate, kNoSavedTaxRate);
}

}  // namespace
}  // namespace kv
