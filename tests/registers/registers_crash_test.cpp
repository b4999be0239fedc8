// A save's side-register writes killed at random moments: the web-holdings
// bucket, the pending list, the queue and the new-arrivals file are each
// whole afterwards (old or new content, never a cut line or record), and
// the lines another terminal wrote are all still there. Two terminals
// founding the same duplicate-copy groups at once never give one copy to
// two items.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "formats/operation_log.h"
#include "formats/store_fixture.h"
#include "platform/text.h"
#include "program/program.h"
#include "registers/hukuhon.h"
#include "registers/registers_steps.h"
#include "registers/saitouroku.h"
#include "registers/sintyaku.h"
#include "registers/websyozou.h"
#include "store/save_transaction.h"
#include "support/child_process.h"
#include "testing/test_services.h"

namespace kv {
namespace {

// The folders gh and ef are the last two letter pairs of the key abcdefgh, which the children get
// from the ISBN 9784abcdefghz. This path must match that ISBN, or the checks would read a bucket
// that no child writes.
constexpr std::u16string_view kBucket = u"Z:\\DATA\\gh\\ef\\0d";
constexpr std::u16string_view kQueue = u"D:\\KURAVELDAT\\再登録41n.kvi";
constexpr std::u16string_view kSintyaku = u"D:\\KURAVELDAT\\新着41.kvi";
// Same key as the children's lines, but number 999999 and school 002. No child line shares its
// key, number and school together, so a merge must leave it as it is.
constexpr char kOtherBucketLine[] = "abcdefgh,999999,002,0012,30";
constexpr char kOtherQueueLine[] = "000999,1,0,,0,/x/";

// One terminal's program in a child process, over the drive tree the test
// made, with the side registers' steps.
struct ChildTerminal {
  explicit ChildTerminal(const std::string& root) : tree(root, true) {
    services.files = &tree.Files();
    services.clock = &clock;
    services.messages = &boxes;
    program = std::make_unique<Program>(services);
    program->store.dataDrive = u"D:";
    program->school.schoolNumberText = u"001";
    program->registers.web.webRegionCode = u"0012";
    program->form().LdataDRV->SetCaption(u"Z");
    InstallRegistersSteps(*program);
  }
  kvtest::DriveTree tree;
  ManualClock clock;
  ScriptedMessageBoxes boxes;
  Services services;
  std::unique_ptr<Program> program;
};

// One terminal saving items 1, 2, 3, ... until it is killed.
KV_CHILD("registers-save-loop", args) {
  ChildTerminal terminal(args.at(0));
  Program& p = *terminal.program;
  p.websyozou.pendingListLoaded = 1;
  p.form().Eisbn->SetText(u"9784abcdefghz");
  for (int i = 1; i < 1000000; ++i) {
    RegisterWebsyozou(p, i, 1);
    p.form().LBwebikkatu->Items().Add(u"Z:\\DATA\\zz\\ef\\0d,abcdefzz," + AccessionText(i) +
                                      u",001,0012,30");
    SaveWebsyozouPendingList(p);
    AppendSaitourokuLine(p, i, 11, 0);
    AppendSintyakuRecord(p, {i, 10, 0, 1, 2024, 2023});
  }
  return 0;
}

// Every line ends with CR LF and has the shape MATCHES gives.
template <typename Matches>
void ExpectWholeLines(const std::string& bytes, Matches matches, const char* what) {
  // A single byte must stop here: size() - 2 would wrap around and substr would throw. A failed
  // ASSERT leaves only this helper, and the calling test goes on with its other files.
  ASSERT_TRUE(bytes.empty() || bytes.size() >= 2) << what;
  if (bytes.empty()) return;
  ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << what;
  size_t start = 0;
  // For "ab\r\ncd\r\n" the lines are found at 0 and 4, and the loop ends with start at 8, the
  // size.
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << what;
    const std::string line = bytes.substr(start, end - start);
    EXPECT_TRUE(matches(line)) << what << ": " << line;
    start = end + 2;
  }
}

TEST(RegistersCrashTest, KilledSavesLeaveEveryFileWhole) {
  kvtest::DriveTree tree;
  std::filesystem::create_directories(tree.Root() + "/dosdevices/z:/DATA/gh/ef");
  tree.Files().MakeFolders(u"C:\\KV41TMP");
  tree.WriteHost(kBucket, std::string(kOtherBucketLine) + "\r\n");
  tree.WriteHost(kQueue, std::string(kOtherQueueLine) + "\r\n");
  std::mt19937 random(20260401);
  // Nothing is reset between rounds. Each child starts again at number 1 on the files the last one
  // left, so a kill can also hit the rewriting of lines already there.
  for (int round = 0; round < 6; ++round) {
    const pid_t child = kvtest::StartChild("registers-save-loop", {tree.Root()});
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(30, 250)(random)));
    ::kill(child, SIGKILL);
    // kill() only sends the signal. Waiting makes sure that the child has ended and no longer
    // writes while the files are read.
    kvtest::WaitChild(child);

