#pragma once
// The real platform services on Linux: the system clock, program launches
// with posix_spawn (never a shell, never a PATH search), the computer and
// user names, and the single-instance lock.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/services.h"

namespace kv {

// Local wall-clock time; sleeps really sleep.
class SystemClock final : public Clock {
 public:
  DateTime Now() override;
  void SleepMs(int64_t ms) override;
};

// Turns a Windows-form path into a host path (the drive map), or nothing.
using HostPathResolver = std::function<std::optional<std::string>(std::u16string_view)>;

// Launches with posix_spawn from an argument list. The child gets the
// program's host path as argv[0], inherits the environment and every
// descriptor not marked close-on-exec (the program opens all its own
// descriptors close-on-exec), an empty signal mask and the default SIGPIPE.
//
// Program names: a bare name (no "\", "/" or ":") is looked for in the
// working folder only; any other name is a Windows-form path and goes
// through the resolver, so a host path is never run as given. The suite's
// programs carry ".exe" names; a Linux build of one is installed without
// the suffix, so a name ending in ".exe" is tried as named first, then
// without the suffix. The file must be a regular file we may execute.
//
// Results: -1 no such program (or a name refused), -2 it could not be
// started, -3 the wait for it failed.
class PosixLauncher final : public Launcher {
 public:
  static constexpr const char* kDefaultOpener = "/usr/bin/xdg-open";

  // WORKING_FOLDER: the host folder where bare names are looked for.
  // BEFORE_OVERLAY_EXIT: called after a successful overlay launch, right
  // before this process ends (to flush what must not be lost). OPENER: the
  // program that opens documents and web pages, an absolute host path.
  PosixLauncher(std::string workingFolder, HostPathResolver resolver,
                std::function<void()> beforeOverlayExit = {},
                std::string opener = kDefaultOpener);
  ~PosixLauncher() override;
  PosixLauncher(const PosixLauncher&) = delete;
  PosixLauncher& operator=(const PosixLauncher&) = delete;

  // On success ends this process with exit code 0 (std::fflush, then
  // _exit: no destructor and no atexit handler of this process runs), so
  // it never returns kOverlayEndsNow.
  int Overlay(std::u16string_view program, const std::vector<std::u16string>& args) override;
  // The child's exit code, or 128 + the signal that ended it.
  int RunAndWait(std::u16string_view program, const std::vector<std::u16string>& args) override;
  // Resolves the Windows-form PATH; the document must exist. The opener is
  // not waited for (it may stay until its viewer closes); it is reaped later.
  int OpenDocument(std::u16string_view path) override;
  // Only addresses IsOpenableWebUrl accepts; nothing starts for others.
  int OpenUrl(std::u16string_view url) override;

  // Blocks until every opener started so far has ended (for an orderly end
  // and for tests).
  void WaitForOpeners();

  // The host path a launch of PROGRAM would run, or nothing.
  std::optional<std::string> FindProgram(std::u16string_view program) const;

 private:
  int Spawn(const std::string& path, const std::vector<std::string>& args, pid_t& pid) const;
  int StartOpener(const std::string& argument);
  void ReapOpeners();

  std::string workingFolder_;
  HostPathResolver resolver_;
  std::function<void()> beforeOverlayExit_;
  std::string opener_;
  std::vector<pid_t> openers_;
};

class PosixSystemInfo final : public SystemInfo {
 public:
  // The host name ("----" when it cannot be read or is empty).
  std::u16string ComputerName() override;
  // The login name of the effective user, else $USER, else "----".
  std::u16string UserName() override;
  // getcwd; empty when it cannot be read.
  std::string WorkingFolder() override;
};

// The single-instance guard as an advisory lock: flock(LOCK_EX|LOCK_NB) on
// "<name>.lock" in the user's runtime folder ($XDG_RUNTIME_DIR), or on
// "/tmp/<name>-<uid>.lock" when there is none. The file is opened 0600,
// close-on-exec (a program started in overlay mode does not inherit the
// lock) and without following a symbolic link; a file that is not a
// regular file of this user is not used, so another user cannot block the
// start. The lock lives as long as this object (the process) and the
// kernel drops it when the process ends, however it ends.
class FlockInstanceGuard final : public InstanceGuard {
 public:
  // FOLDER: where the lock file lives (tests); empty for the default.
  explicit FlockInstanceGuard(std::string folder = {});
  ~FlockInstanceGuard() override;
  FlockInstanceGuard(const FlockInstanceGuard&) = delete;
  FlockInstanceGuard& operator=(const FlockInstanceGuard&) = delete;

  // kFirst: the lock is ours; kAlreadyRunning: another process holds it;
  // kNoGuard: the lock file cannot be used (the program goes on unguarded).
  Result Acquire(std::string_view name) override;

  // The lock file's path for NAME, or empty for a name that is no plain
  // file name.
  std::string LockPath(std::string_view name) const;

 private:
  std::string folder_;
  int fd_ = -1;
};

}  // namespace kv
