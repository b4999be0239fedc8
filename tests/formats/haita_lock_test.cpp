#include "formats/haita_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/real_services.h"
#include "store_fixture.h"
#include "support/child_process.h"

namespace {

// Counts the looks: every look at a lock starts with the exclusive create of
// its file, and reads the file only when it is there.
class CountingFiles : public kvtest::ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  int creates = 0;
  int reads = 0;
  kv::FileStatus CreateLockFile(std::u16string_view p, std::string_view b) override {
    if (p.ends_with(u"_H.txt")) ++creates;
    return inner_.CreateLockFile(p, b);
  }
  kv::FileStatus ReadWhole(std::u16string_view p, std::string& b) override {
    if (p.ends_with(u"_H.txt")) ++reads;
    return inner_.ReadWhole(p, b);
  }
};

class HaitaLockTest : public kvtest::StoreFixture {
 protected:
  HaitaLockTest() : counting(tree.Files()) { UseFiles(counting); }
  std::string LockBytes(std::u16string_view name) { return tree.ReadHost(LockPath(name)); }
  CountingFiles counting;
};

TEST_F(HaitaLockTest, PathsAndNames) {
  EXPECT_EQ(kv::HaitaLockPath(*ctx, u"ebase"), u"C:\\KURAVELGYO\\HAITA41\\ebase_H.txt");
  EXPECT_EQ(kv::TourokuNumberLockName(123), u"ZN123");
  ctx->gyoumuDrive.clear();
  EXPECT_EQ(kv::HaitaLockPath(*ctx, u"ZN1"), u"\\KURAVELGYO\\HAITA41\\ZN1_H.txt");
}

TEST_F(HaitaLockTest, FreeLocksAreTakenAtTheFirstLook) {
  struct {
    const char* name;
    const char* before;  // nullptr: no file
  } cases[] = {{"missing", nullptr}, {"empty", ""}, {"own", "7\r\n"}, {"ownnoend", "7"},
               {"ownmore", "7\r\nold second line\r\n"}};
  for (auto c : cases) {
    const std::u16string name = kv::FromUtf8(c.name);
    if (c.before) PlaceLock(name, c.before);
    EXPECT_EQ(kv::LockHaita(*ctx, name, 7, kv::kHaitaTake), 1) << c.name;
    EXPECT_EQ(LockBytes(name), "7\r\n") << c.name;
  }
  EXPECT_EQ(clock.SleepCalls(), 0);
  EXPECT_EQ(counting.creates, 5);
  EXPECT_EQ(counting.reads, 4);  // the missing one is taken by its create alone
}

TEST_F(HaitaLockTest, NamedLockHeldElsewhere) {
  struct {
    int retryCount, looks, cappedTo;
  } cases[] = {{5, 6, 5}, {1, 2, 1}, {30, 31, 30}, {45, 31, 30}, {0, 6, 0}};
  for (auto c : cases) {
    PlaceLock(u"ebase", "12\r\n");
    ctx->lockRetryCount = c.retryCount;
    counting.reads = 0;
    waitSigns.clear();
    const int sleepsBefore = clock.SleepCalls();
    EXPECT_EQ(kv::LockHaita(*ctx, u"ebase", 7, kv::kHaitaTake), -1);
    EXPECT_EQ(counting.reads, c.looks) << c.retryCount;
    // One wait after every look, the last one included.
    EXPECT_EQ(clock.SleepCalls() - sleepsBefore, c.looks) << c.retryCount;
    EXPECT_EQ(ctx->lockRetryCount, c.cappedTo);
    EXPECT_EQ(LockBytes(u"ebase"), "12\r\n");
    // The sign shows before each look again and is hidden at the end.
    std::vector<bool> signs(c.looks - 1, true);
    signs.push_back(false);
    EXPECT_EQ(waitSigns, signs);
  }
  EXPECT_EQ(clock.SleptMs(), 1000LL * (6 + 2 + 31 + 31 + 6));
}

TEST_F(HaitaLockTest, PerRecordLockLooksSixTimesWhateverTheRetryCount) {
  PlaceLock(u"ZN123", "12\r\n");
  ctx->lockRetryCount = 30;
  EXPECT_EQ(kv::LockTourokuNumber(*ctx, 123, 7, kv::kHaitaTake), -1);
  EXPECT_EQ(counting.reads, 6);
  EXPECT_EQ(clock.SleepCalls(), 6);
}

