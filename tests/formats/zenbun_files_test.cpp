// The full-text line files on a real drive tree.
#include "formats/zenbun_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/store_fixture.h"
#include "platform/byte_lines.h"
#include "platform/cp932.h"
#include "platform/text.h"
#include "support/child_process.h"

namespace kv {
namespace {

using kvtest::StoreFixture;

// Shorthand for one numbered set of three files: Append saves through the code under test, Lines
// reads the result back from the host file.
class ZenbunFilesTest : public StoreFixture {
 protected:
  // The base fixture does not make this folder, and WriteHost opens a plain stream that creates
  // none, so files placed directly by a test need it first.
  ZenbunFilesTest() { tree.Files().MakeFolders(u"D:\\KURAVELDAT\\ZENBUNsyosi"); }

  std::u16string Path(std::u16string_view stem, int number) {
    return ZenbunFilePath(u"D:", stem, number);
  }
  void Touch(std::u16string_view stem, int number) { tree.WriteHost(Path(stem, number), ""); }

  // The three lines of one save of ACCESSION into the set NUMBER.
  int Append(int accession, std::u16string_view text, int number = 0) {
    // Accession 123 with text "b" gives "000123///b,$$000123", "000123///b///K,$$000123" and
    // "000123///K,$$000123". The third line leaves the text out, so two saves of one accession
    // give identical lines there.
    const std::u16string a = AccessionText(accession);
    const std::u16string base = a + u"///" + std::u16string(text) + u",$$" + a;
    const std::u16string kobetu = a + u"///" + std::u16string(text) + u"///K,$$" + a;
    const std::u16string toukei = a + u"///K,$$" + a;
    const std::u16string paths[] = {Path(kZenbunBaseStem, number),
                                    Path(kZenbunKobetuStem, number),
                                    Path(kZenbunToukeiStem, number)};
    const ZenbunFileLine lines[] = {{paths[0], base}, {paths[1], kobetu}, {paths[2], toukei}};
    return AppendZenbunLines(tree.Files(), lines, 3);
  }

