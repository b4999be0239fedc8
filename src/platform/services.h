#pragma once
// The seams between the program core and the platform. Each service is a
// small interface with the real implementation, one for tests and one that
// does nothing; the core reaches all of them through one Services value,
// whose members are never null.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Files;
struct ProgramSettings;

// ---- Message boxes ------------------------------------------------------
enum class MsgKind {
  kInfo,         // the plain information display: one OK button, no title of ours
  kWarning,      // OK with the warning icon and a caption
  kError,        // OK with the error icon and a caption
  kConfirm,      // Yes/No with the question icon and a caption
  kConfirmCancel // Yes/No/Cancel with the question icon and a caption
};
enum class MsgAnswer { kOk, kYes, kNo, kCancel };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows a modal box and returns the button pressed.
  virtual MsgAnswer Show(MsgKind kind, std::u16string_view text,
                         std::u16string_view caption = {}) = 0;
  // Plain information display.
  MsgAnswer Info(std::u16string_view text) { return Show(MsgKind::kInfo, text); }
  bool Confirm(std::u16string_view text, std::u16string_view caption) {
    return Show(MsgKind::kConfirm, text, caption) == MsgAnswer::kYes;
  }
};

// ---- Clock and sleeping -------------------------------------------------
struct DateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;
  // The one-second waits of the lock looks, and other blocking pauses.
  virtual void SleepMs(int64_t ms) = 0;
};

// "YYYYMMDD", "hh:mm:ss" texts of a time.
std::u16string DateText8(const DateTime& t);
std::u16string TimeText(const DateTime& t);

// ---- Launches -----------------------------------------------------------
// What an overlay launch that started its program answers when it returns:
// this program ends now. Its caller runs nothing more and returns, up to
// the program's entry, which ends the run with exit code 0.
inline constexpr int kOverlayEndsNow = 0;

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Overlay mode: starts PROGRAM with ARGS, and this program ends, so that
  // nothing of it runs after a successful launch. The process's own
  // launcher ends the process at once with exit code 0 and never returns
  // then; a launcher that cannot end the process returns kOverlayEndsNow.
  // A failure returns a negative code, and the program goes on. A bare name
  // is looked for in the working folder only; a Windows-form path is
  // resolved through the drive map. Never through a shell.
  virtual int Overlay(std::u16string_view program, const std::vector<std::u16string>& args) = 0;
  // Wait mode: starts PROGRAM and blocks until it ends; its exit code, or a
  // negative code when it could not be started.
  virtual int RunAndWait(std::u16string_view program, const std::vector<std::u16string>& args) = 0;
  // Opens a local document with the desktop's handler (xdg-open).
  virtual int OpenDocument(std::u16string_view path) = 0;
  // Opens an absolute http or https address in the desktop's browser; any
  // other address is refused (negative result).
  virtual int OpenUrl(std::u16string_view url) = 0;
};

// The argument text of a launch ("37 zt", "6 1/19/0/0/0") split at blanks
// (codes 1 to 32) into the argument list; runs of blanks make no empty
// argument, and an empty text gives none.
std::vector<std::u16string> SplitLaunchArgs(std::u16string_view text);

// True for the web addresses the launchers may open: "http://" or "https://"
// (scheme in any case), a non-empty host part, and only printable ASCII
// (no blanks, no control characters; other characters come percent-encoded).
bool IsOpenableWebUrl(std::u16string_view url);

// ---- System -------------------------------------------------------------
class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // "----" when a name cannot be read.
  virtual std::u16string ComputerName() = 0;
  virtual std::u16string UserName() = 0;
  // The host path of the working folder.
  virtual std::string WorkingFolder() = 0;
};

// The single-instance guard: a lock held by the running process for the
// user's session, released by the kernel when the process ends.
class InstanceGuard {
 public:
  virtual ~InstanceGuard() = default;
  enum class Result { kFirst, kAlreadyRunning, kNoGuard };
  virtual Result Acquire(std::string_view name) = 0;
};

// ---- HTTP ---------------------------------------------------------------
// Why a fetch gave no page, so that a log can tell a time-out from a
// refused connection or an unknown host.
enum class HttpFailure {
  kNone,
  kBadUrl,        // not an absolute http or https URL
  kTimeout,
  kRefused,       // the connection was refused or could not be made
  kNameNotFound,  // the host name did not resolve
  kTls,           // a certificate or TLS failure
  kTooLarge,      // the body is over the cap
  kRedirect,      // too many redirects, or one to a refused scheme
  kClosed,        // the connection closed before the whole answer came
  kOther,
  kNoClient,      // the program was given no HTTP client
};

