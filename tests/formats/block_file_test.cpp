/*
 * Exercises numbered records kept in block files of 1000 fixed-size slots: record n lives in block
 * (n - 1) / 1000 at slot (n - 1) % 1000, with 4096 bytes per Bsyosi slot and 1024 per Lsyosi slot.
 * Tests write and read through the kv functions, then compare the raw bytes on the host with
 * freshly built slots. The fixture supplies the shared ctx, state, clock and drive tree. Later
 * tests put a forwarding Files in between to force failures and races, or kill a child process in
 * the middle of creating a block.
 */
#include "formats/block_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "formats/haita_lock.h"
#include "store_fixture.h"
#include "support/child_process.h"

namespace {

using kv::SlotKind;
using kvtest::Utf16Le;

// Block 0 of each kind, which holds the numbers 1 to 1000.
constexpr char16_t kB0[] = u"D:\\KURAVELDAT\\ZBDATA41\\BSYOSIn0";
constexpr char16_t kL0[] = u"D:\\KURAVELDAT\\ZLDATA41\\LSYOSIn0";

class BlockFileTest : public kvtest::StoreFixture {};

// The first write into a block creates the file at its full size, 1000 × 4096 = 4,096,000 bytes or
// 1000 × 1024 = 1,024,000. Slots not yet written hold blanks that already carry their own number,
// so the slot at offset 4096 is the blank for number 2.
TEST_F(BlockFileTest, FirstSaveCreatesBothBlocksAndFillsSlot0) {
  ASSERT_EQ(kv::WriteBsyosiRecord(*ctx, state, 1, u",$Aタイトル,$$"), 0);
  ASSERT_EQ(kv::WriteLsyosiRecord(*ctx, 1, u",$a1,$$"), 0);

  const std::string b = tree.ReadHost(kB0);
  ASSERT_EQ(b.size(), 4096000u);
  EXPECT_EQ(b.substr(0, 4096), kv::BuildRecordSlot(SlotKind::kBsyosi, 1, u",$Aタイトル,$$"));
  EXPECT_EQ(b.substr(4096, 4096), kv::BuildBlankSlot(SlotKind::kBsyosi, 2));
  EXPECT_EQ(b.substr(999 * 4096), kv::BuildBlankSlot(SlotKind::kBsyosi, 1000));
  const std::string l = tree.ReadHost(kL0);
  ASSERT_EQ(l.size(), 1024000u);
  EXPECT_EQ(l.substr(0, 1024), kv::BuildRecordSlot(SlotKind::kLsyosi, 1, u",$a1,$$"));
  EXPECT_EQ(l.substr(999 * 1024), kv::BuildBlankSlot(SlotKind::kLsyosi, 1000));

  // The block locks were taken and given back.
  EXPECT_FALSE(tree.HostExists(LockPath(u"bsyosi410")));
  EXPECT_FALSE(tree.HostExists(LockPath(u"lsyosi410")));
}

TEST_F(BlockFileTest, SlotAddressingInAFurtherBlock) {
  // (2001 - 1) / 1000 = 2 and the remainder is 0, so the record opens block 2 at offset 0.
  ASSERT_EQ(kv::WriteBsyosiRecord(*ctx, state, 2001, u",$Ax,$$"), 0);
  EXPECT_EQ(state.highestBlockNumber, 2);
  const std::string b = tree.ReadHost(u"D:\\KURAVELDAT\\ZBDATA41\\BSYOSIn2");
  // "00,002001" is 9 UTF-16 units, or 18 bytes, and ",$Ax,$$" is 7 units, or 14 bytes.
  EXPECT_EQ(b.substr(0, 18 + 14), Utf16Le(u"00,002001,$Ax,$$"));

  // A lower block never lowers the highest block number.
  ASSERT_EQ(kv::WriteBsyosiRecord(*ctx, state, 999999, u",$Ay,$$"), 0);
  ASSERT_EQ(kv::WriteBsyosiRecord(*ctx, state, 5, u",$Az,$$"), 0);
  EXPECT_EQ(state.highestBlockNumber, 999);
  const std::string last = tree.ReadHost(u"D:\\KURAVELDAT\\ZBDATA41\\BSYOSIn999");
  // 999998 / 1000 = 999 with remainder 998, so the largest number sits in the last slot but one.
  // The final slot of block 999 would belong to 1000000, which is out of range.
  EXPECT_EQ(last.substr(998 * 4096, 4096), kv::BuildRecordSlot(SlotKind::kBsyosi, 999999,
                                                                u",$Ay,$$"));

  std::u16string text;
  ASSERT_EQ(kv::ReadBsyosiRecord(*ctx, 2001, text), 1);
  // A read returns the record up to its line end, without the padding that fills the rest of the
  // slot.
  EXPECT_EQ(text, u"00,002001,$Ax,$$\r\n");
}

TEST_F(BlockFileTest, ReadsOfMissingBlankAndShortBlocks) {
  std::u16string memo = u"untouched";
  // A missing block file is not an error: the result is 0, the number is free, and the caller's
  // string is left as it was.
  EXPECT_EQ(kv::ReadBsyosiRecord(*ctx, 1, memo), 0);
  EXPECT_EQ(kv::ReadLsyosiRecord(*ctx, 1, memo), 0);
  EXPECT_EQ(memo, u"untouched");

  ASSERT_EQ(kv::WriteLsyosiRecord(*ctx, 1, u",$a1,$$"), 0);
  ASSERT_EQ(kv::ReadLsyosiRecord(*ctx, 2, memo), 1);
  // A blank slot reads successfully as number and spaces: 9 + 501 + 1 = 511 units, one fewer than
  // the 512 that a 1024-byte slot holds. A result of 1 therefore does not mean that a record was
  // saved there.
  EXPECT_EQ(memo, u"00,000002" + std::u16string(501, u' ') + u"\r");

  // A block cut inside slot 500 (a crash of an old writer): slot 499 reads,
  // slot 500 and every slot after it are short.
  tree.TruncateHost(kL0, 500 * 1024 + 100);
  memo = u"untouched";
  EXPECT_EQ(kv::ReadLsyosiRecord(*ctx, 501, memo), -2);
  EXPECT_EQ(kv::ReadLsyosiRecord(*ctx, 1000, memo), -2);
  EXPECT_EQ(memo, u"untouched");
  // Number 500 is slot 499, which ends exactly at 500 × 1024, just before the 100 leftover bytes.
  EXPECT_EQ(kv::ReadLsyosiRecord(*ctx, 500, memo), 1);
}

TEST_F(BlockFileTest, NumbersOutsideTheRangeNeverReachAFile) {
  ASSERT_EQ(kv::WriteBsyosiRecord(*ctx, state, 1, u",$Aone,$$"), 0);
  const std::string before = tree.ReadHost(kB0);
  // The range must be tested before the arithmetic. Integer division truncates toward zero, so 0
  // and -1 would both lead to block 0, and 1000000 would fit the last slot of block 999.
  for (int bad : {0, -1, -999, 1000000, 2147483647}) {
    std::u16string memo = u"untouched";
    EXPECT_EQ(kv::ReadBsyosiRecord(*ctx, bad, memo), 0) << bad;
    EXPECT_EQ(kv::ReadLsyosiRecord(*ctx, bad, memo), 0) << bad;
    EXPECT_EQ(memo, u"untouched");
    EXPECT_EQ(kv::WriteBsyosiRecord(*ctx, state, bad, u",$Abad,$$"), -1) << bad;
    EXPECT_EQ(kv::WriteLsyosiRecord(*ctx, bad, u",$abad,$$"), -1) << bad;
  }
  EXPECT_EQ(tree.ReadHost(kB0), before);  // accession 1's slot kept
  EXPECT_EQ(state.highestBlockNumber, 0);
  // Just the block made by the first write is there; the refused numbers created no file.
  EXPECT_EQ(tree.Files().List(u"D:\\KURAVELDAT\\ZBDATA41").size(), 1u);
  EXPECT_TRUE(tree.Files().List(u"D:\\KURAVELDAT\\ZLDATA41").empty());
}

TEST_F(BlockFileTest, RefusedBlockLockLeavesTheSlot) {
  // Written before the foreign lock is placed, so the block exists and the refused write has an
  // old value it must not touch.
  ASSERT_EQ(kv::WriteBsyosiRecord(*ctx, state, 3, u",$Aold,$$"), 0);
  PlaceLock(u"bsyosi410", "12\r\n");
  EXPECT_EQ(kv::WriteBsyosiRecord(*ctx, state, 3, u",$Anew,$$"), -4);
  EXPECT_EQ(clock.SleepCalls(), 6);  // lockRetryCount 5: six looks, six waits
  std::u16string memo;
  ASSERT_EQ(kv::ReadBsyosiRecord(*ctx, 3, memo), 1);
  EXPECT_EQ(memo, u"00,000003,$Aold,$$\r\n");
  EXPECT_EQ(tree.ReadHost(LockPath(u"bsyosi410")), "12\r\n");  // not released

  // Below level 3 the block writers take no lock at all.
  ctx->lockLevel = 2;
  EXPECT_EQ(kv::WriteBsyosiRecord(*ctx, state, 3, u",$Anew,$$"), 0);
  EXPECT_EQ(tree.ReadHost(LockPath(u"bsyosi410")), "12\r\n");
}

// A Files whose calls fail as a refusing or failing share would.
class FailingFiles : public kvtest::ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  // While a status is kOk the call goes through to the real files; any other value is returned at
  // once and nothing is done on disk.
  kv::FileStatus writeAt = kv::FileStatus::kOk;
  kv::FileStatus create = kv::FileStatus::kOk;
  kv::FileStatus WriteAt(std::u16string_view p, int64_t o, std::string_view b) override {
    return writeAt == kv::FileStatus::kOk ? inner_.WriteAt(p, o, b) : writeAt;
  }
  kv::FileStatus CreateExclusive(std::u16string_view p, std::string_view b) override {
    return create == kv::FileStatus::kOk ? inner_.CreateExclusive(p, b) : create;
  }
};

