// The index-key bucket files, byte for byte, on a real drive tree.
#include "formats/index_buckets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "formats/store_fixture.h"
#include "platform/cp932.h"
#include "platform/text.h"
#include "support/child_process.h"

namespace kv {
namespace {

using kvtest::StoreFixture;

TEST(IndexBucketOf, LowSevenBitsOfTheFirstThreeUnits) {
  const IndexBucket abc = IndexBucketOf(u"D:", u"abc");
  EXPECT_EQ(abc.folder, u"D:\\KURAVELIDX\\97\\98");
  EXPECT_EQ(abc.path, u"D:\\KURAVELIDX\\97\\98\\99");
  EXPECT_EQ(abc.lockName, u"index9798");
  // 東 is U+6771: 0x71 = 113.
  EXPECT_EQ(IndexBucketOf(u"", u"東京都").path,
            u"\\KURAVELIDX\\113\\" + IntText(u'京' % 128) + u"\\" + IntText(u'都' % 128));
}

TEST(IndexAccessionText, NoLeadingZeros) {
  EXPECT_EQ(IndexAccessionText(123), u"123");
  EXPECT_EQ(IndexAccessionText(7), u"7");
  EXPECT_EQ(IndexAccessionText(999999), u"999999");
  EXPECT_EQ(IndexAccessionText(1234567), u"234567");
}

TEST(UpdateIndexBucket, OneLinePerAccessionAndKey) {
  EXPECT_EQ(UpdateIndexBucket("", u"12", u"abc"), "12,abc,1\r\n");
  // The same line again: unchanged.
  EXPECT_EQ(UpdateIndexBucket("12,abc,1\r\n", u"12", u"abc"), "12,abc,1\r\n");
  // Another key of the same accession in the bucket: a second line.
  EXPECT_EQ(UpdateIndexBucket("12,abc,1\r\n", u"12", u"abcd"), "12,abc,1\r\n12,abcd,1\r\n");
  // A line of the same accession and key is rewritten with ",1".
  EXPECT_EQ(UpdateIndexBucket("5,abc,1\r\n12,abc,0\r\n7,abc,1\r\n", u"12", u"abc"),
            "5,abc,1\r\n12,abc,1\r\n7,abc,1\r\n");
  // The accession field must match whole: 112 is not 12.
  EXPECT_EQ(UpdateIndexBucket("112,abc,1\r\n", u"12", u"abc"), "112,abc,1\r\n12,abc,1\r\n");
  // A peer's line that does not decode stays byte for byte; a file without a
  // final line end gets one.
  EXPECT_EQ(UpdateIndexBucket("5,ab\x85\x40\xff,1", u"12", u"abc"),
            "5,ab\x85\x40\xff,1\r\n12,abc,1\r\n");
}

// A key character that code page 932 cannot hold is written as "?", and the
// stored line matches the key again, so a second save adds nothing.
TEST(UpdateIndexBucket, KeyOutsideTheCodePageMatchesItsStoredLine) {
  EXPECT_EQ(StoredIndexKey(u"ab\u00e9"), u"ab?");
  const std::string once = UpdateIndexBucket("", u"12", u"ab\u00e9");
  EXPECT_EQ(once, "12,ab?,1\r\n");
  EXPECT_EQ(UpdateIndexBucket(once, u"12", u"ab\u00e9"), once);
}

class IndexBucketFileTest : public StoreFixture {
 protected:
  std::string Bucket(std::u16string_view key) {
    return tree.ReadHost(IndexBucketOf(u"D:", key).path);
  }
};

TEST_F(IndexBucketFileTest, FirstKeyMakesTheFoldersAndTheFile) {
  ctx->lockLevel = 0;
  EXPECT_EQ(AddIndexKey(*ctx, u"12", u"abc"), kIndexKeyWritten);
  EXPECT_TRUE(std::filesystem::is_directory(tree.Host(u"D:\\KURAVELIDX\\97\\98")));
  EXPECT_EQ(Bucket(u"abc"), "12,abc,1\r\n");
  EXPECT_EQ(AddIndexKey(*ctx, u"12", u"abc"), kIndexKeyWritten);
  EXPECT_EQ(AddIndexKey(*ctx, u"12", u"abcd"), kIndexKeyWritten);
  EXPECT_EQ(AddIndexKey(*ctx, u"123", u"東京都"), kIndexKeyWritten);
  EXPECT_EQ(Bucket(u"abc"), "12,abc,1\r\n12,abcd,1\r\n");
  EXPECT_EQ(Bucket(u"東京都"), "123," + EncodeCp932(u"東京都") + ",1\r\n");
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(IndexBucketFileTest, NamedLockFromLevelTwoReleasedAfterwards) {
  ctx->lockLevel = 2;
  EXPECT_EQ(AddIndexKey(*ctx, u"12", u"abc"), kIndexKeyWritten);
  EXPECT_EQ(Bucket(u"abc"), "12,abc,1\r\n");
  EXPECT_FALSE(tree.HostExists(LockPath(u"index9798")));
}

TEST_F(IndexBucketFileTest, RefusedLockWritesNothingAndShowsNothing) {
  ctx->lockLevel = 2;
  PlaceLock(u"index9798", "3\r\n");
  EXPECT_EQ(AddIndexKey(*ctx, u"12", u"abc"), kIndexLockRefused);
  EXPECT_FALSE(tree.HostExists(u"D:\\KURAVELIDX\\97\\98\\99"));
  // The other terminal's lock stays.
  EXPECT_EQ(tree.ReadHost(LockPath(u"index9798")), "3\r\n");
  EXPECT_TRUE(boxes.shown().empty());
  // Another bucket is written.
  EXPECT_EQ(AddIndexKey(*ctx, u"12", u"xyz"), kIndexKeyWritten);
}

TEST_F(IndexBucketFileTest, UnreadableBucketGivesItsErrorAndReleasesTheLock) {
  ctx->lockLevel = 2;
  std::filesystem::create_directories(tree.Host(u"D:\\KURAVELIDX\\97\\98\\99"));
  IndexWriteError error;
  EXPECT_EQ(AddIndexKey(*ctx, u"12", u"abc", &error), kIndexReadFailed);
  EXPECT_EQ(error.result, kIndexReadFailed);
  EXPECT_NE(error.text.find(u"D:\\KURAVELIDX\\97\\98\\99"), std::u16string::npos);
  EXPECT_FALSE(tree.HostExists(LockPath(u"index9798")));
}

// ---- Two terminals writing the same bucket ----

// A clock whose one-second lock waits take a tenth of that, so that a
// contended named lock is waited for as the real program waits, quickly;
// the 31 looks still outlast the other terminal's holds on a loaded machine
// (the lock is polled, so a waiter can miss several short releases).
class FastClock final : public Clock {
 public:
  DateTime Now() override { return DateTime{}; }
  void SleepMs(int64_t ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms / 10 + 1));
  }
};

// args: tree root, lock level, terminal, first accession, count.
KV_CHILD("index-bucket-writer", args) {
  kvtest::DriveTree tree(args.at(0), true);
  FastClock clock;
  Services services;
  services.files = &tree.Files();
  services.clock = &clock;
  StoreContext ctx{services, u"D:", u"C:", std::stoi(args.at(1)), 30, std::stoi(args.at(2)),
                   {}, {}, {}};
  const int first = std::stoi(args.at(3));
  const int count = std::stoi(args.at(4));
  for (int i = 0; i < count; ++i) {
    if (AddIndexKey(ctx, IndexAccessionText(first + i), u"図書館") != kIndexKeyWritten) return 1;
  }
  return 0;
}

class IndexBucketTwoTerminalsTest : public StoreFixture,
                                    public ::testing::WithParamInterface<int> {};

TEST_P(IndexBucketTwoTerminalsTest, NoLineIsLost) {
  constexpr int kEach = 40;
  const std::string level = std::to_string(GetParam());
  const pid_t a = kvtest::StartChild("index-bucket-writer",
                                     {tree.Root(), level, "3", "1000", std::to_string(kEach)});
  const pid_t b = kvtest::StartChild("index-bucket-writer",
                                     {tree.Root(), level, "4", "2000", std::to_string(kEach)});
  EXPECT_EQ(kvtest::WaitChild(a), 0);
  EXPECT_EQ(kvtest::WaitChild(b), 0);
  const std::vector<ByteLine> lines =
      SplitByteLines(tree.ReadHost(IndexBucketOf(u"D:", u"図書館").path));
  ASSERT_EQ(lines.size(), 2u * kEach);
  std::vector<std::u16string> expected;
  for (int first : {1000, 2000}) {
    for (int i = 0; i < kEach; ++i) expected.push_back(IntText(first + i) + u",図書館,1");
  }
  std::vector<std::u16string> got;
  for (const ByteLine& line : lines) got.push_back(line.text);
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
}

// Level 0: only the advisory lock between this program's terminals; level
// 2: the named lock as well.
INSTANTIATE_TEST_SUITE_P(Levels, IndexBucketTwoTerminalsTest, ::testing::Values(0, 2));

TEST(TienIndexQueueLine, SplitAtTheFirstComma) {
  EXPECT_EQ(TienIndexQueueLine(u"12", u"abc"), u"12,abc");
  const auto entry = SplitTienIndexQueueLine(u"12,a,b c");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->accessionText, u"12");
  EXPECT_EQ(entry->key, u"a,b c");
  EXPECT_FALSE(SplitTienIndexQueueLine(u"12").has_value());
}

}  // namespace
}  // namespace kv