  // The texts come decoded and without their line ends, so tests that care about CRLF or exact
  // bytes compare ReadHost instead.
  std::vector<std::u16string> Lines(std::u16string_view stem, int number = 0) {
    std::vector<std::u16string> texts;
    for (const ByteLine& line : SplitByteLines(tree.ReadHost(Path(stem, number)))) {
      texts.push_back(line.text);
    }
    return texts;
  }
};

TEST_F(ZenbunFilesTest, PathOfTheSet) {
  EXPECT_EQ(ZenbunFilePath(u"D:", kZenbunKobetuStem, 12), u"D:\\KURAVELDAT\\ZENBUNsyosi\\ZBkobetu12");
}

TEST_F(ZenbunFilesTest, LastNumberOfAnUnbrokenRun) {
  // No base file at all gives 0, not an error value.
  EXPECT_EQ(FindLastZenbunBaseFile(tree.Files(), u"D:"), 0);
  Touch(kZenbunBaseStem, 0);
  Touch(kZenbunBaseStem, 1);
  Touch(kZenbunBaseStem, 3);
  // The other stems are not looked at.
  Touch(kZenbunKobetuStem, 2);
  // The gap at 2 ends the run 0, 1, so base file 3 is not reached even though a kobetu file 2
  // exists.
  EXPECT_EQ(FindLastZenbunBaseFile(tree.Files(), u"D:"), 1);
  Touch(kZenbunBaseStem, 2);
  Touch(kZenbunBaseStem, 4);
  // Filling the gap joins the run to 0 through 4.
  EXPECT_EQ(FindLastZenbunBaseFile(tree.Files(), u"D:"), 4);
}

TEST_F(ZenbunFilesTest, FirstSaveMakesTheThreeFiles) {
  EXPECT_EQ(Append(123, u",$v000123,$T1夏の庭,$$"), kZenbunAppended);
  // Compared as bytes to pin the CP932 encoding and the closing CRLF. The text's own ",$$" stays
  // in front of the closing mark that Append adds.
  EXPECT_EQ(tree.ReadHost(Path(kZenbunBaseStem, 0)),
            EncodeCp932(u"000123///,$v000123,$T1夏の庭,$$,$$000123\r\n"));
  EXPECT_EQ(Lines(kZenbunKobetuStem), std::vector<std::u16string>{
                                          u"000123///,$v000123,$T1夏の庭,$$///K,$$000123"});
  EXPECT_EQ(Lines(kZenbunToukeiStem), std::vector<std::u16string>{u"000123///K,$$000123"});
}

TEST_F(ZenbunFilesTest, AscendingAccessionsAndRepeatedSaves) {
  // The order 123, 45, 123 makes the second save go in front of a line already there, so writing
  // at the end of the file would fail here.
  Append(123, u"b");
  Append(45, u"a");
  Append(123, u"a");
  for (std::u16string_view stem : {kZenbunBaseStem, kZenbunKobetuStem, kZenbunToukeiStem}) {
    const std::vector<std::u16string> lines = Lines(stem);
    // Three lines are expected in the toukei file too, where both lines of 123 are equal: a
    // repeated line is kept, not merged.
    ASSERT_EQ(lines.size(), 3u) << ToUtf8(stem);
    EXPECT_EQ(lines[0].substr(0, 6), u"000045");
    EXPECT_EQ(lines[1].substr(0, 6), u"000123");
    EXPECT_EQ(lines[2].substr(0, 6), u"000123");
  }
  // Lines of one accession stand by content.
  EXPECT_EQ(Lines(kZenbunBaseStem)[1], u"000123///a,$$000123");
}

TEST_F(ZenbunFilesTest, LinesGoToTheSetNumberGiven) {
  // Set 4 is written although sets 0 to 3 do not exist; the append does not pick a number itself.
  Append(7, u"x", 4);
  EXPECT_EQ(Lines(kZenbunBaseStem, 4).size(), 1u);
  EXPECT_TRUE(tree.HostExists(Path(kZenbunKobetuStem, 4)));
  EXPECT_TRUE(tree.HostExists(Path(kZenbunToukeiStem, 4)));
  EXPECT_FALSE(tree.HostExists(Path(kZenbunBaseStem, 0)));
}

// Other terminals' lines stay as their bytes, also one that does not decode.
TEST_F(ZenbunFilesTest, PeerLinesKeptByteForByte) {
  // Accession 100 belongs between these two lines, so the file is rebuilt around them. Decoding
  // and encoding them again could change the bytes that do not decode.
  const std::string peer = std::string("000050///\x85\x40\xff,$$000050\r\n") +
                           "000200///" + EncodeCp932(u"猫") + ",$$000200\r\n";
  tree.WriteHost(Path(kZenbunBaseStem, 0), peer);
  Append(100, u"c");
  EXPECT_EQ(tree.ReadHost(Path(kZenbunBaseStem, 0)),
            std::string("000050///\x85\x40\xff,$$000050\r\n") + "000100///c,$$000100\r\n" +
                "000200///" + EncodeCp932(u"猫") + ",$$000200\r\n");
}

// A file that cannot be read ends the call: the files after it keep their
// old contents.
TEST_F(ZenbunFilesTest, UnreadableFileStopsTheRest) {
  // A folder standing where the kobetu file should be makes its read fail, whatever rights the
  // test runs with.
  std::filesystem::create_directories(tree.Host(Path(kZenbunKobetuStem, 0)));
  const std::u16string base = Path(kZenbunBaseStem, 0);
  const std::u16string kobetu = Path(kZenbunKobetuStem, 0);
  const std::u16string toukei = Path(kZenbunToukeiStem, 0);
  const ZenbunFileLine lines[] = {{base, u"000001///a"}, {kobetu, u"000001///b"},
                                  {toukei, u"000001///c"}};
  std::u16string error;
  // The files are handled in array order, and the error text names the path that failed.
  EXPECT_EQ(AppendZenbunLines(tree.Files(), lines, 3, &error), kZenbunReadFailed);
  EXPECT_NE(error.find(kobetu), std::u16string::npos);
  // The base line written before the failure stays; nothing is rolled back, so a failed call can
  // leave a set with only some of its lines.
  EXPECT_EQ(Lines(kZenbunBaseStem), std::vector<std::u16string>{u"000001///a"});
  EXPECT_FALSE(tree.HostExists(toukei));
}

// ---- Two terminals saving at once ----

// args: tree root, first accession, count.
KV_CHILD("zenbun-writer", args) {
  // Adopting the root keeps this process from deleting the tree at its end, while the parent and
  // the other writer still use it.
  kvtest::DriveTree tree(args.at(0), true);
  const int first = std::stoi(args.at(1));
  const int count = std::stoi(args.at(2));
  const std::u16string base = ZenbunFilePath(u"D:", kZenbunBaseStem, 0);
  const std::u16string toukei = ZenbunFilePath(u"D:", kZenbunToukeiStem, 0);
  for (int i = 0; i < count; ++i) {
    // Steps of two keep the writers apart: from 1 come 1, 3, ... 79 and from 2 come 2, 4, ... 80.
    // Their lines interleave in the sorted file.
    const std::u16string a = AccessionText(first + i * 2);
    const std::u16string b = a + u"///書誌,$$" + a;
    const std::u16string t = a + u"///個別,$$" + a;
    const ZenbunFileLine lines[] = {{base, b}, {toukei, t}};
    // A failed append ends the child with 1, which the parent's check for 0 reports.
    if (AppendZenbunLines(tree.Files(), lines, 2) != kZenbunAppended) return 1;
  }
  return 0;
}

TEST_F(ZenbunFilesTest, TwoTerminalsSavingAtOnceLoseNoLine) {
  constexpr int kEach = 40;
  // Both children start before either is waited for, so their saves can overlap. An unguarded
  // read, insert and rewrite of the whole file could then drop the other's line.
  const pid_t a = kvtest::StartChild("zenbun-writer", {tree.Root(), "1", std::to_string(kEach)});
  const pid_t b = kvtest::StartChild("zenbun-writer", {tree.Root(), "2", std::to_string(kEach)});
  EXPECT_EQ(kvtest::WaitChild(a), 0);
  EXPECT_EQ(kvtest::WaitChild(b), 0);
  for (std::u16string_view stem : {kZenbunBaseStem, kZenbunToukeiStem}) {
    const std::vector<std::u16string> lines = Lines(stem);
    ASSERT_EQ(lines.size(), 2u * kEach) << ToUtf8(stem);
    for (int i = 0; i < 2 * kEach; ++i) {
      // With 80 lines, line i holding accession i + 1 shows that none is lost, doubled or out of
      // order.
      EXPECT_EQ(lines[static_cast<size_t>(i)].substr(0, 6), AccessionText(i + 1));
    }
  }
}

}  // namespace
}  // namespace kv