TEST_F(BlockFileTest, WriteFailuresBecomeResultCodes) {
  FailingFiles failing(tree.Files());
  // From here ctx works through the wrapper, while the checks go on reading the tree directly.
  UseFiles(failing);
  failing.create = kv::FileStatus::kError;
  EXPECT_EQ(kv::WriteBsyosiRecord(*ctx, state, 1, u",$A,$$"), -1);
  // Creation has to work again, so that the cases below fail in WriteAt and not earlier.
  failing.create = kv::FileStatus::kOk;

  struct {
    kv::FileStatus status;
    // A short write shares the code -4 with a refused lock, so a caller cannot tell the two apart
    // by the result.
    int result;
  } cases[] = {{kv::FileStatus::kShort, -4},
               {kv::FileStatus::kNotFound, -3},
               {kv::FileStatus::kError, -3}};
  for (auto c : cases) {
    failing.writeAt = c.status;
    EXPECT_EQ(kv::WriteLsyosiRecord(*ctx, 1, u",$a,$$"), c.result);
    // The lock is given back on the failure path too.
    EXPECT_FALSE(tree.HostExists(LockPath(u"lsyosi410")));
  }
}

// Another terminal creates the block between our look and our create.
class RacingCreator : public kvtest::ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  // Must be filled before the first write, or the peer would create an empty file.
  std::string peerBlock;
  // Creates the peer's file first and then forwards our own call, which now finds the name taken.
  // Other paths, lock files among them, pass through unchanged. A second attempt to create the
  // same block would fail the expectation inside.
  kv::FileStatus CreateExclusive(std::u16string_view p, std::string_view b) override {
    if (p.ends_with(u"BSYOSIn0")) {
      EXPECT_EQ(inner_.CreateExclusive(p, peerBlock), kv::FileStatus::kOk);
    }
    return inner_.CreateExclusive(p, b);
  }
};

