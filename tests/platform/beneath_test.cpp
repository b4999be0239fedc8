// Symbolic links inside a drive: followed while they stay beneath its root,
// refused when they lead out of it, by openat2 and by the walk that stands
// in for it alike.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/beneath.h"
#include "platform/posix_files.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using kvtest::Put;
using kvtest::Slurp;



// Runs a test once with openat2 and once with the walk.
class BeneathTest : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter picks the resolver before any file call is made. Creating the d: folder also
  // creates dosdevices, which must exist before the x: link can be put in it. Here d: is a real
  // folder, while x: is itself a link to share.
  void SetUp() override {
    UseBeneathWalkForTest(GetParam());
    fs::create_directories(D("KURAVELDAT/Sub"));
    fs::create_directories(Path("outside"));
    fs::create_directories(Path("share/KURAVELGYO"));
    fs::create_directory_symlink(Path("share"), Path("dosdevices/x:"));
    Put(D("KURAVELDAT/real.txt"), "in");
    Put(D("KURAVELDAT/Sub/deep.txt"), "deep");
    Put(Path("outside/target.txt"), "keep");
    Put(Path("share/KURAVELGYO/school41.txt"), "shared");
    files_ = std::make_unique<PosixFiles>(DriveMap(Path("dosdevices")));
  }
  // The switch is set through a free function, not through files_, so it outlives the fixture;
  // without this reset a Walk run would leave it on for later tests.
  void TearDown() override { UseBeneathWalkForTest(false); }
  std::string Path(const std::string& rel) const { return root_ + "/" + rel; }
  std::string D(const std::string& rel) const { return Path("dosdevices/d:/" + rel); }
  // The target is stored as given and need not exist. A relative one is resolved from the folder
  // holding the link, not from the working directory.
  void Link(const std::string& target, const std::string& rel) {
    fs::create_symlink(target, D("KURAVELDAT/" + rel));
  }

  // Declared before root_, which is initialised from it; members are built in declaration order.
  kvtest::TempDir temp_{"kvbeneath"};
  const std::string root_ = temp_.path();
  std::unique_ptr<PosixFiles> files_;
};

