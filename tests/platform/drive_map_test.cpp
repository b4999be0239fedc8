#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/files.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// A throw-away folder tree for one test.
class TempTree {
 public:
  TempTree() {
    std::string pattern = (fs::temp_directory_path() / "kvdrive.XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~TempTree() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string Path(const std::string& rel) const { return root_ + "/" + rel; }
  void Folder(const std::string& rel) const { fs::create_directories(Path(rel)); }
  void File(const std::string& rel, const std::string& bytes = "x") const {
    fs::create_directories(fs::path(Path(rel)).parent_path());
    std::ofstream(Path(rel), std::ios::binary) << bytes;
  }
  void Link(const std::string& rel, const std::string& target) const {
    fs::create_symlink(target, Path(rel));
  }

 private:
  std::string root_;
};

class DriveMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.File("dosdevices/c:/KURAVELDAT/Ebase41");
    tree_.File("dosdevices/c:/KURAVELDAT/複本41/HUKU1.txt");
    tree_.Folder("dosdevices/c:/ＡＢＣ");
    tree_.Folder("dosdevices/c:/Twin/Abc");
    tree_.Folder("dosdevices/c:/Twin/ABC");
    tree_.Folder("dosdevices/D:/Data");  // an entry in upper case
    tree_.File("share/KURAVELGYO/KVI/school41.txt");
    tree_.Link("dosdevices/x:", tree_.Path("share"));  // a mounted share
    tree_.Link("dosdevices/y:", tree_.Path("unmounted"));
    tree_.File("dosdevices/z:");  // an entry that is no folder
  }

  std::string Dos() const { return tree_.Path("dosdevices"); }

  TempTree tree_;
};

TEST_F(DriveMapTest, ResolvesToExistingSpellingOrGivenOne) {
  const struct {
    std::u16string path;
    std::string expected;  // below the temporary tree
  } cases[] = {
      {u"C:\\KURAVELDAT\\Ebase41", "dosdevices/c:/KURAVELDAT/Ebase41"},
      {u"c:\\kuraveldat\\EBASE41", "dosdevices/c:/KURAVELDAT/Ebase41"},
      {u"C:/KURAVELDAT//Ebase41", "dosdevices/c:/KURAVELDAT/Ebase41"},
      {u"C:\\\\KURAVELDAT\\Ebase41\\", "dosdevices/c:/KURAVELDAT/Ebase41"},
      // A new name keeps its spelling, below a matched folder too.
      {u"C:\\kuraveldat\\NewFile.TXT", "dosdevices/c:/KURAVELDAT/NewFile.TXT"},
      {u"C:\\kuraveldat\\New\\Sub.txt", "dosdevices/c:/KURAVELDAT/New/Sub.txt"},
      {u"C:\\KURAVELDAT\\複本41\\huku1.TXT", "dosdevices/c:/KURAVELDAT/複本41/HUKU1.txt"},
      {u"C:\\ａｂｃ", "dosdevices/c:/ＡＢＣ"},
      // Two names that differ only in case: the exact one, else the first in byte order.
      {u"C:\\twin\\Abc", "dosdevices/c:/Twin/Abc"},
      {u"C:\\twin\\abc", "dosdevices/c:/Twin/ABC"},
      // The current drive, from its root.
      {u"\\KURAVELDAT\\Ebase41", "dosdevices/c:/KURAVELDAT/Ebase41"},
      {u"KURAVELDAT\\Ebase41", "dosdevices/c:/KURAVELDAT/Ebase41"},
      {u"C:", "dosdevices/c:"},
      {u"C:\\", "dosdevices/c:"},
      {u"\\", "dosdevices/c:"},
      {u"d:\\data\\x", "dosdevices/D:/Data/x"},
      {u"X:\\kuravelgyo\\kvi\\SCHOOL41.TXT", "dosdevices/x:/KURAVELGYO/KVI/school41.txt"},
  };
  DriveMap map(Dos());
  for (const auto& c : cases) {
    auto host = map.Resolve(c.path);
    ASSERT_TRUE(host.has_value()) << c.expected;
    EXPECT_EQ(*host, tree_.Path(c.expected));
  }
}