struct HttpResponse {
  int status = 0;           // HTTP status, 0 when no response came
  std::string body;         // the bytes of the page
  std::string error;        // why no response came (no secrets in it)
  HttpFailure failure = HttpFailure::kNone;
  bool ok() const { return status >= 200 && status < 300 && error.empty(); }
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // GET of an absolute http or https URL: the proxy the environment
  // configures, TLS certificates checked, limited redirects, connect and
  // total time-outs, a cap on the body size.
  virtual HttpResponse Get(std::string_view url) = 0;
};

// ---- FTP ----------------------------------------------------------------
enum class FtpSecurity { kAuto, kRequired, kOff };

struct FtpLogin {
  std::string host;
  int port = 21;
  std::string user;
  std::string password;  // never logged, shown or put into a URL
};

enum class FtpStatus {
  kOk = 0,
  kNoSuchFile,     // the remote file is missing (its folder's listing lacks it)
  kLoginRefused,
  kNoConnection,   // cannot connect, or a time-out
  kTlsRequired,    // security "required" and the server offers no TLS
  kLocalFile,      // the local file cannot be read or written
  kFailed,         // any other failure
};

// One login for the transfers of one merge: the first transfer connects and
// logs in, the later ones run on the same control connection. Dropping it
// logs out.
class FtpConnection {
 public:
  virtual ~FtpConnection() = default;
  // Gets REMOTE_PATH (full path, no CWD steps) into the host file LOCAL.
  virtual FtpStatus Get(std::string_view remotePath, const std::string& local) = 0;
  // Replaces REMOTE_PATH by the host file LOCAL so that the remote file is
  // never seen cut: the bytes go to a temporary name in its folder, which is
  // then renamed over it. Where the server refuses the rename the file is
  // stored under REMOTE_PATH directly and STORED_DIRECTLY is set.
  virtual FtpStatus Replace(const std::string& local, std::string_view remotePath,
                            bool& storedDirectly) = 0;
};

class FtpClient {
 public:
  virtual ~FtpClient() = default;
  // Connects and logs in, then logs out; the connection test.
  virtual FtpStatus Test(const FtpLogin& login) = 0;
  // A connection for LOGIN; nothing is sent before its first transfer.
  virtual std::unique_ptr<FtpConnection> Connect(const FtpLogin& login) = 0;
};

// ---- Work that must not stop the window ---------------------------------
class BusyWaiter {
 public:
  virtual ~BusyWaiter() = default;
  // Runs WORK to its end and returns then, as a plain call would. The
  // window's waiter runs it on a thread of its own and keeps the window
  // painting meanwhile, holding back the user's input; WORK must touch
  // nothing but what its caller hands it, and never the form: the window
  // follows the form's changes on its own thread.
  virtual void Run(const std::function<void()>& work) = 0;
  // Called from inside a WORK: runs STEP on the thread that called Run,
  // while WORK waits for it, and returns once STEP has run; anywhere else
  // STEP runs at once. What a work must show or change on the form (a
  // message box, a waiting sign) goes through here.
  virtual void OnWaitingThread(const std::function<void()>& step) { step(); }
};

// ---- The services that do nothing --------------------------------------
// One of each, made once: what a member of Services holds until its owner
// puts a real service in its place, so that no use ever checks for none.
// The boxes show nothing and answer as a librarian who declines (OK to a
// plain box, No to every question).
MessageBoxes& NoMessageBoxes();
// Always 2000-01-01 00:00:00; a sleep returns at once.
Clock& NoClock();
// Every launch fails (-1).
Launcher& NoLauncher();
// "----" for both names, an empty working folder.
SystemInfo& NoSystemInfo();
// Files on no drive at all: nothing exists, every read and write finds no
// file (kNotFound), a listing is empty, a lock is never held.
Files& NoFiles();
// Every fetch fails (HttpFailure::kNoClient).
HttpClient& NoHttpClient();
// Every transfer fails (kNoConnection).
FtpClient& NoFtpClient();
// No guard: every copy runs (kNoGuard).
InstanceGuard& NoInstanceGuard();
// The settings of a program given none: no service host, no drive map, no
// problems, the default time-outs.
const ProgramSettings& NoProgramSettings();
// Runs the work on the caller's thread.
BusyWaiter& InlineWaiter();

// ---- The one place the core reaches the platform through ---------------
// Every member points at a live service: the real one, a test's, or the
// one that does nothing. A test that wants a service replaces its member.
struct Services {
  MessageBoxes* messages = &NoMessageBoxes();
  Clock* clock = &NoClock();
  Launcher* launcher = &NoLauncher();
  SystemInfo* system = &NoSystemInfo();
  Files* files = &NoFiles();
  HttpClient* http = &NoHttpClient();
  FtpClient* ftp = &NoFtpClient();
  InstanceGuard* instance = &NoInstanceGuard();
  const ProgramSettings* settings = &NoProgramSettings();
  // Slow work (the page fetches, the close's flush); the window's keeps it
  // painting meanwhile.
  BusyWaiter* waiter = &InlineWaiter();
};

}  // namespace kv
