#include "environment/kidou_menu_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/store_fixture.h"

namespace kv {
namespace {

// The store fixture's tree: business data and the lock folder on C:,
// terminal 7. The running-programs list of terminal 7 with the line of
// program 5 before this program's.
class KidouMenuListTest : public kvtest::StoreFixture {
 protected:
  static constexpr std::u16string_view kList = u"C:\\KURAVELGYO\\KIDOU41\\kidoumenu7.txt";
  const std::string kOther = "5,\x83\x4A\x83\x5E\x83\x8D\x83\x4F";  // 5,カタログ
  const std::string kOurs = "19,\x8F\x91\x8E\x8F\x93\x6F\x98\x5E";  // 19,書誌登録

  KidouMenuListTest() {
    tree.Files().MakeFolders(u"C:\\KURAVELGYO\\KIDOU41");
    tree.WriteHost(kList, kOther + "\r\n" + kOurs + "\r\n");
  }
  std::string List() const { return tree.ReadHost(kList); }
  bool LockFileThere() const { return tree.HostExists(LockPath(u"kidoumenu")); }
};

TEST_F(KidouMenuListTest, EntersAndRemovesThisProgramsLineUnderTheLock) {
  for (int level : {0, 1, 3}) {
    SCOPED_TRACE(level);
    ctx->lockLevel = level;
    EXPECT_EQ(UpdateKidouMenuList(*ctx, 19, 1), 0);
    EXPECT_EQ(List(), kOther + "\r\n" + kOurs + "\r\n");
    EXPECT_FALSE(LockFileThere());
    EXPECT_EQ(UpdateKidouMenuList(*ctx, 19, 0), 0);
    EXPECT_EQ(List(), kOther + "\r\n");
    EXPECT_FALSE(LockFileThere());
  }
  EXPECT_EQ(clock.SleptMs(), 0);
}

// Another terminal holds the lock: the list is not touched and that
// terminal's lock stays. At level 0 no lock is asked for: the list is
// rewritten and the other terminal's lock file still stays.
TEST_F(KidouMenuListTest, ALockHeldElsewhereIsNeverReleased) {
  PlaceLock(u"kidoumenu", "3\r\n");
  ctx->lockLevel = 1;
  ctx->lockRetryCount = 2;
  EXPECT_EQ(UpdateKidouMenuList(*ctx, 19, 0), kKidouMenuLockRefused);
  EXPECT_EQ(List(), kOther + "\r\n" + kOurs + "\r\n");
  EXPECT_EQ(tree.ReadHost(LockPath(u"kidoumenu")), "3\r\n");
  EXPECT_GT(clock.SleptMs(), 0);

  ctx->lockLevel = 0;
  EXPECT_EQ(UpdateKidouMenuList(*ctx, 19, 0), 0);
  EXPECT_EQ(List(), kOther + "\r\n");
  EXPECT_EQ(tree.ReadHost(LockPath(u"kidoumenu")), "3\r\n");
}

// At level 0 this terminal's own or an empty lock file left behind goes.
TEST_F(KidouMenuListTest, LevelZeroStillReleasesAnOwnOrEmptyLock) {
  ctx->lockLevel = 0;
  for (std::string_view content : {"7\r\n", ""}) {
    PlaceLock(u"kidoumenu", content);
    EXPECT_EQ(UpdateKidouMenuList(*ctx, 19, 1), 0);
    EXPECT_FALSE(LockFileThere());
  }
}

TEST_F(KidouMenuListTest, AMissingListIsCreatedAndAMissingFolderGivesUpSilently) {
  tree.Files().Delete(kList);
  EXPECT_EQ(UpdateKidouMenuList(*ctx, 19, 0), 0);
  EXPECT_EQ(List(), "");
  EXPECT_TRUE(tree.HostExists(kList));

  std::filesystem::remove_all(tree.Host(u"C:\\KURAVELGYO\\KIDOU41"));
  EXPECT_EQ(UpdateKidouMenuList(*ctx, 19, 1), 0);
  EXPECT_FALSE(tree.HostExists(kList));
  EXPECT_FALSE(LockFileThere());
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(KidouMenuListTest, CheckMenuUpdateReadsTheBuildList) {
  EXPECT_EQ(CheckMenuUpdate(services, u"D:"), -1);
  tree.Files().MakeFolders(u"D:\\KV41\\Menu");
  tree.WriteHost(u"D:\\KV41\\Menu\\kv41bldlist.txt", "5,300\r\n19,128\r\n");
  EXPECT_EQ(CheckMenuUpdate(services, u"D:"), 0);
  tree.WriteHost(u"D:\\KV41\\Menu\\kv41bldlist.txt", "5,300\r\n19,130\r\n");
  EXPECT_EQ(CheckMenuUpdate(services, u"D:"), 1);
}

}  // namespace
}  // namespace kv