// Frees the lock at its Nth look: the holder released it during our wait.
class ReleasingFiles : public CountingFiles {
 public:
  using CountingFiles::CountingFiles;
  int releaseAtRead = 0;
  kv::FileStatus ReadWhole(std::u16string_view p, std::string& b) override {
    if (p.ends_with(u"_H.txt") && reads + 1 == releaseAtRead) inner_.Delete(p);
    return CountingFiles::ReadWhole(p, b);
  }
};

TEST_F(HaitaLockTest, ALockReleasedDuringTheWaitIsTaken) {
  ReleasingFiles releasing(tree.Files());
  UseFiles(releasing);
  releasing.releaseAtRead = 3;
  PlaceLock(u"ZN5", "12\r\n");
  EXPECT_EQ(kv::LockTourokuNumber(*ctx, 5, 7, kv::kHaitaTake), 1);
  EXPECT_EQ(releasing.reads, 3);
  EXPECT_EQ(clock.SleepCalls(), 2);
  EXPECT_EQ(LockBytes(u"ZN5"), "7\r\n");
  EXPECT_EQ(waitSigns, (std::vector<bool>{true, true, false}));
}

TEST_F(HaitaLockTest, OwnerIsTheFirstLinesLeadingInteger) {
  // Text reads as owner 0: terminal 0 takes it as its own, others wait.
  PlaceLock(u"x", "abc\r\n");
  EXPECT_EQ(kv::LockHaita(*ctx, u"x", 0, kv::kHaitaTake), 1);
  EXPECT_EQ(LockBytes(u"x"), "0\r\n");
  PlaceLock(u"y", "abc\r\n");
  EXPECT_EQ(kv::LockHaita(*ctx, u"y", 7, kv::kHaitaTake), -1);
  // A number past the int range never wraps onto a terminal's number.
  PlaceLock(u"z", "4294967303\r\n");  // 2^32 + 7
  EXPECT_EQ(kv::LockHaita(*ctx, u"z", 7, kv::kHaitaTake), -1);
  PlaceLock(u"w", " 7 \r\n");
  EXPECT_EQ(kv::LockHaita(*ctx, u"w", 7, kv::kHaitaTake), 1);
}

TEST_F(HaitaLockTest, ReleaseDeletesOnlyOwnOrEmptyLocks) {
  struct {
    const char* before;
    bool deleted;
  } cases[] = {{"7\r\n", true}, {"", true}, {"12\r\n", false}, {"abc\r\n", false}};
  for (auto c : cases) {
    PlaceLock(u"ebase", c.before);
    EXPECT_EQ(kv::LockHaita(*ctx, u"ebase", 7, kv::kHaitaRelease), 0);
    EXPECT_EQ(!tree.HostExists(LockPath(u"ebase")), c.deleted) << c.before;
    PlaceLock(u"ZN9", c.before);
    EXPECT_EQ(kv::LockTourokuNumber(*ctx, 9, 7, kv::kHaitaRelease), 0);
    EXPECT_EQ(!tree.HostExists(LockPath(u"ZN9")), c.deleted) << c.before;
  }
  std::filesystem::remove(tree.Host(LockPath(u"ebase")));
  EXPECT_EQ(kv::LockHaita(*ctx, u"ebase", 7, kv::kHaitaRelease), 0);  // nothing there
  EXPECT_EQ(clock.SleepCalls(), 0);
}

TEST_F(HaitaLockTest, TakeOverReplacesAnotherTerminalsLock) {
  PlaceLock(u"ZN123", "12\r\n");
  EXPECT_EQ(kv::LockTourokuNumber(*ctx, 123, 7, kv::kHaitaTakeOver), 1);
  EXPECT_EQ(LockBytes(u"ZN123"), "7\r\n");
  EXPECT_EQ(clock.SleepCalls(), 0);
  // The terminal that lost it releases at its commit: our lock stays.
  EXPECT_EQ(kv::LockTourokuNumber(*ctx, 123, 12, kv::kHaitaRelease), 0);
  EXPECT_EQ(LockBytes(u"ZN123"), "7\r\n");
  // Named locks cannot be taken over.
  PlaceLock(u"ebase", "12\r\n");
  EXPECT_EQ(kv::LockHaita(*ctx, u"ebase", 7, kv::kHaitaTakeOver), -1);
  EXPECT_EQ(LockBytes(u"ebase"), "12\r\n");
}

