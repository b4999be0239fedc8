#include "environment/drive_list_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/posix_files.h"
#include "platform/services.h"
#include "testing/test_services.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Drives c:, d: and e: in a throw-away dosdevices folder; the current drive
// is c: unless a test says otherwise.
class DriveListTest : public ::testing::Test {
 protected:
  DriveListTest() {
    std::string pattern = (fs::temp_directory_path() / "kvdrvlist.XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    for (const char* drive : {"c:", "d:", "e:"}) fs::create_directories(Host(drive));
    files_ = std::make_unique<PosixFiles>(DriveMap(root_ + "/dosdevices"));
    services_.files = files_.get();
    services_.messages = &boxes_;
  }
  ~DriveListTest() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // REL below the dosdevices folder, e.g. "d:/KURAVELDAT".
  std::string Host(const std::string& rel) const { return root_ + "/dosdevices/" + rel; }
  void Folder(const std::string& rel) const { fs::create_directories(Host(rel)); }
  void File(const std::string& rel, const std::string& bytes) const {
    fs::create_directories(fs::path(Host(rel)).parent_path());
    std::ofstream(Host(rel), std::ios::binary) << bytes;
  }
  // Every folder and file below the dosdevices folder, as "c:/KV41TMP".
  std::vector<std::string> Tree() const {
    std::vector<std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(root_ + "/dosdevices"))
      entries.push_back(fs::relative(e.path(), root_ + "/dosdevices").string());
    std::sort(entries.begin(), entries.end());
    return entries;
  }
  std::vector<std::u16string> Messages() const {
    std::vector<std::u16string> texts;
    for (const auto& shown : boxes_.shown()) texts.push_back(shown.text);
    return texts;
  }

  std::string root_;
  std::unique_ptr<PosixFiles> files_;
  ScriptedMessageBoxes boxes_;
  Services services_;
};

const std::string kSixLines = "C\r\nD\r\nE\r\nF\r\nG\r\nH\r\n";

