// The real launcher: programs found where the suite expects them and
// nowhere else, started from an argument list without a shell, and the
// overlay launch that ends this process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/real_services.h"
#include "platform/text.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

using kvtest::ScopedEnv;
using kvtest::TempDir;

namespace fs = std::filesystem;


std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A #!/bin/sh program written by the test (the launcher itself runs no
// shell: the kernel starts the interpreter named in the first line).
void WriteScript(const std::string& path, const std::string& body, bool executable = true) {
  fs::create_directories(fs::path(path).parent_path());
  { std::ofstream(path) << "#!/bin/sh\n" << body << "\n"; }
  fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read |
                                                               fs::perms::owner_write);
}

// Test drive map: "X:\…" lies in ROOT; everything else resolves to
// nothing. Every path asked for is kept.
struct TestDrive {
  std::string root;
  std::vector<std::u16string> asked;
  HostPathResolver Resolver() {
    return [this](std::u16string_view win) -> std::optional<std::string> {
      asked.emplace_back(win);
      if (win.size() < 3 || (win[0] != u'X' && win[0] != u'x') || win[1] != u':' ||
          win[2] != u'\\')
        return std::nullopt;
      std::string host = root;
      for (char c : ToUtf8(win.substr(2))) host.push_back(c == '\\' ? '/' : c);
      if (host.find("/..") != std::string::npos) return std::nullopt;
      return host;
    };
  }
};

class PosixLauncherTest : public ::testing::Test {
 protected:
  PosixLauncherTest() : drive_{drive.path(), {}}, launcher_(work.path(), drive_.Resolver()) {}

  TempDir work;   // the working folder
  TempDir drive;  // the folder of drive X:
  TempDir other;
  TestDrive drive_;
  PosixLauncher launcher_;
};

// Each of these programs writes its own name into the file named by its
// first argument.
TEST_F(PosixLauncherTest, BareNameIsLookedForInTheWorkingFolderOnly) {
  WriteScript(work / "kv41order", "printf work > \"$1\"");
  WriteScript(other / "kv41order", "printf path > \"$1\"");
  WriteScript(other / "kv41overdue", "printf path > \"$1\"");
  const char* oldPath = std::getenv("PATH");
  std::string saved = oldPath ? oldPath : "";
  ::setenv("PATH", (other.path() + ":" + saved).c_str(), 1);

  const std::u16string out = FromUtf8(work / "out.txt");
  EXPECT_EQ(launcher_.RunAndWait(u"kv41order", {out}), 0);
  EXPECT_EQ(ReadText(work / "out.txt"), "work");
  // On PATH but not in the working folder: not found.
  EXPECT_EQ(launcher_.RunAndWait(u"kv41overdue", {out + u"2"}), -1);
  EXPECT_FALSE(fs::exists(work / "out.txt2"));
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_TRUE(drive_.asked.empty());
}

TEST_F(PosixLauncherTest, ArgumentsReachTheProgramUntouched) {
  WriteScript(work / "echoargs", "out=\"$1\"; shift; printf '%s|' \"$0\" \"$@\" > \"$out\"");
  std::vector<std::u16string> args = {FromUtf8(work / "out.txt"), u"a b", u"$(touch pwned)",
                                      u"*", u"書誌登録", u""};
  EXPECT_EQ(launcher_.RunAndWait(u"echoargs", args), 0);
  EXPECT_EQ(ReadText(work / "out.txt"), work / "echoargs" + "|a b|$(touch pwned)|*|書誌登録||");
  EXPECT_FALSE(fs::exists(work / "pwned"));
  EXPECT_FALSE(fs::exists("pwned"));
  // An argument with a zero unit cannot be passed whole: nothing starts.
  EXPECT_EQ(launcher_.RunAndWait(u"echoargs", {FromUtf8(work / "out2.txt"), {u'a', 0, u'b'}}),
            -1);
  EXPECT_FALSE(fs::exists(work / "out2.txt"));
}

TEST_F(PosixLauncherTest, WaitModeReturnsTheExitCode) {
  struct Case {
    const char* body;
    int code;
  } cases[] = {{"exit 0", 0}, {"exit 7", 7}, {"exit 255", 255}, {"kill -9 $$", 128 + 9}};
  for (const auto& c : cases) {
    WriteScript(work / "kv41branchenv", c.body);
    EXPECT_EQ(launcher_.RunAndWait(u"kv41branchenv.exe", {u"18", u"1"}), c.code) << c.body;
  }
}

