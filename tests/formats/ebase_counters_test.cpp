/*
 * Tests the counter record that terminals share in Ebase41: 128 bytes holding three little-endian
 * 32-bit numbers and a tail that is carried along unchanged. LoadEbaseCounters fills the in-memory
 * state and the label texts and creates a missing file. UpdateEbaseCounters takes the ebase lock
 * at level 2, counts a save into the record on disk, raises the highest numbers and refreshes the
 * labels. The tests plant file contents to play the part of another terminal and compare raw bytes
 * afterwards; the last one kills a child process in mid-update.
 */
#include "formats/ebase_counters.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "formats/block_file.h"
#include "formats/haita_lock.h"
#include "store_fixture.h"
#include "support/child_process.h"

namespace {

constexpr char16_t kEbase[] = u"D:\\KURAVELDAT\\Ebase41";

// Builds file images with the encoder under test, so RecordBytes compares it once with bytes
// written out by hand.
std::string Record(int32_t total, int32_t highest, int32_t block, bool pattern) {
  kv::EbaseCounters c;
  c.totalRegistrations = total;
  c.highestAccession = highest;
  c.highestBlock = block;
  // Bytes other programs of the suite may keep past offset 12.
  if (pattern) {
    // Neighbouring bytes differ, so a shifted or zeroed tail shows up in the comparison.
    for (size_t i = 0; i < c.rest.size(); ++i) c.rest[i] = static_cast<uint8_t>(0xA0 + i);
  }
  return c.Encode();
}

class EbaseCountersTest : public kvtest::StoreFixture {
 protected:
  // Level 2 makes updates ask for the lock; RefusedLockLeavesTheCounters lowers it to show the
  // difference.
  EbaseCountersTest() { ctx->lockLevel = 2; }
  kv::EbaseLabelTexts labels;
};

TEST_F(EbaseCountersTest, RecordBytes) {
  // 1500 is 5DC in hex, stored low byte first as DC 05 00 00 at offset 4.
  std::string expected = {1, 0, 0, 0, static_cast<char>(0xDC), 5, 0, 0, 1, 0, 0, 0};
  expected.resize(128, '\0');
  EXPECT_EQ(Record(1, 1500, 1, false), expected);
  const std::string patterned = Record(-1, 0x7FFFFFFF, 999, true);
  EXPECT_EQ(kv::EbaseCounters::Decode(patterned).Encode(), patterned);
}

TEST_F(EbaseCountersTest, LoadCreatesAMissingFile) {
  // A leftover value that the load must replace with the file's 0.
  state.highestBlockNumber = 5;
  ASSERT_EQ(kv::LoadEbaseCounters(*ctx, state, labels), 0);
  EXPECT_EQ(tree.ReadHost(kEbase), std::string(128, '\0'));
  EXPECT_EQ(labels.llastzn, u"0");
  EXPECT_EQ(labels.ltotalzn, u"0");
  EXPECT_EQ(state.highestBlockNumber, 0);
}

TEST_F(EbaseCountersTest, LoadReadsTheRecordAndToleratesAShortFile) {
  tree.WriteHost(kEbase, Record(42, 1500, 1, true));
  ASSERT_EQ(kv::LoadEbaseCounters(*ctx, state, labels), 0);
  EXPECT_EQ(labels.llastzn, u"1500");
  EXPECT_EQ(labels.ltotalzn, u"42");
  EXPECT_EQ(state.highestBlockNumber, 1);
  EXPECT_EQ(state.ebaseCounters.Encode(), Record(42, 1500, 1, true));

  // Six bytes: the total whole, the low half of the highest number.
  tree.WriteHost(kEbase, std::string{5, 0, 0, 0, 0x10, 0x27});
  // The bytes 10 27 read as 2710 hex, which is 10000. The absent upper half and the block number
  // count as zero.
  ASSERT_EQ(kv::LoadEbaseCounters(*ctx, state, labels), 0);
  EXPECT_EQ(labels.ltotalzn, u"5");
  EXPECT_EQ(labels.llastzn, u"10000");
  EXPECT_EQ(state.highestBlockNumber, 0);
  EXPECT_EQ(tree.ReadHost(kEbase).size(), 6u);  // a load never writes an existing file
}

TEST_F(EbaseCountersTest, FirstSaveIntoAFreshFile) {
  // Leaves block 1 in the state, from where the update takes it into the record.
  ASSERT_EQ(kv::WriteBsyosiRecord(*ctx, state, 1500, u",$Ax,$$"), 0);
  ASSERT_EQ(kv::UpdateEbaseCounters(*ctx, state, 1500, true, labels), 0);
  // Created whole, counted whatever the existing-record flag says.
  EXPECT_EQ(tree.ReadHost(kEbase), Record(1, 1500, 1, false));
  EXPECT_EQ(labels.llastzn, u"1500");
  EXPECT_EQ(labels.ltotalzn, u"1");
  // A successful update gives its lock back.
  EXPECT_FALSE(tree.HostExists(LockPath(u"ebase")));
}

TEST_F(EbaseCountersTest, UpdateCountsIntoTheFileAsItIsNow) {
  tree.WriteHost(kEbase, Record(10, 5000, 4, true));
  ASSERT_EQ(kv::LoadEbaseCounters(*ctx, state, labels), 0);
  // Another terminal counted three saves since our start.
  tree.WriteHost(kEbase, Record(13, 7000, 6, true));

  // Both 1 and 1200 lie below the file's 6 and 7000, so only the total moves. It goes from 13 to
  // 14, not from the loaded 10 to 11.
  state.highestBlockNumber = 1;
  ASSERT_EQ(kv::UpdateEbaseCounters(*ctx, state, 1200, false, labels), 0);
  EXPECT_EQ(tree.ReadHost(kEbase), Record(14, 7000, 6, true));
  EXPECT_EQ(labels.ltotalzn, u"14");
  EXPECT_EQ(labels.llastzn, u"7000");

  // Now both numbers exceed the stored ones and replace them.
  state.highestBlockNumber = 8;
  ASSERT_EQ(kv::UpdateEbaseCounters(*ctx, state, 8500, false, labels), 0);
  EXPECT_EQ(tree.ReadHost(kEbase), Record(15, 8500, 8, true));

  // A correction of a registered number does not count, but rewrites.
  labels = {};
  // 9999 is above the stored 8500 and still does not become the highest number. The blanked labels
  // are filled again from the record.
  ASSERT_EQ(kv::UpdateEbaseCounters(*ctx, state, 9999, true, labels), 0);
  EXPECT_EQ(tree.ReadHost(kEbase), Record(15, 8500, 8, true));
  EXPECT_EQ(labels.ltotalzn, u"15");
}

TEST_F(EbaseCountersTest, AShortFileIsNotTrustedAtUpdate) {
  tree.WriteHost(kEbase, Record(10, 5000, 4, false));
  ASSERT_EQ(kv::LoadEbaseCounters(*ctx, state, labels), 0);
  // Ten bytes end in the middle of the block number. A load would fill the gap with zeros, but an
  // update falls back on the counters loaded before.
  tree.TruncateHost(kEbase, 10);
  ASSERT_EQ(kv::UpdateEbaseCounters(*ctx, state, 100, false, labels), 0);
  EXPECT_EQ(tree.ReadHost(kEbase), Record(11, 5000, 4, false));  // from memory, whole again
}

TEST_F(EbaseCountersTest, RefusedLockLeavesTheCounters) {
  tree.WriteHost(kEbase, Record(10, 5000, 4, false));
  // The lock belongs to terminal 3, so the update gives up with -3 after six sleeps and must not
  // remove it.
  PlaceLock(u"ebase", "3\r\n");
  EXPECT_EQ(kv::UpdateEbaseCounters(*ctx, state, 6000, false, labels), -3);
  EXPECT_EQ(clock.SleepCalls(), 6);
  EXPECT_EQ(tree.ReadHost(kEbase), Record(10, 5000, 4, false));
  EXPECT_EQ(tree.ReadHost(LockPath(u"ebase")), "3\r\n");

  // Below level 2 no lock is asked for.
  ctx->lockLevel = 1;
  // Terminal 3's lock file is still there and no longer matters.
  EXPECT_EQ(kv::UpdateEbaseCounters(*ctx, state, 6000, false, labels), 0);
  EXPECT_EQ(tree.ReadHost(kEbase), Record(11, 6000, 4, false));
}

TEST_F(EbaseCountersTest, NumbersOutsideTheRangeAreNotCounted) {
  tree.WriteHost(kEbase, Record(10, 5000, 4, false));
  // Values on either side of the range return -2 and leave the file as it was.
  EXPECT_EQ(kv::UpdateEbaseCounters(*ctx, state, 0, false, labels), -2);
  EXPECT_EQ(kv::UpdateEbaseCounters(*ctx, state, 1000000, false, labels), -2);
  EXPECT_EQ(tree.ReadHost(kEbase), Record(10, 5000, 4, false));
}

// Dies between the read of the counters and their write.
class DieAtCountersWrite : public kvtest::ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  kv::FileStatus WriteAt(std::u16string_view p, int64_t o, std::string_view b) override {
    // SIGKILL cannot be caught and runs no destructors, so the lock stays behind as after a crash.
    // Writes to other files, the lock included, go through.
    if (p.ends_with(u"Ebase41")) ::raise(SIGKILL);
    return inner_.WriteAt(p, o, b);
  }
};