    const std::string bucket = tree.ReadHost(kBucket);
    EXPECT_EQ(bucket.rfind(std::string(kOtherBucketLine) + "\r\n", 0), 0u);
    // The size is tested first, so substr(19) stays in range. It skips key, number and school,
    // which lets the lines of both schools pass.
    ExpectWholeLines(bucket, [](const std::string& l) {
      return l.size() == 27 && l.rfind("abcdefgh,", 0) == 0 && l.substr(19) == ",0012,30";
    }, "bucket");
    ExpectWholeLines(tree.ReadHost(kWebsyozouPendingPath), [](const std::string& l) {
      return l.rfind("Z:\\DATA\\", 0) == 0 && l.size() == 44;
    }, "pending");
    const std::string queue = tree.ReadHost(kQueue);
    EXPECT_NE(queue.find(std::string(kOtherQueueLine) + "\r\n"), std::string::npos);
    // A stored line such as 1,11,0,,0 has four commas; the display form adds a text and a fifth.
    ExpectWholeLines(queue, [](const std::string& l) {
      return std::count(l.begin(), l.end(), ',') >= 4;
    }, "queue");
    // A record is 32 bytes, so a remainder would show an append cut in the middle.
    EXPECT_EQ(tree.ReadHost(kSintyaku).size() % 32, 0u);
  }
  // The children did save: the kills fell among real writes.
  EXPECT_GT(tree.ReadHost(kSintyaku).size(), 32u * 6);
}


// One terminal (ARGS: tree, first number) merging 150 web-holdings lines into
// one bucket and queuing 150 items, while another does the same.
KV_CHILD("registers-terminal", args) {
  ChildTerminal terminal(args.at(0));
  Program& p = *terminal.program;
  const int first = std::stoi(args.at(1));
  LoadSaitourokuList(p);
  p.form().Eisbn->SetText(u"9784abcdefghz");
  int failed = 0;
  for (int i = first; i < first + 150; ++i) {
    failed += RegisterWebsyozou(p, i, 1) != 0;
    failed += AppendSaitourokuLine(p, i, 11, 0) != 0;
  }
  return failed == 0 ? 0 : 1;
}

// Neither file is seeded, so the two children may also race to create it. The number ranges 1000
// to 1149 and 2000 to 2149 do not overlap, so each line belongs to one terminal.
TEST(RegistersConcurrencyTest, TwoTerminalsLoseNoLineOfEachOther) {
  kvtest::DriveTree tree;
  std::filesystem::create_directories(tree.Root() + "/dosdevices/z:/DATA/gh/ef");
  const pid_t a = kvtest::StartChild("registers-terminal", {tree.Root(), "1000"});
  const pid_t b = kvtest::StartChild("registers-terminal", {tree.Root(), "2000"});
  EXPECT_EQ(kvtest::WaitChild(a), 0);
  EXPECT_EQ(kvtest::WaitChild(b), 0);
  const std::string bucket = tree.ReadHost(kBucket);
  const std::string queue = tree.ReadHost(kQueue);
  for (int first : {1000, 2000}) {
    for (int i = first; i < first + 150; ++i) {
      const std::string number = ToUtf8(AccessionText(i));
      EXPECT_NE(bucket.find("abcdefgh," + number + ",001,0012,30\r\n"), std::string::npos) << i;
      // Stored by one terminal, or turned into its display form by the other.
      EXPECT_TRUE(queue.find("\n" + std::to_string(i) + ",11,0,,0\r\n") != std::string::npos ||
                  queue.rfind(std::to_string(i) + ",11,0,,0\r\n", 0) == 0 ||
                  queue.find(number + ",11,0,,0,/") != std::string::npos)
          << i;
    }
  }
  // The searches above show that no line is missing; 300 line ends, 2 times 150, show that none
  // was doubled or added.
  EXPECT_EQ(std::count(bucket.begin(), bucket.end(), '\n'), 300);
  EXPECT_EQ(std::count(queue.begin(), queue.end(), '\n'), 300);
}


