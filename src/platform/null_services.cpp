// The services that do nothing: what a Services value holds until its owner
// gives it real ones. Each answers as the program's routines treat a
// missing service: a declined question, a failed launch, no file.
#include <memory>

#include "platform/files.h"
#include "platform/services.h"
#include "platform/settings.h"

namespace kv {
namespace {

// Both confirm kinds get kNo, so a step that needs consent does not go ahead; a kConfirmCancel box
// is answered kNo as well, not with a cancel. Other kinds get kOk, as if the user had closed the
// notice.
class DecliningMessageBoxes final : public MessageBoxes {
 public:
  MsgAnswer Show(MsgKind kind, std::u16string_view, std::u16string_view) override {
    return kind == MsgKind::kConfirm || kind == MsgKind::kConfirmCancel ? MsgAnswer::kNo
                                                                       : MsgAnswer::kOk;
  }
};

// Time stands still here: Now gives the same value-initialised DateTime at each call and SleepMs
// returns at once. A loop that waits for this clock to advance would never end.
class StoppedClock final : public Clock {
 public:
  DateTime Now() override { return DateTime{}; }
  void SleepMs(int64_t) override {}
};

class FailingLauncher final : public Launcher {
 public:
  // -1 is the failure result in all four calls, so a caller can tell it from an exit code of 0.
  int Overlay(std::u16string_view, const std::vector<std::u16string>&) override { return -1; }
  int RunAndWait(std::u16string_view, const std::vector<std::u16string>&) override {
    return -1;
  }
  int OpenDocument(std::u16string_view) override { return -1; }
  int OpenUrl(std::u16string_view) override { return -1; }
};

class UnknownSystemInfo final : public SystemInfo {
 public:
  std::u16string ComputerName() override { return u"----"; }
  std::u16string UserName() override { return u"----"; }
  std::string WorkingFolder() override { return {}; }
};

// Reads and writes alike report kNotFound, the status PosixFiles gives for a path it cannot
// resolve to a drive.
class DrivelessFiles final : public Files {
 public:
  std::optional<std::string> HostPath(std::u16string_view) const override { return {}; }
  bool Exists(std::u16string_view) override { return false; }
  bool FolderExists(std::u16string_view) override { return false; }
  // -1 rather than 0, which would mean an empty file that exists.
  int64_t Size(std::u16string_view) override { return -1; }
  // The output string is left as the caller passed it, so only the status tells that nothing was
  // read.
  FileStatus ReadWhole(std::u16string_view, std::string&) override { return kNone; }
  FileStatus ReplaceWhole(std::u16string_view, std::string_view) override { return kNone; }
  FileStatus Append(std::u16string_view, std::string_view) override { return kNone; }
  FileStatus ReadAt(std::u16string_view, int64_t, size_t, std::string&) override {
    return kNone;
  }
  FileStatus WriteAt(std::u16string_view, int64_t, std::string_view) override { return kNone; }
  FileStatus CreateExclusive(std::u16string_view, std::string_view) override { return kNone; }
  FileStatus CreateLockFile(std::u16string_view, std::string_view) override { return kNone; }
  FileStatus ReplaceLockFile(std::u16string_view, std::string_view) override { return kNone; }
  FileStatus Delete(std::u16string_view) override { return kNone; }
  FileStatus MakeFolders(std::u16string_view) override { return kNone; }
  std::vector<std::u16string> List(std::u16string_view) override { return {}; }
  // A default FileLock holds no descriptor; PosixFiles returns the same when it cannot lock.
  FileLock LockFile(std::u16string_view, bool) override { return FileLock(); }

 private:
  static constexpr FileStatus kNone = FileStatus::kNotFound;
};

class AbsentHttpClient final : public HttpClient {
 public:
  HttpResponse Get(std::string_view) override {
    HttpResponse response;
    // The text must not be empty: an empty error means that a page came back, even an error page.
    response.error = "no HTTP client";
    response.failure = HttpFailure::kNoClient;
    return response;
  }
};

class AbsentFtpConnection final : public FtpConnection {
 public:
  FtpStatus Get(std::string_view, const std::string&) override {
    return FtpStatus::kNoConnection;
  }
  // The bool is not written, so its value after the call is the caller's own.
  FtpStatus Replace(const std::string&, std::string_view, bool&) override {
    return FtpStatus::kNoConnection;
  }
};

class AbsentFtpClient final : public FtpClient {
 public:
  FtpStatus Test(const FtpLogin&) override { return FtpStatus::kNoConnection; }
  // Gives a real object, not null: a caller may use the connection without a check and meets
  // kNoConnection at its first Get or Replace.
  std::unique_ptr<FtpConnection> Connect(const FtpLogin&) override {
    return std::make_unique<AbsentFtpConnection>();
  }
};

class NoGuard final : public InstanceGuard {
 public:
  Result Acquire(std::string_view) override { return Result::kNoGuard; }
};

class CallersThreadWaiter final : public BusyWaiter {
 public:
  // Runs the work on the calling thread and returns when it has ended; an exception from it
  // reaches the caller.
  void Run(const std::function<void()>& work) override { work(); }
};

}  // namespace

// Like the accessors below, hands out one function-local static, built at the first call and
// shared by all callers, who must not delete it.
MessageBoxes& NoMessageBoxes() {
  static DecliningMessageBoxes boxes;
  return boxes;
}

Clock& NoClock() {
  static StoppedClock clock;
  return clock;
}

Launcher& NoLauncher() {
  static FailingLauncher launcher;
  return launcher;
}

SystemInfo& NoSystemInfo() {
  static UnknownSystemInfo system;
  return system;
}

Files& NoFiles() {
  static DrivelessFiles files;
  return files;
}

HttpClient& NoHttpClient() {
  static AbsentHttpClient http;
  return http;
}

FtpClient& NoFtpClient() {
  static AbsentFtpClient ftp;
  return ftp;
}

InstanceGuard& NoInstanceGuard() {
  static NoGuard guard;
  return guard;
}

const ProgramSettings& NoProgramSettings() {
  // The lambda sets the two hosts before the object becomes const; the other fields keep the
  // defaults of ProgramSettings.
  static const ProgramSettings settings = [] {
    ProgramSettings s;
    s.ndlSearch = ServiceHost{};
    s.ndlId = ServiceHost{};
    return s;
  }();
  return settings;
}

BusyWaiter& InlineWaiter() {
  static CallersThreadWaiter waiter;
  return waiter;
}

}  // namespace kv
