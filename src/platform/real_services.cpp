/*
 * Implements the clock, the launcher, the system names and the instance lock with direct Linux
 * calls. A program launch goes through FindProgram to a host path, ToArgv to UTF-8 arguments and
 * Spawn to a child; then Overlay ends this process, while RunAndWait blocks for the exit code.
 * Openers are not waited for: their pids stay in openers_, where later opens and the destructor
 * collect the ended ones, and WaitForOpeners blocks for the rest. FlockInstanceGuard holds its
 * lock by keeping fd_ open.
 */
#include "platform/real_services.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/text.h"

extern char** environ;

namespace kv {
namespace {

const char16_t kUnknownName[] = u"----";

// A colon counts too, so "c:prog" goes to the resolver and not to the working folder.
bool IsBareName(std::u16string_view name) {
  return name.find_first_of(u"\\/:") == std::u16string_view::npos;
}

bool EndsWithExe(std::u16string_view name) {
  // Something must stand before the suffix, or FindProgram would cut the name ".exe" down to an
  // empty one.
  if (name.size() <= 4) return false;
  std::u16string_view tail = name.substr(name.size() - 4);
  static constexpr char16_t kExe[] = u".exe";
  for (size_t i = 0; i < 4; ++i) {
    char16_t c = tail[i];
    if (c >= u'A' && c <= u'Z') c += u'a' - u'A';
    if (c != kExe[i]) return false;
  }
  return true;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // AT_EACCESS asks about the effective ids, which are the ones exec goes by. The type test above
  // is needed because folders usually carry execute bits too.
  return ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

// The argument list as UTF-8, or false when an argument holds a zero unit,
// which no argv entry can carry.
bool ToArgv(const std::vector<std::u16string>& args, std::vector<std::string>& out) {
  for (const auto& a : args) {
    if (a.find(u'\0') != std::u16string::npos) return false;
    out.push_back(ToUtf8(a));
  }
  return true;
}

// An ending by signal gives 128 plus its number, so SIGKILL (9) reads as 137; -3 stays apart from
// both kinds of result by its sign. An interrupted waitpid is repeated, since the child is still
// to be collected.
int WaitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -3;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -3;
}

}  // namespace

// ---- SystemClock ----------------------------------------------------------

DateTime SystemClock::Now() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  time_t secs = ts.tv_sec;
  DateTime t;
  // When the conversion fails, the caller gets the default DateTime, midnight of 1 January 2000.
  if (::localtime_r(&secs, &tm) == nullptr) return t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second reads as :59
  t.millisecond = static_cast<int>(ts.tv_nsec / 1'000'000);
  return t;
}