TEST_F(HaitaLockTest, NumbersOutsideTheRangeGetNoLockFile) {
  for (int bad : {0, -3, 1000000}) {
    EXPECT_EQ(kv::LockTourokuNumber(*ctx, bad, 7, kv::kHaitaTake), -1);
    EXPECT_EQ(kv::LockTourokuNumber(*ctx, bad, 7, kv::kHaitaRelease), 0);
  }
  EXPECT_TRUE(tree.Files().List(u"C:\\KURAVELGYO\\HAITA41").empty());
}

TEST_F(HaitaLockTest, UnwritableLockFolderIsReportedOnceAndRefused) {
  std::filesystem::remove_all(tree.Host(u"C:\\KURAVELGYO\\HAITA41"));
  std::vector<std::u16string> errors;
  ctx->fileError = [&](std::u16string_view text) { errors.emplace_back(text); };
  EXPECT_EQ(kv::LockHaita(*ctx, u"ebase", 7, kv::kHaitaTake), -1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(u"ebase_H.txt"), std::u16string::npos);
  EXPECT_EQ(clock.SleepCalls(), 0);
  EXPECT_EQ(waitSigns, (std::vector<bool>{false}));
  EXPECT_FALSE(tree.Files().FolderExists(u"C:\\KURAVELGYO\\HAITA41"));  // never created

  // Without a handler the refusal is the whole report: the lock files show
  // no box of their own.
  ctx->fileError = nullptr;
  EXPECT_EQ(kv::LockTourokuNumber(*ctx, 1, 7, kv::kHaitaTake), -1);
  EXPECT_TRUE(boxes.shown().empty());
}

// A named lock refused after its last look names the lock file and its
// holder; a lock taken, a file error and a per-record lock (which asks
// its own question) name nothing.
TEST_F(HaitaLockTest, ARefusedNamedLockNamesItsFileAndHolder) {
  std::vector<std::pair<std::u16string, std::u16string>> refused;
  ctx->lockRefused = [&](std::u16string_view file, std::u16string_view holder) {
    refused.emplace_back(file, holder);
  };
  PlaceLock(u"ebase", "3\r\n");
  EXPECT_EQ(kv::LockHaita(*ctx, u"ebase", 7, kv::kHaitaTake), -1);
  PlaceLock(u"bsyosi410", "text\r\n");
  EXPECT_EQ(kv::LockHaita(*ctx, u"bsyosi410", 7, kv::kHaitaTake), -1);
  EXPECT_EQ(kv::LockHaita(*ctx, u"index12", 7, kv::kHaitaTake), 1);
  PlaceLock(u"ZN5", "3\r\n");
  EXPECT_EQ(kv::LockTourokuNumber(*ctx, 5, 7, kv::kHaitaTake), -1);
  std::filesystem::remove_all(tree.Host(u"C:\\KURAVELGYO\\HAITA41"));
  ctx->fileError = [](std::u16string_view) {};
  EXPECT_EQ(kv::LockHaita(*ctx, u"kidoumenu", 7, kv::kHaitaTake), -1);

  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].first, u"C:\\KURAVELGYO\\HAITA41\\ebase_H.txt");
  EXPECT_EQ(refused[0].second, u"3");
  // A first line that is no number reads as terminal 0, as the look reads it.
  EXPECT_EQ(refused[1].first, u"C:\\KURAVELGYO\\HAITA41\\bsyosi410_H.txt");
  EXPECT_EQ(refused[1].second, u"0");
}

// A caller that tells of its failed write itself gets no second telling,
// also through nested scopes; once they end, refusals are told again.
TEST_F(HaitaLockTest, ARefusalTheCallerTellsIsNotHandedOn) {
  int told = 0;
  ctx->lockRefused = [&](std::u16string_view, std::u16string_view) { ++told; };
  PlaceLock(u"kzflag410", "3\r\n");
  {
    const kv::LockRefusalToldByCaller outer(*ctx);
    {
      const kv::LockRefusalToldByCaller inner(*ctx);
      EXPECT_EQ(kv::LockHaita(*ctx, u"kzflag410", 7, kv::kHaitaTake), -1);
    }
    EXPECT_EQ(kv::LockHaita(*ctx, u"kzflag410", 7, kv::kHaitaTake), -1);
  }
  EXPECT_EQ(told, 0);
  EXPECT_EQ(kv::LockHaita(*ctx, u"kzflag410", 7, kv::kHaitaTake), -1);
  EXPECT_EQ(told, 1);
}

