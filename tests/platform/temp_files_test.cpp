// Temporary files that name their owner, and the sweep of those whose
// writer was killed.
#include "platform/temp_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/posix_files.h"
#include "platform/text.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using kvtest::Put;
using kvtest::Slurp;


// The fields after ".kvtmp_": computer, ids, pid, start time, counter.
std::vector<std::string> OwnerFields(const std::string& name) {
  std::vector<std::string> fields;
  std::string tail = name.substr(name.rfind(".kvtmp_") + 7);
  size_t start = 0;
  while (start <= tail.size()) {
    size_t end = tail.find('_', start);
    if (end == std::string::npos) end = tail.size();
    fields.push_back(tail.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

std::string WithField(const std::string& name, size_t field, const std::string& value) {
  std::vector<std::string> fields = OwnerFields(name);
  fields[field] = value;
  std::string result = name.substr(0, name.rfind(".kvtmp_") + 7);
  for (size_t i = 0; i < fields.size(); ++i) result += (i ? "_" : "") + fields[i];
  return result;
}

KV_CHILD("temp-exit", args) { return args.empty() ? 0 : 1; }

// args: dosdevices, Windows path, content. Dies with its temporary file
// complete, before the rename.
KV_CHILD("temp-die-before-rename", args) {
  PosixFiles files{DriveMap(args.at(0))};
  files.SetFaultHookForTest([](FileStep step, const std::string&) {
    if (step == FileStep::kReplaceRename) ::raise(SIGKILL);
    return 0;
  });
  files.ReplaceWhole(FromUtf8(args.at(1)), args.at(2));
  return 3;
}

// args: dosdevices, Windows path, content, ready mark, gate fds (read,
// write). Holds at its rename, its temporary file complete, until the
// parent closes the gate.
KV_CHILD("temp-hold-before-rename", args) {
  PosixFiles files{DriveMap(args.at(0))};
  const int gate = std::stoi(args.at(4));
  ::close(std::stoi(args.at(5)));
  files.SetFaultHookForTest([&](FileStep step, const std::string&) {
    if (step != FileStep::kReplaceRename) return 0;
    std::ofstream(args.at(3)).put('1');
    char c;
    while (::read(gate, &c, 1) > 0) {
    }
    return 0;
  });
  return files.ReplaceWhole(FromUtf8(args.at(1)), args.at(2)) == FileStatus::kOk ? 0 : 2;
}

TEST(TempFilesTest, NamesTellTheirOwner) {
  const std::string name = TemporaryFileName("Ebase41");
  EXPECT_EQ(name.rfind(".Ebase41.kvtmp_", 0), 0u) << name;
  EXPECT_TRUE(IsTemporaryFileName(name));
  const std::vector<std::string> fields = OwnerFields(name);
  ASSERT_EQ(fields.size(), 5u) << name;
  EXPECT_FALSE(fields[0].empty());
  EXPECT_EQ(fields[1].size(), 16u);
  EXPECT_EQ(fields[2], std::to_string(::getpid()));
  EXPECT_NE(TemporaryFileName("Ebase41"), name);  // a fresh one each time
  EXPECT_FALSE(IsAbandonedTemporary(name));       // its writer runs: we are it

  // A long name is cut, and the whole stays a file name.
  const std::string longName = TemporaryFileName(std::string(80, 'a') + std::string(40, '\xE3') +
                                                 "\x81\x82" + std::string(200, 'b'));
  EXPECT_LE(longName.size(), 255u);
  EXPECT_TRUE(IsTemporaryFileName(longName));

  // The older form (FilesTest.TemporaryFileNames) is still known, and
  // hidden, but names no computer.
  EXPECT_FALSE(IsAbandonedTemporary(".Ebase41.kvtmp123_0"));
  EXPECT_TRUE(IsTemporaryFileName(".a.kvtmp_PC-07_0123456789abcdef_1_2_3"));
  for (const char* other :
       {".a.kvtmp_pc_0123456789abcdef_1_2", ".a.kvtmp_pc_0123456789abcdeg_1_2_3",
        ".a.kvtmp_p_c_0123456789abcdef_1_2_3", ".a.kvtmp__0123456789abcdef_1_2_3",
        ".a.kvtmp_pc_0123456789abcdef_x_2_3", "a.kvtmp_pc_0123456789abcdef_1_2_3"})
    EXPECT_FALSE(IsTemporaryFileName(other)) << other;
}

TEST(TempFilesTest, AbandonedAreThoseOfThisComputerWhoseWriterIsGone) {
  const std::string ours = TemporaryFileName("BSYOSIn3");
  const pid_t child = kvtest::StartChild("temp-exit");
  ASSERT_EQ(kvtest::WaitChild(child), 0);
  const std::string ids = OwnerFields(ours)[1];
  const struct {
    std::string name;
    bool abandoned;
  } cases[] = {
      {ours, false},
      {WithField(ours, 2, std::to_string(child)), true},             // its process ended
      {WithField(ours, 3, OwnerFields(ours)[3] + "1"), true},         // a later process of that id
      {WithField(ours, 1, ids.substr(0, 8) + "00000000"), true},      // made before the last boot
      {WithField(ours, 0, "OTHER-PC"), false},                        // another computer
      {WithField(WithField(ours, 1, "ffffffff" + ids.substr(8)), 2, std::to_string(child)),
       false},                                                        // another machine
  };
  for (const auto& c : cases) EXPECT_EQ(IsAbandonedTemporary(c.name), c.abandoned) << c.name;
}

class SweepTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(D("")); }
  std::string Dos() const { return root_ + "/dosdevices"; }
  std::string D(const std::string& rel) const { return root_ + "/dosdevices/d:/KURAVELDAT/" + rel; }
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(D(""))) {
      const std::string name = entry.path().filename().string();
      if (IsTemporaryFileName(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // A write killed before its rename: the leftover it leaves.
  std::string KilledWrite(const std::string& name) {
    const auto before = Temporaries();
    const pid_t pid = kvtest::StartChild(
        "temp-die-before-rename", {Dos(), "D:\\KURAVELDAT\\" + name, std::string(70000, 'k')});
    EXPECT_EQ(kvtest::WaitChild(pid), 128 + SIGKILL);
    for (const auto& temp : Temporaries())
      if (std::find(before.begin(), before.end(), temp) == before.end()) return temp;
    ADD_FAILURE() << "no leftover of " << name;
    return {};
  }

  kvtest::TempDir temp_{"kvsweep"};
  const std::string root_ = temp_.path();
};

TEST_F(SweepTest, TheFirstWriteIntoAFolderSweepsWhatKilledWritersOfThisComputerLeft) {
  // Another computer's, and one of the older form: whose writer may run.
  const std::string foreign = WithField(TemporaryFileName("x"), 0, "OTHER-PC");
  std::ofstream(D(foreign)) << "theirs";
  std::ofstream(D(".HUKU1.txt.kvtmp77_3")) << "old";

  // A live writer of this computer, held with its temporary file complete.
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  const pid_t live = kvtest::StartChild(
      "temp-hold-before-rename",
      {Dos(), "D:\\KURAVELDAT\\List.txt", "live", root_ + "/ready", std::to_string(gate[0]),
       std::to_string(gate[1])});
  ::close(gate[0]);
  for (int i = 0; i < 5000 && !fs::exists(root_ + "/ready"); ++i) ::usleep(1000);
  ASSERT_TRUE(fs::exists(root_ + "/ready"));
  // A killed writer (which, at its own first write, swept nothing: the
  // others' writers may run, the live one does).
  const std::string dead = KilledWrite("Ebase41");
  const auto held = Temporaries();
  ASSERT_EQ(held.size(), 4u);

  {
    PosixFiles files{DriveMap(Dos())};
    ASSERT_EQ(files.Append(u"D:\\KURAVELDAT\\log.txt", "line\r\n"), FileStatus::kOk);
    std::vector<std::string> left = held;
    left.erase(std::find(left.begin(), left.end(), dead));
    EXPECT_EQ(Temporaries(), left);

    // Once a run: what a writer killed later leaves waits for the next run.
    const std::string later = KilledWrite("Ebase41");
    ASSERT_EQ(files.Append(u"D:\\KURAVELDAT\\log.txt", "line\r\n"), FileStatus::kOk);
    EXPECT_TRUE(fs::exists(D(later)));
  }
  {
    PosixFiles files{DriveMap(Dos())};
    ASSERT_EQ(files.WriteAt(u"D:\\KURAVELDAT\\log.txt", 0, "L"), FileStatus::kOk);
  }
  ::close(gate[1]);
  ASSERT_EQ(kvtest::WaitChild(live), 0);
  EXPECT_EQ(Slurp(D("List.txt")), "live");
  EXPECT_EQ(Temporaries(), (std::vector<std::string>{".HUKU1.txt.kvtmp77_3", foreign}));
  EXPECT_FALSE(fs::exists(D("Ebase41")));  // never made: the kills came before it
}

}  // namespace
}  // namespace kv