void SystemClock::SleepMs(int64_t ms) {
  if (ms <= 0) return;
  // 1500 ms becomes 1 s and 500,000,000 ns, as nanosleep refuses a nanosecond part of a full
  // second. After a signal the loop below sleeps only the time left in rem.
  timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
  timespec rem{};
  while (::nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

// ---- PosixLauncher --------------------------------------------------------

PosixLauncher::PosixLauncher(std::string workingFolder, HostPathResolver resolver,
                             std::function<void()> beforeOverlayExit, std::string opener)
    : workingFolder_(workingFolder.empty() ? std::string(".") : std::move(workingFolder)),
      resolver_(std::move(resolver)),
      beforeOverlayExit_(std::move(beforeOverlayExit)),
      opener_(std::move(opener)) {}

PosixLauncher::~PosixLauncher() { ReapOpeners(); }

std::optional<std::string> PosixLauncher::FindProgram(std::u16string_view program) const {
  if (program.empty() || program.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  std::vector<std::u16string_view> names = {program};
  if (EndsWithExe(program)) names.push_back(program.substr(0, program.size() - 4));
  for (std::u16string_view name : names) {
    std::optional<std::string> host;
    if (IsBareName(name)) {
      // This test stands inside the loop because cutting the suffix can make such a name: "..exe"
      // becomes ".".
      if (name == u"." || name == u"..") continue;
      host = workingFolder_ + "/" + ToUtf8(name);
    } else if (resolver_) {
      host = resolver_(name);
    }
    if (host && !host->empty() && IsExecutableFile(*host)) return host;
  }
  return std::nullopt;
}

int PosixLauncher::Spawn(const std::string& path, const std::vector<std::string>& args,
                         pid_t& pid) const {
  std::vector<std::string> all;
  all.reserve(args.size() + 1);
  all.push_back(path);
  all.insert(all.end(), args.begin(), args.end());
  // argv points into the strings of all, so all must be complete before the first data() is taken
  // and must live until posix_spawn returns.
  std::vector<char*> argv;
  argv.reserve(all.size() + 1);
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The child starts clean of what this process (or a library in it) set
  // for itself: no blocked signals, SIGPIPE back to its default.
  posix_spawnattr_t attr;
  if (::posix_spawnattr_init(&attr) != 0) return -2;
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setsigdefault(&attr, &defaults);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // The error number is the return value itself; errno is not consulted.
  int rc = ::posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ);
  ::posix_spawnattr_destroy(&attr);
  return rc == 0 ? 0 : -2;
}

int PosixLauncher::Overlay(std::u16string_view program, const std::vector<std::u16string>& args) {
  std::optional<std::string> path = FindProgram(program);
  std::vector<std::string> argv;
  if (!path || !ToArgv(args, argv)) return -1;
  pid_t pid = 0;
  if (int rc = Spawn(*path, argv, pid); rc < 0) return rc;
  // The sibling runs: this process ends here, whatever the hook does.
  if (beforeOverlayExit_) {
    try {
      beforeOverlayExit_();
    } catch (...) {
    }
  }
  // _exit skips the flush of a normal exit, so buffered stdio output is written here first.
  std::fflush(nullptr);
  ::_exit(0);
}

int PosixLauncher::RunAndWait(std::u16string_view program,
                              const std::vector<std::u16string>& args) {
  std::optional<std::string> path = FindProgram(program);
  std::vector<std::string> argv;
  if (!path || !ToArgv(args, argv)) return -1;
  pid_t pid = 0;
  if (int rc = Spawn(*path, argv, pid); rc < 0) return rc;
  return WaitForExit(pid);
}

int PosixLauncher::StartOpener(const std::string& argument) {
  // The opener does not pass through FindProgram, so its conditions are tested here; a relative
  // path gives -2, like a failed start.
  if (opener_.empty() || opener_[0] != '/' || !IsExecutableFile(opener_)) return -2;
  pid_t pid = 0;
  if (int rc = Spawn(opener_, {argument}, pid); rc < 0) return rc;
  // Without this record the ended child would remain a zombie, as nothing else knows its pid.
  openers_.push_back(pid);
  return 0;
}

int PosixLauncher::OpenDocument(std::u16string_view path) {
  ReapOpeners();
  if (!resolver_ || path.find(u'\0') != std::u16string_view::npos) return -1;
  std::optional<std::string> host = resolver_(path);
  struct stat st {};
  if (!host || host->empty() || ::stat(host->c_str(), &st) != 0) return -1;
  // A relative path must not read as an option of the opener.
  std::string argument = (*host)[0] == '/' ? *host : "./" + *host;
  return StartOpener(argument);
}

int PosixLauncher::OpenUrl(std::u16string_view url) {
  ReapOpeners();
  // An accepted address starts with its scheme and is printable ASCII, so it can neither look like
  // an option nor hold a zero unit.
  if (!IsOpenableWebUrl(url)) return -1;
  return StartOpener(ToUtf8(url));
}

// With WNOHANG, waitpid gives 0 for a child that still runs, and only those pids are kept. A pid
// that was collected or gives an error is dropped, because the kernel may hand its number to a
// later child.
void PosixLauncher::ReapOpeners() {
  std::vector<pid_t> running;
  for (pid_t pid : openers_) {
    int status = 0;
    pid_t r = 0;
    do {
      r = ::waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) running.push_back(pid);
  }
  openers_.swap(running);
}

void PosixLauncher::WaitForOpeners() {
  for (pid_t pid : openers_) WaitForExit(pid);
  openers_.clear();
}

// ---- PosixSystemInfo ------------------------------------------------------

std::u16string PosixSystemInfo::ComputerName() {
  // gethostname may cut a long name without ending it; the buffer is zeroed and its last byte
  // withheld from the call, so the text is terminated either way.
  char buf[HOST_NAME_MAX + 1] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0 || buf[0] == '\0') return kUnknownName;
  return FromUtf8(buf);
}

std::u16string PosixSystemInfo::UserName() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when there is no fixed limit, hence the start at 16384. Each ERANGE doubles
  // the buffer until it has reached 1 MiB; after that the lookup counts as failed and $USER is
  // tried.
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  int rc = 0;
  while ((rc = ::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found)) == ERANGE &&
         buf.size() < (1u << 20))
    buf.resize(buf.size() * 2);
  if (rc == 0 && found != nullptr && found->pw_name != nullptr && found->pw_name[0] != '\0')
    return FromUtf8(found->pw_name);
  const char* env = std::getenv("USER");
  if (env != nullptr && env[0] != '\0') return FromUtf8(env);
  return kUnknownName;
}

std::string PosixSystemInfo::WorkingFolder() {
  // With a null buffer and size 0, glibc allocates the text with malloc, so it must be freed here.
  char* cwd = ::getcwd(nullptr, 0);
  if (cwd == nullptr) return {};
  std::string folder(cwd);
  std::free(cwd);
  return folder;
}

// ---- FlockInstanceGuard ---------------------------------------------------

FlockInstanceGuard::FlockInstanceGuard(std::string folder) : folder_(std::move(folder)) {}

// Closing the descriptor drops the lock, but the file stays. Were it removed, one process could
// hold the old file while another locked a new one under the same name.
FlockInstanceGuard::~FlockInstanceGuard() {
  if (fd_ >= 0) ::close(fd_);
}

std::string FlockInstanceGuard::LockPath(std::string_view name) const {
  // The explicit length 2 keeps the zero byte in the search set; a plain literal would end before
  // it.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
    return {};
  std::string file(name);
  if (!folder_.empty()) return folder_ + "/" + file + ".lock";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/" + file + ".lock";
  return "/tmp/" + file + "-" + std::to_string(::geteuid()) + ".lock";
}

InstanceGuard::Result FlockInstanceGuard::Acquire(std::string_view name) {
  // One object holds at most one lock: once it has it, further calls give kFirst without looking
  // at the name.
  if (fd_ >= 0) return Result::kFirst;
  std::string path = LockPath(name);
  if (path.empty()) return Result::kNoGuard;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Result::kNoGuard;
  // In a shared folder such as /tmp the name may have been taken by another
  // user beforehand; such a file is not ours to lock.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return Result::kNoGuard;
  }
  int rc = 0;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    fd_ = fd;
    return Result::kFirst;
  }
  // close may change errno, so it is kept first. EWOULDBLOCK means another open of the file holds
  // the lock, even one made by this same process.
  const int err = errno;
  ::close(fd);
  return err == EWOULDBLOCK ? Result::kAlreadyRunning : Result::kNoGuard;
}

}  // namespace kv