// The close's flush of a day's pending lines, killed part way: one entry
// came from the pending file at start-up, four were queued in the session.
constexpr char kPendingAtStart[] = "Z:\\DATA\\gh\\ef\\0d,abcdefgh,000001,001,0012,30\r\n";

std::u16string PendingEntry(int accession) {
  return u"Z:\\DATA\\gh\\ef\\0d,abcdefgh," + AccessionText(accession) + u",001,0012,30";
}

// The pause after the second merge tells the test where the flush stands
// and waits there to be killed.
class KilledInThePause final : public Clock {
 public:
  explicit KilledInThePause(std::string marker) : marker_(std::move(marker)) {}
  DateTime Now() override { return {}; }
  void SleepMs(int64_t) override {
    if (++pauses_ < 2) return;
    std::FILE* f = std::fopen(marker_.c_str(), "w");
    if (f != nullptr) std::fclose(f);
    for (;;) ::pause();
  }

 private:
  std::string marker_;
  int pauses_ = 0;
};

// A terminal on TREE in the automatic-batch mode, with the pending file
// loaded as at start-up.
struct BatchTerminal {
  BatchTerminal(kvtest::DriveTree& tree, Clock& clock) {
    services.files = &tree.Files();
    services.clock = &clock;
    services.messages = &boxes;
    program = std::make_unique<Program>(services);
    program->store.dataDrive = u"D:";
    program->form().LdataDRV->SetCaption(u"Z");
    program->websyozou.websyozouMode = 2;
    ApplyWebsyozouMode(*program, 0);
  }
  ScriptedMessageBoxes boxes;
  Services services;
  std::unique_ptr<Program> program;
};

KV_CHILD("registers-flush", args) {
  kvtest::DriveTree tree(args.at(0), true);
  KilledInThePause clock(args.at(1));
  BatchTerminal terminal(tree, clock);
  Program& p = *terminal.program;
  for (int i = 2; i <= 5; ++i) p.form().LBwebikkatu->Items().Add(PendingEntry(i));
  FlushWebsyozouQueue(p);
  return 1;  // never reached: killed in the second pause
}

TEST(RegistersCrashTest, AFlushKilledPartWayLeavesEveryUnsentEntryInThePendingFile) {
  kvtest::DriveTree tree;
  std::filesystem::create_directories(tree.Root() + "/dosdevices/z:/DATA/gh/ef");
  tree.Files().MakeFolders(u"C:\\KV41TMP");
  tree.WriteHost(kWebsyozouPendingPath, kPendingAtStart);
  const std::string marker = tree.Root() + "/in-the-flush";
  const pid_t child = kvtest::StartChild("registers-flush", {tree.Root(), marker});
  for (int i = 0; i < 1000 && !std::filesystem::exists(marker); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(std::filesystem::exists(marker));
  ::kill(child, SIGKILL);
  kvtest::WaitChild(child);

  // Two entries had gone out; the file holds the other three too.
  EXPECT_EQ(tree.ReadHost(kBucket),
            "abcdefgh,000001,001,0012,30\r\nabcdefgh,000002,001,0012,30\r\n");
  std::string all = kPendingAtStart;
  for (int i = 2; i <= 5; ++i) all += ToUtf8(PendingEntry(i)) + "\r\n";
  EXPECT_EQ(tree.ReadHost(kWebsyozouPendingPath), all);

  // The next close sends them all; the two sent twice replace their own lines.
  ManualClock clock;
  BatchTerminal terminal(tree, clock);
  Program& p = *terminal.program;
  EXPECT_EQ(p.form().LBwebikkatu->Items().Count(), 5);
  FlushWebsyozouQueue(p);
  SaveWebsyozouPendingList(p);
  std::string bucket;
  for (int i = 1; i <= 5; ++i) {
    bucket += "abcdefgh," + ToUtf8(AccessionText(i)) + ",001,0012,30\r\n";
  }
  EXPECT_EQ(tree.ReadHost(kBucket), bucket);
  EXPECT_EQ(tree.ReadHost(kWebsyozouPendingPath), "");
}

// Both terminals wait here for each other (marker files beside the drive
// tree): false when the other never came.
bool MeetAt(const std::string& root, const std::string& who, const std::string& other,
            const std::string& point) {
  const std::filesystem::path folder = std::filesystem::path(root) / "meet";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / (point + "-" + who)).put('1');
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(folder / (point + "-" + other))) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