TEST_F(BlockFileTest, ABlockThatAppearedMeanwhileIsUsedNotReplaced) {
  RacingCreator racing(tree.Files());
  racing.peerBlock = kv::BuildBlankBlock(SlotKind::kBsyosi, 0);
  // The peer already wrote its slot 10 into its new block.
  const std::string peerSlot = kv::BuildRecordSlot(SlotKind::kBsyosi, 10, u",$Apeer,$$");
  // Number 10 is slot 9. The replacement is as long as what it replaces, so the block keeps its
  // size.
  racing.peerBlock.replace(9 * 4096, 4096, peerSlot);
  UseFiles(racing);

  ASSERT_EQ(kv::WriteBsyosiRecord(*ctx, state, 1, u",$Aours,$$"), 0);
  const std::string b = tree.ReadHost(kB0);
  ASSERT_EQ(b.size(), 4096000u);
  EXPECT_EQ(b.substr(9 * 4096, 4096), peerSlot);
  EXPECT_EQ(b.substr(0, 4096), kv::BuildRecordSlot(SlotKind::kBsyosi, 1, u",$Aours,$$"));
}

TEST_F(BlockFileTest, ABlockFileReplacedByALinkOutOfTheDriveIsNotWritten) {
  const std::string outside = tree.Root() + "/outside.bin";
  // As large as a whole Bsyosi block, so the length gives no reason to refuse it and the link
  // itself must be noticed.
  const std::string before(4096000, 'o');
  std::ofstream(outside, std::ios::binary) << before;
  std::filesystem::create_symlink(outside, tree.Host(kB0));
  // Not written, and no block file to be had under that name (-2).
  EXPECT_EQ(kv::WriteBsyosiRecord(*ctx, state, 1, u",$Ax,$$"), -2);
  std::u16string memo = u"untouched";
  // Unlike a missing file, which reads as 0, a link in the block's place is an error, so the
  // number is not taken for free.
  EXPECT_EQ(kv::ReadBsyosiRecord(*ctx, 1, memo), -1);
  EXPECT_EQ(memo, u"untouched");
  std::ifstream in(outside, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
  EXPECT_FALSE(tree.HostExists(LockPath(u"bsyosi410")));
}

// ---- Crashes while a block file is created --------------------------------

// Dies (SIGKILL) with the whole block written to its temporary file, right
// before it would be linked into place.
KV_CHILD("store-block-die-before-link", args) {
  kvtest::DriveTree tree(args.at(0), true);
  // The suffix test lets other files be linked normally. SIGKILL cannot be caught, so no
  // destructor or cleanup runs and the temporary file stays behind.
  tree.Files().SetFaultHookForTest([](kv::FileStep step, const std::string& host) {
    if (step == kv::FileStep::kCreateLink && host.ends_with("BSYOSIn0")) ::raise(SIGKILL);
    return 0;
  });
  kv::ManualClock clock;
  kv::Services services;
  services.files = &tree.Files();
  services.clock = &clock;
  kv::StoreContext ctx{services, u"D:", u"C:", 3, 5, 8, {}, {}, {}};
  kv::StoreState state;
  kv::WriteBsyosiRecord(ctx, state, 1, u",$Achild,$$");
  // Reached if the hook never fired; the parent then sees a result other than 128 + SIGKILL and
  // fails.
  return 0;
}

TEST_F(BlockFileTest, KilledBeforeTheLinkLeavesNoBlockFile) {
  const pid_t child = kvtest::StartChild("store-block-die-before-link", {tree.Root()});
  ASSERT_EQ(kvtest::WaitChild(child), 128 + SIGKILL);
  EXPECT_FALSE(tree.HostExists(kB0));
  std::u16string memo;
  EXPECT_EQ(kv::ReadBsyosiRecord(*ctx, 1, memo), 0);  // free, not -2
  // It left its temporary file; the next writer (its first write into the
  // folder) removes it, and creates the whole block.
  const std::string folder = tree.Host(u"D:\\KURAVELDAT\\ZBDATA41");
  const auto temporaries = [&] {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      n += kv::IsTemporaryFileName(entry.path().filename().string()) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(temporaries(), 1);
  ASSERT_EQ(kv::WriteBsyosiRecord(*ctx, state, 1, u",$Aours,$$"), 0);
  EXPECT_EQ(tree.ReadHost(kB0).size(), 4096000u);
  EXPECT_EQ(temporaries(), 0);
}

// Creates holdings blocks 0, 1, 2, … one after the other until killed.
KV_CHILD("store-block-create-loop", args) {
  kvtest::DriveTree tree(args.at(0), true);
  kv::ManualClock clock;
  kv::Services services;
  services.files = &tree.Files();
  services.clock = &clock;
  kv::StoreContext ctx{services, u"D:", u"C:", 0, 5, 8, {}, {}, {}};
  for (int block = 0; block < 999; ++block) {
    // Number block × 1000 + 1 is the first of its block, for example 2001 for block 2, so each
    // pass has to create a new file.
    kv::WriteLsyosiRecord(ctx, block * 1000 + 1, u",$aloop,$$");
  }
  return 0;
}

TEST_F(BlockFileTest, KilledWhileCreatingLeavesNoBlockOrAWholeOne) {
  const std::string folder = tree.Host(u"D:\\KURAVELDAT\\ZLDATA41");
  const pid_t child = kvtest::StartChild("store-block-create-loop", {tree.Root()});
  // Kill it as soon as a temporary file shows that a creation is under way
  // (after a few finished blocks), or after two seconds at the latest.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  bool midCreation = false;
  while (!midCreation && std::chrono::steady_clock::now() < deadline) {
    size_t blocks = 0;
    bool temp = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (kv::IsTemporaryFileName(entry.path().filename().string())) {
        temp = true;
      } else {
        ++blocks;
      }
    }
    // Waiting for three finished blocks makes the kill land in a running series. The temporary
    // file may be linked before the signal arrives, which does no harm because the checks accept
    // either outcome.
    midCreation = temp && blocks >= 3;
  }
  ::kill(child, SIGKILL);
  // The child must be gone before the folder is examined. Its status is not checked, since it may
  // have finished by itself.
  kvtest::WaitChild(child);

  size_t blocks = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (kv::IsTemporaryFileName(name)) continue;
    ++blocks;
    ASSERT_EQ(name.rfind("LSYOSIn", 0), 0u) << name;
    // "LSYOSIn" is 7 characters long, so LSYOSIn12 gives 12 and its last slot must be the blank
    // for 12 × 1000 + 1000 = 13000. The child wrote just the first slot of each block.
    const int block = std::stoi(name.substr(7));
    const std::u16string path = u"D:\\KURAVELDAT\\ZLDATA41\\" + kv::FromUtf8(name);
    const std::string bytes = tree.ReadHost(path);
    ASSERT_EQ(bytes.size(), 1024000u) << name;
    EXPECT_EQ(bytes.substr(999 * 1024), kv::BuildBlankSlot(SlotKind::kLsyosi, block * 1000 + 1000));
  }
  // Without a finished block the loop above would have proved nothing.
  EXPECT_GE(blocks, 1u);
}

}  // namespace