TEST_F(DriveListTest, ResultCodesPrefixesAndMessages) {
  const std::u16string kBadData = u"運用ドライブ設定データが不正です！";
  const std::u16string kBadDrives = u"運用ドライブの設定が不正です！";
  const struct {
    const char* name;
    std::optional<std::string> netEnvList;  // C:\kv41netEnv\DriveList.txt
    std::optional<std::string> rootList;    // \DriveList.txt on the current drive
    std::vector<std::string> tops;          // top folders present ("file:" a file instead)
    int result;
    std::vector<std::u16string> messages;
    std::u16string system, data, gyoumu;    // prefixes afterwards
    int driveError;
  } cases[] = {
      {"no list", {}, {}, {"c:/KV41", "d:/KURAVELDAT", "e:/KURAVELGYO"},
       -1, {}, u"", u"", u"", 0},
      {"root list of five lines", {}, "C\r\nD\r\nE\r\nF\r\nG\r\n", {},
       -2, {kBadData}, u"", u"", u"", 0},
      {"root list complete", {}, kSixLines, {"c:/KV41", "d:/KURAVELDAT", "e:/KURAVELGYO"},
       0, {}, u"C:", u"D:", u"E:", 0},
      {"lines after the sixth are not read", {}, kSixLines + "Z\r\nY\r\n",
       {"c:/KV41", "d:/KURAVELDAT", "e:/KURAVELGYO"}, 0, {}, u"C:", u"D:", u"E:", 0},
      {"lower-case letters", {}, "c\nd\ne\n\n\n\n", {"c:/KV41", "d:/KURAVELDAT", "e:/KURAVELGYO"},
       0, {}, u"c:", u"d:", u"e:", 0},
      {"system top missing", {}, kSixLines, {"d:/KURAVELDAT", "e:/KURAVELGYO"},
       -3, {kBadDrives + u"C:/"}, u"C:", u"D:", u"E:", 0},
      {"data top missing", {}, kSixLines, {"c:/KV41", "e:/KURAVELGYO"},
       -4, {kBadDrives + u"D:/"}, u"C:", u"D:", u"E:", 0},
      {"data and business tops missing: one message, the last code", {}, kSixLines,
       {"c:/KV41"}, -5, {kBadDrives + u"D:/E:/"}, u"C:", u"D:", u"E:", 0},
      {"a top folder that is a file", {}, kSixLines,
       {"c:/KV41", "d:/KURAVELDAT", "file:e:/KURAVELGYO"},
       -5, {kBadDrives + u"E:/"}, u"C:", u"D:", u"E:", 0},
      {"a drive that is not mapped", {}, "C\r\nX\r\nE\r\n1\r\n2\r\n3\r\n",
       {"c:/KV41", "e:/KURAVELGYO"}, -4, {kBadDrives + u"X:/"}, u"C:", u"X:", u"E:", 0},
      {"network list complete", kSixLines, "C\r\n", {"c:/KV41", "d:/KURAVELDAT", "e:/KURAVELGYO"},
       0, {}, u"C:", u"D:", u"E:", 1},
      {"network list of five lines, the root list not consulted",
       "C\r\nD\r\nE\r\nF\r\nG\r\n", kSixLines, {"c:/KV41", "d:/KURAVELDAT", "e:/KURAVELGYO"},
       -99, {}, u"", u"", u"", 1},
      {"empty network list", "", kSixLines, {"c:/KV41", "d:/KURAVELDAT", "e:/KURAVELGYO"},
       -99, {}, u"", u"", u"", 1},
      {"network list, system top missing", kSixLines, {}, {"d:/KURAVELDAT", "e:/KURAVELGYO"},
       -88, {kBadDrives + u"C:/"}, u"C:", u"D:", u"E:", 1},
      {"network list, every top missing", kSixLines, {}, {},
       -88, {kBadDrives + u"C:/D:/E:/"}, u"C:", u"D:", u"E:", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    for (const char* drive : {"c:", "d:", "e:"}) {
      fs::remove_all(Host(drive), ec);
      Folder(drive);
    }
    for (const auto& top : c.tops) {
      if (top.rfind("file:", 0) == 0)
        File(top.substr(5), "x");
      else
        Folder(top);
    }
    if (c.netEnvList) File("c:/kv41netEnv/DriveList.txt", *c.netEnvList);
    if (c.rootList) File("c:/DriveList.txt", *c.rootList);
    boxes_.Clear();

    DriveState drives;
    EXPECT_EQ(LoadDriveList(services_, drives), c.result);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(drives.systemDrive, c.system);
    EXPECT_EQ(drives.dataDrive, c.data);
    EXPECT_EQ(drives.gyoumuDrive, c.gyoumu);
    EXPECT_EQ(drives.driveError, c.driveError);
  }
}

// A line names a drive only as exactly one letter: "D:", "DD", " D" or an
// empty line name none, however the drive map would read them, so the
// drive's top folder counts as missing.
TEST_F(DriveListTest, LineThatIsNotOneLetterNamesNoDrive) {
  Folder("c:/KV41");
  Folder("d:/KURAVELDAT");
  Folder("e:/KURAVELGYO");
  const struct {
    std::string line2;
    std::u16string message;
  } cases[] = {
      {"D:", u"運用ドライブの設定が不正です！D::/"},
      {"DD", u"運用ドライブの設定が不正です！DD:/"},
      {" D", u"運用ドライブの設定が不正です！ D:/"},
      {"", u"運用ドライブの設定が不正です！:/"},
      {"\x82\x63", u"運用ドライブの設定が不正です！Ｄ:/"},  // full-width D in CP932
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line2);
    File("c:/DriveList.txt", "C\r\n" + c.line2 + "\r\nE\r\n4\r\n5\r\n6\r\n");
    boxes_.Clear();
    DriveState drives;
    EXPECT_EQ(LoadDriveList(services_, drives), -4);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{c.message});
  }
}