constexpr int kFoundingRounds = 25;

// One terminal (ARGS: tree, its name, the other's name, first accession):
// in each round it chooses a new group for its next item when the other
// does, and both save at once; a group taken first is chosen again. The
// number of groups taken from it goes to the file "taken-" + name.
KV_CHILD("huku-founder", args) {
  const std::string& root = args.at(0);
  const std::string& who = args.at(1);
  const std::string& other = args.at(2);
  const int first = std::stoi(args.at(3));
  ChildTerminal terminal(root);
  Program& p = *terminal.program;
  p.store.gyoumuDrive = u"C:";
  TMainForm& f = p.form();
  int taken = 0;
  for (int round = 0; round < kFoundingRounds; ++round) {
    const int n = first + round;
    f.Eznum->SetText(IntText(n));
    f.Lznum->SetCaption(IntText(n));
    p.record.indexAccessionText = IntText(n);
    f.EbookN->SetText(u"ぐりとぐら");
    f.CBhukuref->SetItemIndex(0);
    if (!MeetAt(root, who, other, "choose" + std::to_string(round))) return 2;
    CBhukurefClick(p);
    if (!MeetAt(root, who, other, "save" + std::to_string(round))) return 2;
    int r = SaveTourokuRecord(p, n, kSaveResetForm);
    for (int again = 0; r == kSaveGroupTaken && again < 10; ++again) {
      ++taken;
      f.CBhukuref->SetItemIndex(0);
      CBhukurefClick(p);
      r = SaveTourokuRecord(p, n, kSaveResetForm);
    }
    if (r != kSaveDone) return 1;
  }
  std::ofstream(std::filesystem::path(root) / ("taken-" + who)) << taken;
  return 0;
}

int Le16(const std::string& bytes, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                              (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

TEST(RegistersConcurrencyTest, TwoTerminalsFoundingTheSameGroupsNeverShareACopy) {
  kvtest::DriveTree tree;
  tree.Files().MakeFolders(u"D:\\KURAVELDAT\\複本41");
  const pid_t a = kvtest::StartChild("huku-founder", {tree.Root(), "a", "b", "1"});
  const pid_t b = kvtest::StartChild("huku-founder", {tree.Root(), "b", "a", "501"});
  ASSERT_EQ(kvtest::WaitChild(a), 0);
  ASSERT_EQ(kvtest::WaitChild(b), 0);
  int taken = 0;
  for (const char* who : {"a", "b"}) {
    int n = 0;
    std::ifstream(std::filesystem::path(tree.Root()) / (std::string("taken-") + who)) >> n;
    taken += n;
  }
  // The terminals did meet on the same numbers.
  EXPECT_GT(taken, 0);

  // Each item's status record names its group and copy; the group's copy
  // file lists the item under that copy, and no group gives a copy twice.
  const std::string status = tree.ReadHost(u"D:\\KURAVELDAT\\KZFLAG41\\KZFLAGn0");
  ASSERT_EQ(status.size(), 40000u);
  std::set<std::pair<int, int>> copies;
  std::map<int, std::string> copyFiles;
  for (int first : {1, 501}) {
    for (int n = first; n < first + kFoundingRounds; ++n) {
      const std::string record = status.substr((n - 1) * 40, 40);
      ASSERT_EQ(record[28], 1) << n;
      const int group = Le16(record, 24);
      const int copy = static_cast<uint8_t>(record[26]);
      EXPECT_TRUE(copies.insert({group, copy}).second) << n << ": " << group << "/" << copy;
      if (!copyFiles.count(group)) {
        copyFiles[group] = tree.ReadHost(u"D:\\KURAVELDAT\\複本41\\HUKU" + IntText(group) +
                                         u".txt");
      }
      EXPECT_NE(copyFiles[group].find("\r\n" + std::to_string(copy) + "," + std::to_string(n) +
                                      ",0\r\n"),
                std::string::npos)
          << n << " in group " << group;
    }
  }
  for (const auto& [group, text] : copyFiles) {
    EXPECT_EQ(text.rfind("a," + std::to_string(group) + "\r\nb,0\r\nc,0\r\nd,0\r\ne,0\r\n", 0),
              0u)
        << group;
    EXPECT_TRUE(
        tree.HostExists(u"D:\\KURAVELDAT\\複本41\\HUKUBASE" + IntText(group) + u".txt"));
  }
}

}  // namespace
}  // namespace kv