TEST_P(BeneathTest, LinksThatStayBeneathTheDriveAreFollowed) {
  Link("real.txt", "in_rel");
  // Climbs to the drive's root and comes back down, so it touches the boundary without crossing
  // it.
  Link("../KURAVELDAT/real.txt", "in_up");
  Link("in_rel", "in_chain");
  fs::create_directory_symlink("Sub", D("KURAVELDAT/in_dir"));
  const struct {
    std::u16string path;
    std::string content, host;  // host: the file that is read and written
  } cases[] = {
      {u"D:\\KURAVELDAT\\in_rel", "in", "KURAVELDAT/real.txt"},
      {u"D:\\KURAVELDAT\\in_up", "in", "KURAVELDAT/real.txt"},
      {u"D:\\KURAVELDAT\\in_chain", "in", "KURAVELDAT/real.txt"},
      {u"D:\\KURAVELDAT\\in_dir\\deep.txt", "deep", "KURAVELDAT/Sub/deep.txt"},
      {u"d:\\kuraveldat\\IN_DIR\\DEEP.TXT", "deep", "KURAVELDAT/Sub/deep.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    // Several cases share one host file, and each leaves it changed, so the content is put back
    // first.
    Put(D(c.host), c.content);
    std::string bytes;
    ASSERT_EQ(files_->ReadWhole(c.path, bytes), FileStatus::kOk);
    EXPECT_EQ(bytes, c.content);
    EXPECT_TRUE(files_->Exists(c.path));
    // The size is that of the file reached: 2 for in_rel, not the 8 characters of its target
    // "real.txt".
    EXPECT_EQ(files_->Size(c.path), static_cast<int64_t>(c.content.size()));
    ASSERT_EQ(files_->WriteAt(c.path, 0, "W"), FileStatus::kOk);
    ASSERT_EQ(files_->Append(c.path, "+"), FileStatus::kOk);
    // WriteAt replaces one byte without truncating and Append adds one: "in" becomes "Wn+", "deep"
    // becomes "Weep+".
    EXPECT_EQ(Slurp(D(c.host)), "W" + c.content.substr(1) + "+");
    EXPECT_TRUE(files_->LockFile(c.path, false).Held());
    EXPECT_TRUE(files_->HostPath(c.path).has_value());
  }
  // The drive's own entry is a link to the mounted share.
  std::string bytes;
  ASSERT_EQ(files_->ReadWhole(u"X:\\KURAVELGYO\\school41.txt", bytes), FileStatus::kOk);
  EXPECT_EQ(bytes, "shared");
  ASSERT_EQ(files_->MakeFolders(u"X:\\KURAVELGYO\\HAITA41"), FileStatus::kOk);
  EXPECT_TRUE(fs::is_directory(Path("share/KURAVELGYO/HAITA41")));
}

TEST_P(BeneathTest, LinksThatLeaveTheDriveAreRefused) {
  const std::string outside = Path("outside/target.txt");
  Link(outside, "out_abs");
  // From KURAVELDAT the three steps up reach d:, dosdevices and the temporary root, one level
  // beyond what is needed to leave the drive.
  Link("../../../outside/target.txt", "out_rel");
  // The first hop stays inside the drive and only the second leaves it, so checking just the first
  // link's target would miss it.
  Link("out_rel", "out_chain");
  Link(D("KURAVELDAT/real.txt"), "in_abs");  // absolute, though it points inside
  Link("loop", "loop");
  fs::create_directory_symlink(Path("outside"), D("KURAVELDAT/out_dir"));
  fs::create_directories(D("KURAVELDAT/ZBDATA41"));
  fs::create_symlink(outside, D("KURAVELDAT/ZBDATA41/BSYOSIn0"));  // a block file
  const std::u16string refused[] = {
      u"D:\\KURAVELDAT\\out_abs",        u"D:\\KURAVELDAT\\out_rel",
      u"D:\\KURAVELDAT\\out_chain",      u"D:\\KURAVELDAT\\in_abs",
      u"D:\\KURAVELDAT\\loop",           u"D:\\KURAVELDAT\\out_dir\\target.txt",
      u"D:\\kuraveldat\\OUT_DIR\\target.TXT", u"D:\\KURAVELDAT\\ZBDATA41\\BSYOSIn0",
  };
  for (const auto& path : refused) {
    SCOPED_TRACE(ToUtf8(path));
    // Filled beforehand to show that a refused read empties the buffer instead of leaving old
    // content.
    std::string bytes = "stale";
    EXPECT_EQ(files_->ReadWhole(path, bytes), FileStatus::kError);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(files_->ReadAt(path, 0, 2, bytes), FileStatus::kError);
    EXPECT_EQ(files_->WriteAt(path, 0, "W"), FileStatus::kError);
    EXPECT_EQ(files_->Append(path, "+"), FileStatus::kError);
    EXPECT_FALSE(files_->Exists(path));
    // -1 keeps a refusal apart from an empty file, whose size would be 0.
    EXPECT_EQ(files_->Size(path), -1);
    EXPECT_FALSE(files_->LockFile(path, true).Held());
    EXPECT_FALSE(files_->HostPath(path).has_value());
  }
  // Here the link is a parent folder, not the last name, so even creating something new would land
  // outside.
  EXPECT_EQ(files_->MakeFolders(u"D:\\KURAVELDAT\\out_dir\\New"), FileStatus::kError);
  EXPECT_EQ(files_->CreateExclusive(u"D:\\KURAVELDAT\\out_dir\\made.txt", "x"),
            FileStatus::kError);
  EXPECT_EQ(files_->ReplaceWhole(u"D:\\KURAVELDAT\\out_dir\\target.txt", "x"),
            FileStatus::kError);
  EXPECT_TRUE(files_->List(u"D:\\KURAVELDAT\\out_dir").empty());
  // Had WriteAt and Append followed out_abs, this would read "Weep+".
  EXPECT_EQ(Slurp(outside), "keep");
  EXPECT_EQ(fs::directory_iterator(Path("outside"))->path().filename(), "target.txt");

  // A whole rewrite or a delete of the link's own name stays inside: the
  // link is replaced or removed, never its target.
  ASSERT_EQ(files_->ReplaceWhole(u"D:\\KURAVELDAT\\out_abs", "mine"), FileStatus::kOk);
  // is_symlink looks at the name itself without following it, so false here means an ordinary file
  // took the link's place.
  EXPECT_FALSE(fs::is_symlink(D("KURAVELDAT/out_abs")));
  EXPECT_EQ(Slurp(D("KURAVELDAT/out_abs")), "mine");
  // The link's own name counts as taken, wherever it leads.
  EXPECT_EQ(files_->CreateExclusive(u"D:\\KURAVELDAT\\out_rel", "x"), FileStatus::kExists);
  ASSERT_EQ(files_->Delete(u"D:\\KURAVELDAT\\out_rel"), FileStatus::kOk);
  EXPECT_FALSE(fs::is_symlink(D("KURAVELDAT/out_rel")));
  EXPECT_EQ(Slurp(outside), "keep");
}

// The parameter reaches SetUp through GetParam; the lambda turns it into the test name's suffix,
// false giving Openat2 and true giving Walk.
INSTANTIATE_TEST_SUITE_P(Openat2AndWalk, BeneathTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Walk" : "Openat2"; });

}  // namespace
}  // namespace kv
