/*
 * Exercises PosixFiles on real temporary folder trees laid out as drives c: and d:, then checks
 * most results on the host with direct file calls, so the code under test does not judge itself.
 * Work that needs a second process, such as dying halfway, racing or holding a lock, is in the
 * KV_CHILD bodies, started by name with string arguments and reporting through their exit codes.
 * Failures that are hard to cause are put in with SetFaultHookForTest: the hook runs before a
 * step, returning 0 to let it go ahead or an errno value to have it fail. The text and work-list
 * tests at the end build on the same fixture.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/posix_files.h"
#include "platform/text.h"
#include "platform/worklist.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using kvtest::Put;
using kvtest::Slurp;

// 4096000 / 1000 = 4096 bytes a slot. Writing this much takes a while, so a file that became
// visible before it was complete could show up short or mixed.
constexpr size_t kBlockFileBytes = 4096000;  // 1000 bibliographic slots

// Owns one folder for as long as it lives. Do not copy it: the destructor of either copy would
// remove the folder both use.
class TempTree {
 public:
  TempTree() {
    // mkdtemp writes the chosen name over the six X's in place, so the pattern must be a
    // modifiable string and not a literal.
    std::string pattern = (fs::temp_directory_path() / "kvfiles.XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~TempTree() {
    // The error_code form reports failure without throwing, which matters because an exception
    // leaving a destructor ends the program.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string Path(const std::string& rel) const { return root_ + "/" + rel; }

 private:
  std::string root_;
};



// Every name in a host folder, temporaries included.
std::vector<std::string> RawNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // A directory iterator gives names in no set order; sorting lets the tests compare the whole
  // vector.
  std::sort(names.begin(), names.end());
  return names;
}

// lstat looks at a link itself and not at its target. A missing name gives 0, so a mode comparison
// with a nonzero value fails instead of reading an unset struct.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The mask can be read only by setting it, so it is set to 0 and put straight back. It belongs to
// the whole process: a file made by another thread in between would escape the mask.
mode_t Umask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// A start line for child processes: they block reading FD until the
// parent closes the write end, then all go at once.
struct StartGate {
  // -1 marks an end as closed, so Close can run from Open and again from the destructor without
  // closing a descriptor number that has since been reused.
  int fds[2] = {-1, -1};
  // Plain pipe sets no close-on-exec flag, so these descriptor numbers stay valid in a child even
  // across an exec.
  StartGate() { EXPECT_EQ(::pipe(fds), 0); }  // inherited by the children
  ~StartGate() { Close(); }
  // Read end first, then write end: the order in which WaitAtGate takes them.
  std::vector<std::string> Args() const {
    return {std::to_string(fds[0]), std::to_string(fds[1])};
  }
  // Nothing is ever written to the pipe. The signal is end of file, which readers see once the
  // last copy of the write end is closed.
  void Open() { Close(); }
  void Close() {
    for (int& fd : fds)
      if (fd >= 0) ::close(fd), fd = -1;
  }
};

// The child must close its inherited write end first, or its own copy would keep the read below
// from ever ending. As the other children hold copies too, none passes until the parent has opened
// the gate and each child holding a copy has arrived here or ended.
void WaitAtGate(const std::string& readFd, const std::string& writeFd) {
  ::close(std::stoi(writeFd));
  char c;
  while (::read(std::stoi(readFd), &c, 1) > 0) {
  }
  ::close(std::stoi(readFd));
}

// args: dosdevices, Windows path, new content. Dies just before the rename
// that would have put the new content in place.
KV_CHILD("files-replace-killed", args) {
  PosixFiles files{DriveMap(args[0])};
  files.SetFaultHookForTest([](FileStep step, const std::string&) {
    // SIGKILL cannot be caught, so no destructor or cleanup code runs: the folder is left as a
    // sudden death would leave it.
    if (step == FileStep::kReplaceRename) ::raise(SIGKILL);
    return 0;
  });
  files.ReplaceWhole(FromUtf8(args[1]), args[2]);
  // Reached only if the hook did not kill the process. The parent expects death by signal, so a 3
  // fails its test.
  return 3;
}

// args: dosdevices, Windows path, fill byte, gate fds. 0 created, 1 existed.
KV_CHILD("files-create-block", args) {
  PosixFiles files{DriveMap(args[0])};
  // Built before the gate, so that the race is between the create calls and not between the
  // preparations.
  std::string bytes(kBlockFileBytes, args[2][0]);
  WaitAtGate(args[3], args[4]);
  switch (files.CreateExclusive(FromUtf8(args[1]), bytes)) {
    case FileStatus::kOk: return 0;
    case FileStatus::kExists: return 1;
    default: return 2;
  }
}

// args: dosdevices, Windows path, writer id, line count, gate fds.
KV_CHILD("files-append-lines", args) {
  PosixFiles files{DriveMap(args[0])};
  int count = std::stoi(args[3]);
  WaitAtGate(args[4], args[5]);
  for (int i = 0; i < count; ++i) {
    // For writer "a" the first line is "a,0," and 150 times "a": 154 bytes, 156 with the line end.
    // The line end goes in the same Append call, which is the unit that must stay whole.
    std::string line = args[2] + "," + std::to_string(i) + "," + std::string(150, args[2][0]);
    if (files.Append(FromUtf8(args[1]), line + "\r\n") != FileStatus::kOk) return 2;
  }
  return 0;
}

// args: host path. 0 when the lock is free, 1 when someone holds it.
KV_CHILD("files-probe-lock", args) {
  // An flock lock belongs to one opening of the file, so this separate opening conflicts with a
  // lock held elsewhere. Without LOCK_NB the probe would wait for the holder instead of answering.
  int fd = ::open(args[0].c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 2;
  int rc = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : (errno == EWOULDBLOCK ? 1 : 2);
  ::close(fd);
  // If the probe got the lock, the close above has already released it, so probing leaves a free
  // lock free.
  return rc;
}

// The tests treat c: as the local drive, with private folders and links not followed for writing,
// and d: as a shared one. "outside" lies beneath neither drive and serves as the target of a link
// leading out.
class PosixFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tree_.Path("dosdevices/c:/KV41TMP"));
    fs::create_directories(tree_.Path("dosdevices/d:/KURAVELDAT"));
    fs::create_directories(tree_.Path("outside"));
  }
  std::string Dos() const { return tree_.Path("dosdevices"); }
  // C and D give host paths, which must use the exact spelling on disk; only the Windows paths
  // passed to files_ may differ in case.
  std::string C(const std::string& rel) const { return tree_.Path("dosdevices/c:/" + rel); }
  std::string D(const std::string& rel) const { return tree_.Path("dosdevices/d:/" + rel); }

  // Must stay declared before files_, whose initializer uses it: members are built in declaration
  // order. Both exist before SetUp makes the drive folders, so the tests also rely on drives being
  // looked up at the time of a call.
  TempTree tree_;
  PosixFiles files_{DriveMap(tree_.Path("dosdevices"))};
};

TEST_F(PosixFilesTest, ReplaceWholeGivesExactlyTheBytesAndNoLeftovers) {
  // The length 8 is given because the literal holds a zero byte, at which the plain constructor
  // would stop. With the 70000 bytes that follow, the file is 70008 bytes long.
  const std::string bytes = std::string("a\r\nb\0c\r\n", 8) + std::string(70000, '\x82');
  // A new file, and one replaced: the result equals the bytes written,
  // as an in-place write would have left them.
  ASSERT_EQ(files_.ReplaceWhole(u"D:\\kuraveldat\\List.txt", bytes), FileStatus::kOk);
  EXPECT_EQ(Slurp(D("KURAVELDAT/List.txt")), bytes);
  // The new content is far shorter than the old, so a tail of the old file left behind would show.
  Put(D("KURAVELDAT/Old.txt"), std::string(100000, 'o'));
  ::chmod(D("KURAVELDAT/Old.txt").c_str(), 0640);
  // The lower-case name must hit the existing Old.txt. The folder listing below would otherwise
  // show a third name, old.txt.
  ASSERT_EQ(files_.ReplaceWhole(u"D:\\KURAVELDAT\\old.txt", "short"), FileStatus::kOk);
  EXPECT_EQ(Slurp(D("KURAVELDAT/Old.txt")), "short");
  EXPECT_EQ(ModeOf(D("KURAVELDAT/Old.txt")), 0640u);  // the replaced file's mode stays
  ASSERT_EQ(files_.ReplaceWhole(u"D:\\KURAVELDAT\\Old.txt", ""), FileStatus::kOk);
  EXPECT_EQ(Slurp(D("KURAVELDAT/Old.txt")), "");
  EXPECT_EQ(RawNames(D("KURAVELDAT")), (std::vector<std::string>{"List.txt", "Old.txt"}));

  // An unmapped drive and a missing parent folder both count as not found. A target that exists
  // but is a folder, the drive root included, is an error.
  EXPECT_EQ(files_.ReplaceWhole(u"Q:\\a.txt", "x"), FileStatus::kNotFound);
  EXPECT_EQ(files_.ReplaceWhole(u"D:\\NoFolder\\a.txt", "x"), FileStatus::kNotFound);
  EXPECT_EQ(files_.ReplaceWhole(u"D:\\KURAVELDAT", "x"), FileStatus::kError);
  EXPECT_EQ(files_.ReplaceWhole(u"D:\\", "x"), FileStatus::kError);
}

TEST_F(PosixFilesTest, ReplaceWholeKilledBeforeRenameLeavesTheOldFileWhole) {
  const std::string old = std::string(50000, 'o') + "\r\n";
  const std::string next(80000, 'n');
  Put(D("KURAVELDAT/Ebase41"), old);
  pid_t pid = kvtest::StartChild("files-replace-killed",
                                 {Dos(), "D:\\KURAVELDAT\\Ebase41", next});
  // WaitChild reports death by a signal as 128 plus its number, which tells it apart from the
  // child's own return codes.
  ASSERT_EQ(kvtest::WaitChild(pid), 128 + SIGKILL);

  std::string bytes;
  ASSERT_EQ(files_.ReadWhole(u"D:\\KURAVELDAT\\Ebase41", bytes), FileStatus::kOk);
  EXPECT_EQ(bytes, old);
  // The child got as far as a complete temporary file; listings do not show it.
  auto raw = RawNames(D("KURAVELDAT"));
  // Exactly the old file and one temporary. The temporary's name is not known in advance, so it is
  // taken as whichever entry is not Ebase41.
  ASSERT_EQ(raw.size(), 2u);
  std::string temp = raw[0] == "Ebase41" ? raw[1] : raw[0];
  EXPECT_TRUE(IsTemporaryFileName(temp)) << temp;
  EXPECT_EQ(Slurp(D("KURAVELDAT/" + temp)), next);
  EXPECT_EQ(files_.List(u"D:\\KURAVELDAT"), std::vector<std::u16string>{u"Ebase41"});

  // The temporary left by the dead process must not get in the way of a later replacement.
  ASSERT_EQ(files_.ReplaceWhole(u"D:\\KURAVELDAT\\Ebase41", next), FileStatus::kOk);
  EXPECT_EQ(Slurp(D("KURAVELDAT/Ebase41")), next);
}

TEST_F(PosixFilesTest, ReplaceWholeRewritesInPlaceWhenTheRenameIsRefused) {
  std::vector<std::u16string> log;
  files_.SetLog([&](std::u16string line) { log.push_back(std::move(line)); });
  // The hook captures this by reference, so assigning a new value further down changes the
  // injected error without setting the hook again. The hook and the log refer to locals and are
  // usable only while this body runs.
  int refusal = EBUSY;
  files_.SetFaultHookForTest([&](FileStep step, const std::string&) {
    return step == FileStep::kReplaceRename ? refusal : 0;
  });
  Put(D("KURAVELDAT/Share.txt"), "old old old");

  ASSERT_EQ(files_.ReplaceWhole(u"D:\\KURAVELDAT\\Share.txt", "new"), FileStatus::kOk);
  EXPECT_EQ(Slurp(D("KURAVELDAT/Share.txt")), "new");
  // Rewriting in place gives up the all-or-nothing replacement, so it is reported once, naming the
  // Windows path. The failure with EIO further down adds no line: the count is still 1 at the end.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find(u"D:\\KURAVELDAT\\Share.txt"), std::u16string::npos);
  EXPECT_EQ(RawNames(D("KURAVELDAT")), std::vector<std::string>{"Share.txt"});

  // Any other failure of the rename is a failure: the old file stays.
  refusal = EIO;
  EXPECT_EQ(files_.ReplaceWhole(u"D:\\KURAVELDAT\\Share.txt", "newer"), FileStatus::kError);
  EXPECT_EQ(Slurp(D("KURAVELDAT/Share.txt")), "new");
  EXPECT_EQ(RawNames(D("KURAVELDAT")), std::vector<std::string>{"Share.txt"});
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(PosixFilesTest, TwoProcessesCreatingOneBlockFileEndWithOneWholeFile) {
  // Whether the two creators really overlap depends on scheduling, so the race is run several
  // times, each with a new name and a new gate.
  for (int round = 0; round < 4; ++round) {
    std::string name = "BSYOSIn" + std::to_string(round);
    std::string win = "D:\\KURAVELDAT\\" + name;
    StartGate gate;
    std::vector<std::string> a = {Dos(), win, "A"}, b = {Dos(), win, "B"};
    for (auto* args : {&a, &b})
      for (const auto& fd : gate.Args()) args->push_back(fd);
    pid_t pa = kvtest::StartChild("files-create-block", a);
    pid_t pb = kvtest::StartChild("files-create-block", b);
    gate.Open();
    int ra = kvtest::WaitChild(pa), rb = kvtest::WaitChild(pb);
    // Exactly one process may win; two winners would mean one replaced the other's file. The
    // content check below then ties the bytes to the winner: if A returned 0, the file is all "A".
    ASSERT_TRUE((ra == 0 && rb == 1) || (ra == 1 && rb == 0)) << ra << " " << rb;

    std::string bytes = Slurp(D("KURAVELDAT/" + name));
    ASSERT_EQ(bytes.size(), kBlockFileBytes);
    EXPECT_EQ(bytes, std::string(kBlockFileBytes, ra == 0 ? 'A' : 'B'));
  }
  EXPECT_EQ(RawNames(D("KURAVELDAT")).size(), 4u);  // no temporaries left
}

TEST_F(PosixFilesTest, CreateExclusiveNeverReplacesAFileThatAppearedMeanwhile) {
  // Each way of making the file appear, with the file of another terminal
  // appearing just before it.
  const struct {
    // Errors that push the creation on to its next way: first a hard link, then a rename that does
    // not replace, then creating the file directly. In the third case the link fails with
    // EOPNOTSUPP and the rename with EINVAL, and "theirs" is written just before the direct
    // create, which must then report kExists.
    int linkError, renameError;
    FileStep appearAt;
  } cases[] = {
      {0, 0, FileStep::kCreateLink},
      {EPERM, 0, FileStep::kCreateRename},           // a share without hard links
      {EOPNOTSUPP, EINVAL, FileStep::kCreateDirect},  // and without no-replace renames
  };
  // Three cases, each without and with a rival, make F0 to F5. Even numbers hold "ours" and odd
  // ones "theirs"; F0 is used again below.
  int n = 0;
  for (const auto& c : cases) {
    for (bool appear : {false, true}) {
      std::string name = "F" + std::to_string(n++);
      std::string host = D("KURAVELDAT/" + name);
      files_.SetFaultHookForTest([&](FileStep step, const std::string&) {
        // Comes before the returns, so the rival file is already there when the step runs or its
        // injected error is acted on.
        if (appear && step == c.appearAt) Put(host, "theirs");
        if (step == FileStep::kCreateLink) return c.linkError;
        if (step == FileStep::kCreateRename) return c.renameError;
        return 0;
      });
      FileStatus status = files_.CreateExclusive(FromUtf8("D:\\KURAVELDAT\\" + name), "ours");
      EXPECT_EQ(status, appear ? FileStatus::kExists : FileStatus::kOk) << name;
      EXPECT_EQ(Slurp(host), appear ? "theirs" : "ours") << name;
    }
  }
  // Clears the hook, which refers to loop variables that no longer exist. The calls below would
  // otherwise run it.
  files_.SetFaultHookForTest({});
  EXPECT_EQ(RawNames(D("KURAVELDAT")).size(), 6u);  // no temporaries left

  EXPECT_EQ(files_.CreateExclusive(u"D:\\KURAVELDAT\\F0", "again"), FileStatus::kExists);
  EXPECT_EQ(Slurp(D("KURAVELDAT/F0")), "ours");
  EXPECT_EQ(files_.CreateExclusive(u"D:\\Missing\\F", "x"), FileStatus::kNotFound);
  EXPECT_EQ(files_.CreateExclusive(u"Q:\\F", "x"), FileStatus::kNotFound);

  // A failure that is no refusal: nothing appears, nothing is left.
  files_.SetFaultHookForTest([](FileStep step, const std::string&) {
    // EIO does not mean that the share lacks hard links, so no other way is tried and the
    // temporary is removed.
    return step == FileStep::kCreateLink ? EIO : 0;
  });
  EXPECT_EQ(files_.CreateExclusive(u"D:\\KURAVELDAT\\G", "x"), FileStatus::kError);
  EXPECT_EQ(RawNames(D("KURAVELDAT")).size(), 6u);
}

TEST_F(PosixFilesTest, PositionedReadsAndWrites) {
  Put(D("KURAVELDAT/KZFLAGn0"), "0123456789");
  std::string bytes;
  // Bytes 4 and 5 are overwritten: "45" becomes "AB" and the rest stays.
  EXPECT_EQ(files_.WriteAt(u"D:\\KURAVELDAT\\kzflagn0", 4, "AB"), FileStatus::kOk);
  EXPECT_EQ(Slurp(D("KURAVELDAT/KZFLAGn0")), "0123AB6789");  // never truncated

  EXPECT_EQ(files_.ReadAt(u"D:\\KURAVELDAT\\KZFLAGn0", 2, 4, bytes), FileStatus::kOk);
  EXPECT_EQ(bytes, "23AB");
  // The file has 10 bytes, so 4 bytes from offset 8 yield only "89". The part that exists is
  // handed over along with kShort; a start beyond the end gives kShort with nothing.
  EXPECT_EQ(files_.ReadAt(u"D:\\KURAVELDAT\\KZFLAGn0", 8, 4, bytes), FileStatus::kShort);
  EXPECT_EQ(bytes, "89");
  EXPECT_EQ(files_.ReadAt(u"D:\\KURAVELDAT\\KZFLAGn0", 20, 4, bytes), FileStatus::kShort);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(files_.ReadAt(u"D:\\KURAVELDAT\\KZFLAGn0", -1, 4, bytes), FileStatus::kError);
  EXPECT_EQ(files_.WriteAt(u"D:\\KURAVELDAT\\KZFLAGn0", -1, "x"), FileStatus::kError);

  EXPECT_EQ(files_.ReadAt(u"D:\\KURAVELDAT\\KZFLAGn1", 0, 4, bytes), FileStatus::kNotFound);
  EXPECT_EQ(files_.WriteAt(u"D:\\KURAVELDAT\\KZFLAGn1", 0, "x"), FileStatus::kNotFound);
  EXPECT_FALSE(fs::exists(D("KURAVELDAT/KZFLAGn1")));  // never created
  EXPECT_EQ(files_.WriteAt(u"Q:\\KZFLAGn0", 0, "x"), FileStatus::kNotFound);
}

TEST_F(PosixFilesTest, AppendsOfSeveralProcessesNeverInterleave) {
  constexpr int kWriters = 4, kLines = 300;
  StartGate gate;
  std::vector<pid_t> pids;
  for (int w = 0; w < kWriters; ++w) {
    std::vector<std::string> args = {Dos(), "D:\\KURAVELDAT\\sintyaku.kvi",
                                     std::string(1, char('a' + w)), std::to_string(kLines)};
    for (const auto& fd : gate.Args()) args.push_back(fd);
    pids.push_back(kvtest::StartChild("files-append-lines", args));
  }
  gate.Open();
  // All writers must have ended before the file is read, or a line still to come would be counted
  // as missing.
  for (pid_t pid : pids) ASSERT_EQ(kvtest::WaitChild(pid), 0);

  std::string bytes = Slurp(D("KURAVELDAT/sintyaku.kvi"));
  // The number expected next from each writer. It goes up with each line checked, so a lost,
  // repeated or reordered line fails at its place.
  std::vector<int> next(kWriters, 0);
  size_t start = 0;
  int lines = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    std::string line = bytes.substr(start, end - start);
    start = end + 2;
    ++lines;
    int w = line[0] - 'a';
    ASSERT_TRUE(w >= 0 && w < kWriters) << line;
    // Each writer's lines are whole and in its own order.
    ASSERT_EQ(line, std::string(1, line[0]) + "," + std::to_string(next[w]++) + "," +
                        std::string(150, line[0]));
  }
  // 4 writers with 300 lines each make 1200. This also catches lines missing from the end of a
  // writer's run, which the per-line check cannot see.
  EXPECT_EQ(lines, kWriters * kLines);
}

TEST_F(PosixFilesTest, LockFileExcludesAnotherProcessUntilReleased) {
  std::string host = D("KURAVELDAT/ZENBUNsyosi.lock");
  // The returned lock is a temporary that ends with the statement, so it could not disturb the
  // locking below even if it were held.
  EXPECT_FALSE(files_.LockFile(u"D:\\KURAVELDAT\\ZENBUNsyosi.lock", false).Held());
  EXPECT_FALSE(fs::exists(host));  // not created without CREATE
  {
    FileLock lock = files_.LockFile(u"D:\\KURAVELDAT\\ZENBUNsyosi.lock", true);
    ASSERT_TRUE(lock.Held());
    EXPECT_EQ(kvtest::WaitChild(kvtest::StartChild("files-probe-lock", {host})), 1);
    // Moving hands over the hold without a gap: the probe still finds the lock taken, and the
    // emptied object must not release it. The release comes when the inner block ends.
    FileLock moved = std::move(lock);
    EXPECT_FALSE(lock.Held());
    EXPECT_EQ(kvtest::WaitChild(kvtest::StartChild("files-probe-lock", {host})), 1);
  }
  // 0 also shows that releasing leaves the lock file in place; a missing file would make the probe
  // return 2.
  EXPECT_EQ(kvtest::WaitChild(kvtest::StartChild("files-probe-lock", {host})), 0);
  EXPECT_FALSE(files_.LockFile(u"Q:\\x.lock", true).Held());
}

TEST_F(PosixFilesTest, LocalFoldersArePrivateAndSharedOnesAreNot) {
  ASSERT_EQ(files_.MakeFolders(u"C:\\KV41LENV\\KVZ"), FileStatus::kOk);
  EXPECT_EQ(ModeOf(C("KV41LENV")), 0700u);
  EXPECT_EQ(ModeOf(C("KV41LENV/KVZ")), 0700u);
  ASSERT_EQ(files_.MakeFolders(u"D:\\kuraveldat\\複本41"), FileStatus::kOk);
  // On the shared drive the process's mask decides: with a mask of 022 the folder gets 0755. On c:
  // the mode is 0700, for each level that was made.
  EXPECT_EQ(ModeOf(D("KURAVELDAT/複本41")), 0777u & ~Umask());
  EXPECT_EQ(files_.MakeFolders(u"C:\\KV41LENV\\KVZ"), FileStatus::kOk);  // already there
  EXPECT_EQ(files_.MakeFolders(u"D:\\"), FileStatus::kOk);

  Put(D("KURAVELDAT/Hat"), "a file in the way");
  EXPECT_EQ(files_.MakeFolders(u"D:\\KURAVELDAT\\Hat"), FileStatus::kError);
  EXPECT_EQ(files_.MakeFolders(u"D:\\KURAVELDAT\\Hat\\Sub"), FileStatus::kError);
  EXPECT_EQ(files_.MakeFolders(u"Q:\\KV41"), FileStatus::kNotFound);
  // A path that climbs with ".." does not resolve to a host path, so it is reported like an
  // unmapped drive.
  EXPECT_EQ(files_.MakeFolders(u"C:\\KV41TMP\\..\\..\\x"), FileStatus::kNotFound);
}

TEST_F(PosixFilesTest, LocalFilesAreNeverCreatedThroughALink) {
  std::string outside = tree_.Path("outside/target.txt");
  Put(outside, "keep");
  // The link sits at the very name the program is about to write, so following it would change a
  // file beyond the drive.
  fs::create_symlink(outside, C("KV41TMP/websyozoutmp.$$$"));
  const std::u16string planted = u"C:\\KV41TMP\\websyozoutmp.$$$";

  EXPECT_EQ(files_.Append(planted, "x"), FileStatus::kError);
  // The name is taken, if only by a link, so this is kExists and not an error.
  EXPECT_EQ(files_.CreateExclusive(planted, "x"), FileStatus::kExists);
  EXPECT_FALSE(files_.LockFile(planted, true).Held());
  EXPECT_EQ(Slurp(outside), "keep");
  // A whole rewrite replaces the link itself.
  ASSERT_EQ(files_.ReplaceWhole(planted, "mine"), FileStatus::kOk);
  EXPECT_FALSE(fs::is_symlink(C("KV41TMP/websyozoutmp.$$$")));
  EXPECT_EQ(Slurp(C("KV41TMP/websyozoutmp.$$$")), "mine");
  EXPECT_EQ(Slurp(outside), "keep");

  // On a shared drive a link that stays beneath the drive is followed (a
  // share may well be built of them); one that leaves it is refused there
  // too (LinksOutOfTheDriveAreRefused).
  Put(D("KURAVELDAT/real.txt"), "in");
  // The relative target is looked up from the link's own folder, so it stays beneath d:.
  fs::create_symlink("real.txt", D("KURAVELDAT/linked.txt"));
  EXPECT_EQ(files_.Append(u"D:\\KURAVELDAT\\linked.txt", "+"), FileStatus::kOk);
  EXPECT_EQ(Slurp(D("KURAVELDAT/real.txt")), "in+");
}

TEST_F(PosixFilesTest, QueriesDeleteAndList) {
  Put(D("KURAVELDAT/HUKUBASE1.txt"), "12345");
  // This name has the temporary form, so it is on disk but must be missing from the List result
  // below.
  Put(D("KURAVELDAT/.HUKU2.txt.kvtmp77_3"), "left by a crash");
  fs::create_directories(D("KURAVELDAT/Hat"));

  EXPECT_TRUE(files_.Exists(u"D:\\kuraveldat\\hukubase1.TXT"));
  EXPECT_FALSE(files_.Exists(u"D:\\KURAVELDAT\\Hat"));  // a folder is no file
  EXPECT_TRUE(files_.FolderExists(u"D:\\KURAVELDAT\\hat"));
  EXPECT_FALSE(files_.FolderExists(u"D:\\KURAVELDAT\\HUKUBASE1.txt"));
  EXPECT_TRUE(files_.FolderExists(u"D:\\"));
  EXPECT_FALSE(files_.Exists(u"Q:\\KURAVELDAT\\HUKUBASE1.txt"));
  EXPECT_FALSE(files_.FolderExists(u"Q:\\"));
  EXPECT_EQ(files_.Size(u"D:\\KURAVELDAT\\HUKUBASE1.txt"), 5);
  // -1 stands for both a folder and a missing name, which keeps 0 free for an empty file.
  EXPECT_EQ(files_.Size(u"D:\\KURAVELDAT\\Hat"), -1);
  EXPECT_EQ(files_.Size(u"D:\\KURAVELDAT\\none"), -1);

  // Files and folders come together, in code order: "U" sorts before "a", so HUKUBASE1.txt
  // precedes Hat.
  EXPECT_EQ(files_.List(u"D:\\KURAVELDAT"),
            (std::vector<std::u16string>{u"HUKUBASE1.txt", u"Hat"}));
  EXPECT_TRUE(files_.List(u"D:\\Missing").empty());
  EXPECT_TRUE(files_.List(u"Q:\\").empty());

  // Filled beforehand to show that a read replaces the old content; the failed read of a missing
  // file must empty it too.
  std::string bytes = "stale";
  EXPECT_EQ(files_.ReadWhole(u"D:\\KURAVELDAT\\hukubase1.txt", bytes), FileStatus::kOk);
  EXPECT_EQ(bytes, "12345");
  EXPECT_EQ(files_.ReadWhole(u"D:\\KURAVELDAT\\none", bytes), FileStatus::kNotFound);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(files_.ReadWhole(u"D:\\KURAVELDAT\\Hat", bytes), FileStatus::kError);

  EXPECT_EQ(files_.Delete(u"D:\\KURAVELDAT\\HUKUBASE1.TXT"), FileStatus::kOk);
  EXPECT_FALSE(fs::exists(D("KURAVELDAT/HUKUBASE1.txt")));
  EXPECT_EQ(files_.Delete(u"D:\\KURAVELDAT\\HUKUBASE1.txt"), FileStatus::kNotFound);
  EXPECT_EQ(files_.Delete(u"D:\\KURAVELDAT\\Hat"), FileStatus::kError);
  EXPECT_EQ(files_.HostPath(u"d:\\kuraveldat"), D("KURAVELDAT"));
}

TEST(FilesTest, TemporaryFileNames) {
  // The accepted form is a dot, a name, ".kvtmp", digits, "_" and digits. The name may itself
  // contain ".kvtmp", as in the next line; the list below breaks one part of the form at a time.
  EXPECT_TRUE(IsTemporaryFileName(".Ebase41.kvtmp123_0"));
  EXPECT_TRUE(IsTemporaryFileName(".a.kvtmp.kvtmp1_22"));
  for (const char* name : {"Ebase41", ".Ebase41", ".kvtmp1_2", ".a.kvtmp1_", ".a.kvtmp_2",
                           ".a.kvtmp1_2x", "a.kvtmp1_2", ".a.kvtmp12"})
    EXPECT_FALSE(IsTemporaryFileName(name)) << name;
}

// Adds nothing to the fixture; it gives the text tests their own suite name.
class TextFilesTest : public PosixFilesTest {};

TEST_F(TextFilesTest, WritesCodePage932WithCrLfAfterEveryLine) {
  // The empty string becomes a bare line end. The snowman has no code in page 932 and is written
  // as "?", while the circled one has the two bytes 87 40.
  ASSERT_EQ(WriteTextLines(files_, u"D:\\KURAVELDAT\\lines.txt",
                           {u"ABC", u"", u"あい", u"①", u"☃"}),
            FileStatus::kOk);
  EXPECT_EQ(Slurp(D("KURAVELDAT/lines.txt")),
            "ABC\r\n\r\n\x82\xA0\x82\xA2\r\n\x87\x40\r\n?\r\n");
  // No lines give an empty file, not a single line end, and the earlier content is gone.
  ASSERT_EQ(WriteTextLines(files_, u"D:\\KURAVELDAT\\lines.txt", {}), FileStatus::kOk);
  EXPECT_EQ(Slurp(D("KURAVELDAT/lines.txt")), "");
}

TEST_F(TextFilesTest, ReadsLinesByEveryLineEnd) {
  // CR, LF and CR LF each end one line, with CR LF counted once. So "a\r\n\r\n" is "a" and one
  // empty line, while "a\r\n" is "a" alone.
  const struct {
    std::string bytes;
    std::vector<std::u16string> lines;
  } cases[] = {
      {"", {}},
      {"a", {u"a"}},
      {"a\r\n", {u"a"}},  // a final line end adds no empty line
      {"a\r\n\r\n", {u"a", u""}},
      {"a\rb\nc\r\nd", {u"a", u"b", u"c", u"d"}},
      {"\x82\xA0,\x87\x40\r\n", {u"あ,①"}},
  };
  for (const auto& c : cases) {
    Put(D("KURAVELDAT/in.txt"), c.bytes);
    // The stale entry shows that reading replaces the vector's content instead of adding to it.
    std::vector<std::u16string> lines = {u"stale"};
    ASSERT_EQ(ReadTextLines(files_, u"D:\\KURAVELDAT\\in.txt", lines), FileStatus::kOk);
    EXPECT_EQ(lines, c.lines) << c.bytes;
  }
  std::vector<std::u16string> lines = {u"stale"};
  EXPECT_EQ(ReadTextLines(files_, u"D:\\KURAVELDAT\\none.txt", lines), FileStatus::kNotFound);
  EXPECT_TRUE(lines.empty());
}

TEST_F(TextFilesTest, WorkListsLoadLineByLineAndSaveWhole) {
  Put(D("KURAVELDAT/keys.txt"), "b\r\nc\r\na\r\n");
  // The same file goes into both kinds of list: the one made with true puts b, c, a in order,
  // while the default one keeps the file's order.
  WorkList sorted(true);
  ASSERT_EQ(LoadWorkList(files_, u"D:\\KURAVELDAT\\keys.txt", sorted), FileStatus::kOk);
  EXPECT_EQ(sorted.Items(), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  WorkList plain;
  ASSERT_EQ(LoadWorkList(files_, u"D:\\KURAVELDAT\\keys.txt", plain), FileStatus::kOk);
  EXPECT_EQ(plain.Items(), (std::vector<std::u16string>{u"b", u"c", u"a"}));

  // Put replaces the item at index 0 and inserts nothing, so the saved file still has three lines.
  plain.Put(0, u"あ");
  ASSERT_EQ(SaveWorkList(files_, u"D:\\KURAVELDAT\\keys.txt", plain), FileStatus::kOk);
  EXPECT_EQ(Slurp(D("KURAVELDAT/keys.txt")), "\x82\xA0\r\nc\r\na\r\n");

  EXPECT_EQ(LoadWorkList(files_, u"D:\\KURAVELDAT\\none.txt", plain), FileStatus::kNotFound);
  EXPECT_EQ(plain.Count(), 0);  // a missing file leaves the list empty
}

}  // namespace
}  // namespace kv