TEST_F(DriveMapTest, RefusesPathsThatLeaveTheDriveOrNameNone) {
  const std::u16string refused[] = {
      u"",
      u"C:\\..\\etc\\passwd",
      u"C:\\KURAVELDAT\\..\\..\\x",
      u"..\\x",
      u"C:\\.\\KURAVELDAT",
      u"C:\\KURAVELDAT\\.",
      u"C:\\a\\D:\\b",            // a drive inside the path
      u"C:\\a\\b:stream",
      std::u16string(u"C:\\a\0b", 6),
      u"\\\\server\\share\\x",
      u"//server/share",
      u"Q:\\a",                   // no such drive
      u"Y:\\a",                   // a link to a share that is not there
      u"Z:\\a",                   // an entry that is no folder
      u"1:\\a",
      u"Ｃ:\\a",
      u":\\KV41",                 // an empty drive-list line
      u"EE:\\KV41",               // a drive-list line of two letters
  };
  DriveMap map(Dos());
  for (const auto& path : refused) {
    EXPECT_FALSE(map.Resolve(path).has_value()) << std::string(path.begin(), path.end());
  }
}

TEST_F(DriveMapTest, CurrentDriveServesPathsWithoutLetter) {
  DriveMap map(Dos());
  EXPECT_EQ(map.CurrentDrive(), u'c');
  map.SetCurrentDrive(u'D');
  EXPECT_EQ(map.CurrentDrive(), u'd');
  EXPECT_EQ(map.Resolve(u"\\data"), tree_.Path("dosdevices/D:/Data"));
  map.SetCurrentDrive(u'1');  // not a letter: ignored
  EXPECT_EQ(map.CurrentDrive(), u'd');
  map.SetCurrentDrive(u'q');  // unmapped: paths on it resolve to nothing
  EXPECT_FALSE(map.Resolve(u"\\KURAVELDAT").has_value());
  EXPECT_TRUE(map.Resolve(u"C:\\KURAVELDAT").has_value());
}

TEST_F(DriveMapTest, DriveFolderAcceptsEitherCase) {
  DriveMap map(Dos());
  EXPECT_EQ(map.DriveFolder(u'C'), tree_.Path("dosdevices/c:"));
  EXPECT_EQ(map.DriveFolder(u'd'), tree_.Path("dosdevices/D:"));
  EXPECT_EQ(map.DriveFolder(u'x'), tree_.Path("dosdevices/x:"));
  EXPECT_FALSE(map.DriveFolder(u'y').has_value());
  EXPECT_FALSE(map.DriveFolder(u'z').has_value());
  EXPECT_FALSE(map.DriveFolder(u'!').has_value());
}

TEST_F(DriveMapTest, DriveOfFindsTheDriveHoldingAFolder) {
  DriveMap map(Dos(), u'D');
  EXPECT_EQ(map.DriveOf(tree_.Path("dosdevices/c:/KURAVELDAT")), u'c');
  EXPECT_EQ(map.DriveOf(tree_.Path("dosdevices/c:")), u'c');
  // A share is known by where its link points.
  EXPECT_EQ(map.DriveOf(tree_.Path("share/KURAVELGYO")), u'x');
  EXPECT_EQ(map.DriveOf(tree_.Path("dosdevices/x:/KURAVELGYO/KVI")), u'x');
  // Outside every drive: the default drive.
  EXPECT_EQ(map.DriveOf(tree_.Path("")), u'd');
  EXPECT_EQ(map.DriveOf(tree_.Path("dosdevices/c:x")), u'd');
  EXPECT_EQ(map.DriveOf("/nonexistent/folder"), u'd');
}

TEST_F(DriveMapTest, EnsureLocalDriveMakesPrivateFolders) {
  std::string dos = tree_.Path("fresh/home/dosdevices");
  DriveMap map(dos);
  EXPECT_FALSE(map.DriveFolder(u'c').has_value());
  ASSERT_TRUE(map.EnsureLocalDrive());
  ASSERT_EQ(map.DriveFolder(u'c'), dos + "/c:");
  struct stat st;
  ASSERT_EQ(::stat((dos + "/c:").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(dos.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(map.EnsureLocalDrive());  // already there

  // A "c:" entry that is no folder cannot be made one.
  tree_.File("other/c:");
  EXPECT_FALSE(DriveMap(tree_.Path("other")).EnsureLocalDrive());
}

}  // namespace
}  // namespace kv