TEST_F(PosixLauncherTest, ProgramNamesThatFindNothing) {
  WriteScript(work / "sub/prog", "exit 0");
  WriteScript(work / "plain", "exit 0", /*executable=*/false);
  fs::create_directory(work / "folder");
  WriteScript(drive / "KV41/Bin/prog", "exit 0");
  const char16_t* names[] = {
      u"",          u".",           u"..",          u"plain",
      u"folder",    u"missing.exe", u"sub/prog",    u"sub\\prog",
      u"/bin/true", u"X:\\KV41\\Bin\\..\\Bin\\prog", u"Y:\\KV41\\Bin\\prog",
  };
  for (auto name : names) {
    EXPECT_EQ(launcher_.RunAndWait(name, {}), -1) << ToUtf8(name);
    EXPECT_FALSE(launcher_.FindProgram(name).has_value()) << ToUtf8(name);
  }
  // Names with a separator or a drive went to the drive map (once for the
  // launch, once for FindProgram), never to the host file system as given.
  std::vector<std::u16string> mapped;
  for (auto name : {u"sub/prog", u"sub\\prog", u"/bin/true", u"X:\\KV41\\Bin\\..\\Bin\\prog",
                    u"Y:\\KV41\\Bin\\prog"})
    mapped.insert(mapped.end(), 2, name);
  EXPECT_EQ(drive_.asked, mapped);
  EXPECT_EQ(launcher_.FindProgram(u"X:\\KV41\\Bin\\prog"), drive / "KV41/Bin/prog");
}

TEST_F(PosixLauncherTest, ExeNamesFindTheLinuxBuildWithoutTheSuffix) {
  WriteScript(work / "kv41order", "exit 0");
  WriteScript(work / "kv41chbib.exe", "exit 1");
  WriteScript(work / "kv41chbib", "exit 2");
  WriteScript(drive / "KV41/Bin/kv41copies", "exit 3");
  WriteScript(drive / "KV41/Bin/kv41school.exe", "exit 0", /*executable=*/false);
  WriteScript(drive / "KV41/Bin/kv41school", "exit 4");

  EXPECT_EQ(launcher_.FindProgram(u"kv41order.exe"), work / "kv41order");
  EXPECT_EQ(launcher_.RunAndWait(u"kv41chbib.exe", {}), 1);  // as named comes first
  EXPECT_EQ(launcher_.RunAndWait(u"X:\\KV41\\Bin\\kv41copies.exe", {u"21"}), 3);
  // A Windows program copied over without the execute bit is passed over.
  EXPECT_EQ(launcher_.RunAndWait(u"X:\\KV41\\Bin\\kv41school.exe", {u"14", u"4"}), 4);
  EXPECT_FALSE(launcher_.FindProgram(u".exe").has_value());
}

// ---- Overlay launches, each in a child process of its own -----------------

// args: working folder, program, output file, hook file, stdout file.
KV_CHILD("launcher-overlay", args) {
  std::string hookFile = args.at(3);
  PosixLauncher launcher(args.at(0), nullptr,
                         [hookFile] { std::ofstream(hookFile) << "flushed"; });
  // Output still in the stdio buffer when the launch ends the process.
  if (std::freopen(args.at(4).c_str(), "w", stdout) == nullptr) return 50;
  std::printf("buffered");
  int rc = launcher.Overlay(FromUtf8(args.at(1)), {u"37", u"zt", FromUtf8(args.at(2))});
  std::fflush(stdout);
  return rc < 0 ? 40 - rc : 60;
}

// Waits until the program on the other end writes a line to FIFO (opened
// before it started), for at most ten seconds.
std::string ReadFifoLine(int fd) {
  std::string text;
  pollfd p{fd, POLLIN, 0};
  while (text.find('\n') == std::string::npos && ::poll(&p, 1, 10'000) > 0) {
    char buf[64];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) text.append(buf, static_cast<size_t>(n));
    if (n == 0 || (p.revents & POLLHUP)) break;
  }
  return text;
}