// "\DriveList.txt" is looked for in the root of the current drive, not of
// the local drive.
TEST_F(DriveListTest, RootListComesFromTheCurrentDrive) {
  Folder("c:/KV41");
  Folder("d:/KURAVELDAT");
  Folder("e:/KURAVELGYO");
  File("c:/DriveList.txt", kSixLines);
  files_->Drives().SetCurrentDrive(u'd');
  DriveState drives;
  EXPECT_EQ(LoadDriveList(services_, drives), -1);

  File("d:/DriveList.txt", "E\r\nD\r\nC\r\n\r\n\r\n\r\n");
  Folder("e:/KV41");
  Folder("c:/KURAVELGYO");
  EXPECT_EQ(LoadDriveList(services_, drives), 0);
  EXPECT_EQ(drives.systemDrive, u"E:");
  EXPECT_EQ(drives.gyoumuDrive, u"C:");
  EXPECT_EQ(drives.lines.size(), 6u);
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(DriveListTest, EnsureDataFoldersCreatesWhatIsMissingAndNothingElse) {
  DriveState drives;
  drives.dataDrive = u"E:";
  EnsureDataFolders(services_, drives);
  const std::vector<std::string> all = {
      "c:", "c:/KV41LENV", "c:/KV41LENV/KVZ", "c:/KV41TMP", "d:", "e:", "e:/KURAVELDAT",
      "e:/KURAVELDAT/Hat", "e:/KURAVELDAT/KZFLAG41", "e:/KURAVELDAT/ZBDATA41",
      "e:/KURAVELDAT/ZENBUNsyosi", "e:/KURAVELDAT/ZLDATA41", "e:/KURAVELDAT/複本41"};
  EXPECT_EQ(Tree(), all);
  // The terminal's own folders are private to its user.
  struct stat st;
  ASSERT_EQ(::stat(Host("c:/KV41LENV").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Existing folders (spelt in another case) and their files are kept.
  fs::remove_all(Host("e:/KURAVELDAT"));
  fs::remove_all(Host("c:/KV41TMP"));
  Folder("e:/kuraveldat/zbdata41");
  File("e:/kuraveldat/zbdata41/BSYOSIn0", "slot");
  EnsureDataFolders(services_, drives);
  const std::vector<std::string> kept = {
      "c:", "c:/KV41LENV", "c:/KV41LENV/KVZ", "c:/KV41TMP", "d:", "e:", "e:/kuraveldat",
      "e:/kuraveldat/Hat", "e:/kuraveldat/KZFLAG41", "e:/kuraveldat/ZENBUNsyosi",
      "e:/kuraveldat/ZLDATA41", "e:/kuraveldat/zbdata41", "e:/kuraveldat/zbdata41/BSYOSIn0",
      "e:/kuraveldat/複本41"};
  EXPECT_EQ(Tree(), kept);
}

// One level at a time: when a folder cannot be made (here a file stands in
// its place), nothing is made below it, and a data drive that is not
// mapped gets nothing at all.
TEST_F(DriveListTest, EnsureDataFoldersMakesOneLevelAtATime) {
  File("e:/KURAVELDAT", "not a folder");
  File("c:/KV41LENV", "not a folder");
  DriveState drives;
  drives.dataDrive = u"E:";
  EnsureDataFolders(services_, drives);
  EXPECT_EQ(Tree(), (std::vector<std::string>{"c:", "c:/KV41LENV", "c:/KV41TMP", "d:", "e:",
                                               "e:/KURAVELDAT"}));

  fs::remove(Host("c:/KV41LENV"));
  drives.dataDrive = u"X:";
  EnsureDataFolders(services_, drives);
  EXPECT_EQ(Tree(), (std::vector<std::string>{"c:", "c:/KV41LENV", "c:/KV41LENV/KVZ",
                                               "c:/KV41TMP", "d:", "e:", "e:/KURAVELDAT"}));
}

// A root list naming a data drive that does not exist: the message names
// it, the prefixes are emptied as start-up does, and the data folders are
// made on the current drive.
TEST_F(DriveListTest, BadRootListThenFoldersOnTheCurrentDrive) {
  Folder("c:/KV41");
  Folder("e:/KURAVELGYO");
  File("d:/DriveList.txt", "C\r\nQ\r\nE\r\n\r\n\r\n\r\n");
  files_->Drives().SetCurrentDrive(u'd');
  DriveState drives;
  ASSERT_EQ(LoadDriveList(services_, drives), -4);
  EXPECT_EQ(Messages(),
            std::vector<std::u16string>{u"運用ドライブの設定が不正です！Q:/"});
  drives.systemDrive.clear();
  drives.dataDrive.clear();
  drives.gyoumuDrive.clear();
  EnsureDataFolders(services_, drives);
  EXPECT_TRUE(fs::is_directory(Host("d:/KURAVELDAT/ZBDATA41")));
  EXPECT_TRUE(fs::is_directory(Host("d:/KURAVELDAT/複本41")));
  EXPECT_FALSE(fs::exists(Host("c:/KURAVELDAT")));
}

TEST(DlistCaptionTest, WorkingDriveAndPrefixes) {
  DriveState drives;
  drives.systemDrive = u"C:";
  drives.dataDrive = u"D:";
  drives.gyoumuDrive = u"E:";
  EXPECT_EQ(DlistCaption(u'd', drives), u"D://C:/D:/E:");
  EXPECT_EQ(DlistCaption(u'c', DriveState{}), u"C:////");
}

}  // namespace
}  // namespace kv