KV_CHILD("store-ebase-die-before-write", args) {
  kvtest::DriveTree tree(args.at(0), true);
  DieAtCountersWrite dying(tree.Files());
  kv::ManualClock clock;
  kv::Services services;
  services.files = &dying;
  services.clock = &clock;
  // The 2 is the lock level, and the 8 is the terminal number the parent later finds in the lock
  // file.
  kv::StoreContext ctx{services, u"D:", u"C:", 2, 5, 8, {}, {}, {}};
  kv::StoreState state;
  kv::EbaseLabelTexts labels;
  kv::UpdateEbaseCounters(ctx, state, 7777, false, labels);
  return 0;
}

TEST_F(EbaseCountersTest, KilledBetweenReadAndWriteLeavesTheWholeRecord) {
  tree.WriteHost(kEbase, Record(10, 5000, 4, true));
  const pid_t child = kvtest::StartChild("store-ebase-die-before-write", {tree.Root()});
  // WaitChild reports death by a signal as 128 plus its number, which proves the child reached the
  // write instead of returning 0.
  ASSERT_EQ(kvtest::WaitChild(child), 128 + SIGKILL);
  EXPECT_EQ(tree.ReadHost(kEbase), Record(10, 5000, 4, true));
  // The dead terminal's lock stays until that terminal takes it again.
  EXPECT_EQ(tree.ReadHost(LockPath(u"ebase")), "8\r\n");
}

}  // namespace