TEST_F(HaitaLockTest, GuardReleasesOnEveryPathButARefusal) {
  {
    kv::HaitaLock lock(*ctx, u"index12");
    ASSERT_EQ(lock.Take(2), 1);
    EXPECT_EQ(LockBytes(u"index12"), "7\r\n");
  }
  EXPECT_FALSE(tree.HostExists(LockPath(u"index12")));

  // Below its level the guard takes nothing and goes on as if it held it.
  ctx->lockLevel = 1;
  {
    kv::HaitaLock lock(*ctx, u"index12");
    EXPECT_EQ(lock.Take(2), 1);
    EXPECT_FALSE(tree.HostExists(LockPath(u"index12")));
  }
  // At level 0 no lock file is ever written, even where one is asked for.
  ctx->lockLevel = 0;
  {
    kv::HaitaLock lock(*ctx, u"kidoumenu");
    EXPECT_EQ(lock.Take(1), 1);
  }
  EXPECT_TRUE(tree.Files().List(u"C:\\KURAVELGYO\\HAITA41").empty());

  // A refused lock is not released: six looks and no seventh read.
  ctx->lockLevel = 3;
  PlaceLock(u"index13", "12\r\n");
  counting.reads = 0;
  {
    kv::HaitaLock lock(*ctx, u"index13");
    EXPECT_EQ(lock.Take(2), -1);
  }
  EXPECT_EQ(counting.reads, 6);
  EXPECT_EQ(LockBytes(u"index13"), "12\r\n");
}

// ---- Two real processes on one lock folder --------------------------------

// Leaves a mark "looked<terminal>" in ROOT at every look at a lock.
class MarkingFiles : public kvtest::ForwardingFiles {
 public:
  MarkingFiles(kv::Files& inner, std::string mark) : ForwardingFiles(inner), mark_(mark) {}
  kv::FileStatus ReadWhole(std::u16string_view p, std::string& b) override {
    kv::FileStatus status = inner_.ReadWhole(p, b);
    if (p.ends_with(u"_H.txt")) std::ofstream(mark_).put('1');
    return status;
  }

 private:
  std::string mark_;
};

bool WaitForFile(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Terminal args[1] (the other is args[2]) waits at a barrier and takes the
// named lock "ebase" with the real clock. Inside it, it makes a slow
// read-modify-write of a counter file that nothing else protects, and
// holds the lock until the other terminal has looked at it at least once.
// Exit 0: taken at the first look; 1: taken after waiting; 2: refused.
KV_CHILD("store-lock-race", args) {
  const std::string root = args.at(0);
  const int terminal = std::stoi(args.at(1));
  kvtest::DriveTree tree(root, true);
  MarkingFiles marking(tree.Files(), root + "/looked" + args.at(1));
  kv::SystemClock clock;
  kv::Services services;
  services.files = &marking;
  services.clock = &clock;
  kv::StoreContext ctx{services, u"C:", u"C:", 2, 3, terminal, {}, {}, {}};
  bool waited = false;
  ctx.haitaWait = [&](bool shown) { waited = waited || shown; };

  std::ofstream(root + "/ready" + args.at(1)).put('1');
  if (!WaitForFile(root + "/go")) return 3;

  if (kv::LockHaita(ctx, u"ebase", terminal, kv::kHaitaTake) != 1) return 2;
  int count = 0;
  std::ifstream(root + "/counter") >> count;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::ofstream(root + "/counter", std::ios::trunc) << count + 1;
  if (!waited && !WaitForFile(root + "/looked" + args.at(2))) return 4;
  kv::LockHaita(ctx, u"ebase", terminal, kv::kHaitaRelease);
  return waited ? 1 : 0;
}

TEST_F(HaitaLockTest, TwoProcessesTakeTheSameLockInTurn) {
  const std::string root = tree.Root();
  std::ofstream(root + "/counter") << 0;
  const pid_t a = kvtest::StartChild("store-lock-race", {root, "21", "22"});
  const pid_t b = kvtest::StartChild("store-lock-race", {root, "22", "21"});
  ASSERT_TRUE(WaitForFile(root + "/ready21"));
  ASSERT_TRUE(WaitForFile(root + "/ready22"));
  std::ofstream(root + "/go").put('1');
  const int ra = kvtest::WaitChild(a);
  const int rb = kvtest::WaitChild(b);

  // One took it at once, the other after a one-second wait; neither lost
  // the other's increment, and the lock is gone.
  EXPECT_EQ(std::min(ra, rb), 0);
  EXPECT_EQ(std::max(ra, rb), 1);
  int count = 0;
  std::ifstream(root + "/counter") >> count;
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(tree.HostExists(LockPath(u"ebase")));
}

}  // namespace