TEST(PosixLauncherOverlayTest, SuccessEndsTheProcessWithCodeZero) {
  TempDir work;
  const std::string out = work / "out.txt";
  const std::string fifo = out + ".fifo";
  WriteScript(work / "kv41order", "printf '%s %s' \"$1\" \"$2\" > \"$3\"; echo done > \"$3.fifo\"");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);

  pid_t child = kvtest::StartChild("launcher-overlay", {work.path(), "kv41order.exe", out,
                                                        work / "hook.txt", work / "stdout.txt"});
  EXPECT_EQ(kvtest::WaitChild(child), 0);
  EXPECT_EQ(ReadFifoLine(fd), "done\n");
  ::close(fd);
  EXPECT_EQ(ReadText(out), "37 zt");
  EXPECT_EQ(ReadText(work / "hook.txt"), "flushed");
  EXPECT_EQ(ReadText(work / "stdout.txt"), "buffered");
}

TEST(PosixLauncherOverlayTest, FailureReturnsAndTheProcessGoesOn) {
  TempDir work;
  pid_t child = kvtest::StartChild("launcher-overlay", {work.path(), "kv41order.exe",
                                                        work / "out.txt", work / "hook.txt",
                                                        work / "stdout.txt"});
  EXPECT_EQ(kvtest::WaitChild(child), 41);  // Overlay returned -1
  EXPECT_FALSE(fs::exists(work / "hook.txt"));
  EXPECT_EQ(ReadText(work / "stdout.txt"), "buffered");
}

// ---- Documents and web pages ----------------------------------------------

class PosixLauncherOpenTest : public ::testing::Test {
 protected:
  PosixLauncherOpenTest()
      : drive_{drive.path(), {}},
        launcher_(work.path(), drive_.Resolver(), {}, tools / "opener") {
    // The opener stands in for xdg-open: it notes its arguments.
    WriteScript(tools / "opener", "printf '%s\\n' \"$#\" \"$@\" >> '" + tools / "opened.txt" + "'");
  }
  std::string Opened() {
    launcher_.WaitForOpeners();
    return ReadText(tools / "opened.txt");
  }

  TempDir work, drive, tools;
  TestDrive drive_;
  PosixLauncher launcher_;
};

TEST_F(PosixLauncherOpenTest, WebPagesOpenOnlyForHttpAddresses) {
  for (auto url : {u"file:///etc/passwd", u"javascript:alert(document.cookie)",
                   u"ftp://example.org/data/", u"https://exa mple.org/", u"-x", u""})
    EXPECT_EQ(launcher_.OpenUrl(url), -1) << ToUtf8(url);
  EXPECT_EQ(Opened(), "");
  EXPECT_EQ(launcher_.OpenUrl(u"https://example.org/Manual41/kv41bibentry.pdf?a=1&b=2"), 0);
  EXPECT_EQ(Opened(), "1\nhttps://example.org/Manual41/kv41bibentry.pdf?a=1&b=2\n");
  // Openers are not waited for: two of them may run at the same time.
  EXPECT_EQ(launcher_.OpenUrl(u"http://127.0.0.1:8080/x"), 0);
  EXPECT_EQ(launcher_.OpenUrl(u"http://127.0.0.1:8080/y"), 0);
  std::string both = Opened();
  EXPECT_NE(both.find("1\nhttp://127.0.0.1:8080/x\n"), std::string::npos) << both;
  EXPECT_NE(both.find("1\nhttp://127.0.0.1:8080/y\n"), std::string::npos) << both;
}

TEST_F(PosixLauncherOpenTest, DocumentsOpenByTheirHostPath) {
  const std::string manual = drive / "KV41/マニュアル/KuravelV41・書誌登録.pdf";
  fs::create_directories(fs::path(manual).parent_path());
  { std::ofstream(manual) << "%PDF"; }
  EXPECT_EQ(launcher_.OpenDocument(u"X:\\KV41\\マニュアル\\KuravelV41・書誌登録.pdf"), 0);
  EXPECT_EQ(launcher_.OpenDocument(u"X:\\KV41\\マニュアル\\Kuravelの分類記号について.pdf"), -1);
  EXPECT_EQ(launcher_.OpenDocument(u"Q:\\nowhere.pdf"), -1);
  EXPECT_EQ(Opened(), "1\n" + manual + "\n");
}

TEST_F(PosixLauncherOpenTest, MissingOpenerIsAFailure) {
  PosixLauncher launcher(work.path(), drive_.Resolver(), {}, tools / "no-such-opener");
  EXPECT_EQ(launcher.OpenUrl(u"https://example.org/"), -2);
  PosixLauncher relative(work.path(), drive_.Resolver(), {}, "opener");
  EXPECT_EQ(relative.OpenUrl(u"https://example.org/"), -2);
}

}  // namespace
}  // namespace kv
