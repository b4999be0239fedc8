#include "platform/ftp_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "platform/curl_handle.h"
#include "platform/settings.h"
#include "platform/text.h"

namespace kv {
namespace {

// A folder listing longer than this is not read to its end.
constexpr size_t kMaxListingBytes = 4 * 1024 * 1024;

bool HasControlChar(std::string_view text) {
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// A host name or IPv4 address: letters, digits, "-" and "." only, so that
// nothing in it can change the shape of the URL libcurl is given.
bool IsPlainHost(std::string_view host) {
  if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.') {
    return false;
  }
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool IsUsableLogin(const FtpLogin& login) {
  return IsPlainHost(login.host) && login.port >= 1 && login.port <= 65535 &&
         !HasControlChar(login.user) && !HasControlChar(login.password);
}

std::string Escape(CURL* h, std::string_view component) {
  char* escaped = curl_easy_escape(h, component.data(), static_cast<int>(component.size()));
  if (escaped == nullptr) return {};
  std::string out(escaped);
  curl_free(escaped);
  return out;
}

// The URLs of one remote file: the file itself and its folder (for the
// listing). With the no-CWD method libcurl sends the decoded URL path as
// the argument of RETR, STOR and NLST; a leading "/" (an absolute remote
// path) travels as "%2F".
struct RemoteTarget {
  std::string fileUrl;
  std::string folderUrl;
  std::string name;  // the last component
};

bool MakeRemoteTarget(CURL* h, const FtpLogin& login, std::string_view path,
                      RemoteTarget& target) {
  if (path.empty() || path.back() == '/' || HasControlChar(path)) return false;
  const std::string origin = "ftp://" + login.host + ":" + std::to_string(login.port) + "/";
  std::string encoded;
  size_t start = 0;
  if (path.front() == '/') {
    encoded = "%2F";
    start = 1;
  }
  std::string folder = encoded;  // the encoded folder part, with its trailing "/"
  while (true) {
    const size_t slash = path.find('/', start);
    const std::string_view part =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos
                                                             : slash - start);
    if (part.empty()) return false;  // "a//b"
    const std::string escapedPart = Escape(h, part);
    if (escapedPart.empty()) return false;
    if (slash == std::string_view::npos) {
      target.name = std::string(part);
      target.fileUrl = origin + folder + escapedPart;
      target.folderUrl = origin + folder;
      return true;
    }
    folder += escapedPart + "/";
    start = slash + 1;
  }
}

// The login checked and the remote path made into the file and folder URLs.
bool PrepareTarget(const FtpLogin& login, std::string_view remotePath, RemoteTarget& target) {
  CurlEasy escaper = NewCurlEasy();
  return IsUsableLogin(login) && escaper &&
         MakeRemoteTarget(escaper.get(), login, remotePath, target);
}

// libcurl 7.87 and 7.88 (Debian 12's) open the active data connection
// without TLS even after PROT P, so no protected transfer in active mode can
// succeed; 8.0.0 mended it. With those versions a TLS session protects the
// control connection (login and commands) and sends the data in clear
// (PROT C), which every TLS server that does not insist on protected data
// accepts.
bool ActiveDataTlsWorks() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info == nullptr || info->version_num < 0x075700 || info->version_num >= 0x080000;
}

struct SessionSecurity {
  long useSsl;    // CURLOPT_USE_SSL
  bool logPlain;  // a session that goes without TLS is logged
};

// The sessions to try in turn; the next one only when the server refused
// TLS before the login.
std::vector<SessionSecurity> SecurityPlan(FtpSecurity security) {
  const bool dataTls = ActiveDataTlsWorks();
  switch (security) {
    case FtpSecurity::kOff:
      return {{CURLUSESSL_NONE, false}};
    case FtpSecurity::kRequired:
      return {{dataTls ? CURLUSESSL_ALL : CURLUSESSL_CONTROL, false}};
    case FtpSecurity::kAuto:
    default:
      if (dataTls) return {{CURLUSESSL_TRY, true}};
      return {{CURLUSESSL_CONTROL, false}, {CURLUSESSL_NONE, true}};
  }
}

// One control connection: the easy handle and the options every FTP call
// shares. A second Perform on the same session reuses the connection.
class FtpSession {
 public:
  FtpSession(const FtpClientOptions& options, const FtpLogin& login, SessionSecurity security)
      : options_(options), security_(security), host_(login.host), easy_(NewCurlEasy()) {
    if (!easy_) return;
    CURL* h = easy_.get();
    const long timeout = options.timeoutSec > 0 ? options.timeoutSec : 30;
    curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);  // a trace would hold PASS
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_USERNAME, login.user.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, login.password.c_str());
    // Active mode on the address of the control connection, announced with
    // PORT, which every server knows.
    curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(h, CURLOPT_FTP_USE_EPRT, 0L);
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);
    // Without this libcurl asks SIZE before each RETR.
    curl_easy_setopt(h, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    curl_easy_setopt(h, CURLOPT_ACCEPTTIMEOUT_MS, timeout * 1000L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, timeout);

    curl_easy_setopt(h, CURLOPT_USE_SSL, security.useSsl);
    curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caInfoPath.empty()) {
      curl_easy_setopt(h, CURLOPT_CAINFO, options.caInfoPath.c_str());
    }
    // Called for every TLS connection about to start; it tells a session
    // that went plain from one that went TLS.
    tlsKnown_ = curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &MarkTls) == CURLE_OK &&
                curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &tlsSeen_) == CURLE_OK;
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer_);
  }
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  CURL* handle() const { return easy_.get(); }

  CURLcode Perform() {
    errorBuffer_[0] = '\0';
    tlsSeen_ = false;
    const CURLcode rc = curl_easy_perform(easy_.get());
    long connects = 0;
    curl_easy_getinfo(easy_.get(), CURLINFO_NUM_CONNECTS, &connects);
    if (security_.logPlain && connects > 0 && ReplyCode() != 0 && tlsKnown_ && !tlsSeen_ &&
        rc != CURLE_USE_SSL_FAILED && options_.log) {
      options_.log(u"plain FTP session to " + FromUtf8(host_));
    }
    return rc;
  }

  // The last reply on the control connection, 0 when none came.
  long ReplyCode() const {
    long code = 0;
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &code);
    return code;
  }

  std::string ErrorText(CURLcode rc) const {
    std::string text = curl_easy_strerror(rc);
    if (errorBuffer_[0] != '\0') text += std::string(": ") + errorBuffer_;
    const long reply = ReplyCode();
    if (reply != 0) text += " (reply " + std::to_string(reply) + ")";
    return text;
  }

 private:
  static CURLcode MarkTls(CURL*, void*, void* flag) {
    *static_cast<bool*>(flag) = true;
    return CURLE_OK;
  }

  const FtpClientOptions& options_;
  SessionSecurity security_;
  std::string host_;
  CurlEasy easy_;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
  bool tlsSeen_ = false;
  bool tlsKnown_ = false;
};

// Runs the sessions of the security plan in turn: PREPARE sets up the
// transfer on each, RETRY_RESET rewinds the local file before a second one.
// The last session is kept for a listing on its connection.
template <typename Prepare, typename Reset>
std::unique_ptr<FtpSession> RunPlan(const FtpClientOptions& options, const FtpLogin& login,
                                    Prepare prepare, Reset retryReset, CURLcode& rc) {
  const std::vector<SessionSecurity> plan = SecurityPlan(options.security);
  std::unique_ptr<FtpSession> session;
  rc = CURLE_FAILED_INIT;
  for (size_t i = 0; i < plan.size(); ++i) {
    if (i > 0 && !retryReset()) return session;
    session = std::make_unique<FtpSession>(options, login, plan[i]);
    if (!session->handle()) return nullptr;
    prepare(session->handle());
    rc = session->Perform();
    if (rc != CURLE_USE_SSL_FAILED) break;
  }
  return session;
}

FtpStatus StatusOf(CURLcode rc, FtpSecurity security) {
  switch (rc) {
    case CURLE_OK:
      return FtpStatus::kOk;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
      return FtpStatus::kNoConnection;
    case CURLE_LOGIN_DENIED:
      return FtpStatus::kLoginRefused;
    case CURLE_USE_SSL_FAILED:
      return security == FtpSecurity::kRequired ? FtpStatus::kTlsRequired : FtpStatus::kFailed;
    default:
      return FtpStatus::kFailed;
  }
}

struct FileSink {
  int fd = -1;
  bool failed = false;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<FileSink*>(user);
  const size_t n = size * count;
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(sink->fd, data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      sink->failed = true;
      return 0;
    }
    done += static_cast<size_t>(w);
  }
  return n;
}

struct FileSource {
  int fd = -1;
  bool failed = false;
};

size_t ReadFromFile(char* buffer, size_t size, size_t count, void* user) {
  auto* source = static_cast<FileSource*>(user);
  while (true) {
    const ssize_t r = ::read(source->fd, buffer, size * count);
    if (r >= 0) return static_cast<size_t>(r);
    if (errno == EINTR) continue;
    source->failed = true;
    return CURL_READFUNC_ABORT;
  }
}

struct ListingSink {
  std::string text;
  bool overflow = false;
};

size_t WriteListing(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<ListingSink*>(user);
  const size_t n = size * count;
  if (n > kMaxListingBytes - sink->text.size()) {
    sink->overflow = true;
    return 0;
  }
  sink->text.append(data, n);
  return n;
}

// True when an NLST listing names NAME. Servers give either bare names or
// the names with the listed folder in front.
bool ListingHasName(const std::string& listing, const std::string& name) {
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    std::string_view line(listing.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t slash = line.rfind('/');
    if (slash != std::string_view::npos) line.remove_prefix(slash + 1);
    if (line == name) return true;
    start = end + 1;
  }
  return false;
}

// Keeps the password out of a text taken from libcurl.
std::string WithoutSecret(std::string text, const std::string& secret) {
  if (secret.empty()) return text;
  for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
    text.replace(at, secret.size(), "****");
    at += 4;
  }
  return text;
}

// The temporary download file in the folder of LOCAL; its name on success.
int MakeTempBeside(const std::string& local, std::string& tempName) {
  const size_t slash = local.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                                                        : local.substr(0, slash == 0 ? 1 : slash);
  const std::string base = slash == std::string::npos ? local : local.substr(slash + 1);
  if (base.empty()) return -1;
  std::vector<char> pattern;
  const std::string text = (folder == "/" ? std::string() : folder) + "/." + base + ".XXXXXX";
  pattern.assign(text.begin(), text.end());
  pattern.push_back('\0');
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) tempName.assign(pattern.data());
  return fd;
}

}  // namespace

FtpClientOptions FtpOptionsFromSettings(const ProgramSettings& settings, FtpLogSink log) {
  FtpClientOptions options;
  switch (settings.ftpSecurity) {
    case 1: options.security = FtpSecurity::kRequired; break;
    case 2: options.security = FtpSecurity::kOff; break;
    default: options.security = FtpSecurity::kAuto; break;
  }
  if (settings.ftpTimeoutSec > 0) options.timeoutSec = settings.ftpTimeoutSec;
  options.log = std::move(log);
  return options;
}

CurlFtpClient::CurlFtpClient(const ProgramSettings& settings, FtpLogSink log)
    : options_(FtpOptionsFromSettings(settings, std::move(log))) {}

CurlFtpClient::CurlFtpClient(FtpClientOptions options) : options_(std::move(options)) {}

FtpStatus CurlFtpClient::Test(const FtpLogin& login) {
  lastError_.clear();
  if (!IsUsableLogin(login)) {
    lastError_ = "unusable FTP host, port or login";
    return FtpStatus::kFailed;
  }
  const std::string url = "ftp://" + login.host + ":" + std::to_string(login.port) + "/";
  CURLcode rc = CURLE_FAILED_INIT;
  std::unique_ptr<FtpSession> session = RunPlan(
      options_, login,
      [&](CURL* h) {
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);  // log in, transfer nothing
      },
      [] { return true; }, rc);
  if (!session) {
    lastError_ = "libcurl could not be started";
    return FtpStatus::kFailed;
  }
  if (rc != CURLE_OK) lastError_ = WithoutSecret(session->ErrorText(rc), login.password);
  return StatusOf(rc, options_.security);
}

FtpStatus CurlFtpClient::Get(const FtpLogin& login, std::string_view remotePath,
                             const std::string& local) {
  lastError_.clear();
  RemoteTarget target;
  if (!PrepareTarget(login, remotePath, target)) {
    lastError_ = "unusable FTP host, port, login or remote path";
    return FtpStatus::kFailed;
  }
  std::string tempName;
  FileSink sink;
  sink.fd = MakeTempBeside(local, tempName);
  if (sink.fd < 0) {
    lastError_ = "cannot create a file beside the local file";
    return FtpStatus::kLocalFile;
  }
  CURLcode rc = CURLE_FAILED_INIT;
  std::unique_ptr<FtpSession> session = RunPlan(
      options_, login,
      [&](CURL* h) {
        curl_easy_setopt(h, CURLOPT_URL, target.fileUrl.c_str());
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToFile);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
      },
      [&] { return ::ftruncate(sink.fd, 0) == 0 && ::lseek(sink.fd, 0, SEEK_SET) == 0; }, rc);

  if (session && rc == CURLE_OK) {
    const bool saved = ::fsync(sink.fd) == 0 && ::close(sink.fd) == 0 &&
                       ::rename(tempName.c_str(), local.c_str()) == 0;
    if (saved) return FtpStatus::kOk;
    ::unlink(tempName.c_str());
    lastError_ = "cannot write the local file";
    return FtpStatus::kLocalFile;
  }
  ::close(sink.fd);
  ::unlink(tempName.c_str());
  if (!session) {
    lastError_ = "libcurl could not be started";
    return sink.failed ? FtpStatus::kLocalFile : FtpStatus::kFailed;
  }
  lastError_ = WithoutSecret(session->ErrorText(rc), login.password);
  if (sink.failed) return FtpStatus::kLocalFile;
  if (rc != CURLE_REMOTE_FILE_NOT_FOUND || session->ReplyCode() != 550) {
    return StatusOf(rc, options_.security);
  }

  // A 550 also answers a file the user may not read, or a folder that is
  // not there: the file counts as missing only when its folder lists
  // without it. The listing goes over the same connection.
  ListingSink listing;
  CURL* h = session->handle();
  curl_easy_setopt(h, CURLOPT_URL, target.folderUrl.c_str());
  curl_easy_setopt(h, CURLOPT_DIRLISTONLY, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteListing);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &listing);
  const CURLcode listed = session->Perform();
  if (listed != CURLE_OK) {
    lastError_ += "; folder listing: " + WithoutSecret(session->ErrorText(listed), login.password);
    return FtpStatus::kFailed;
  }
  if (ListingHasName(listing.text, target.name)) return FtpStatus::kFailed;
  return FtpStatus::kNoSuchFile;
}

FtpStatus CurlFtpClient::Put(const FtpLogin& login, const std::string& local,
                             std::string_view remotePath) {
  lastError_.clear();
  RemoteTarget target;
  if (!PrepareTarget(login, remotePath, target)) {
    lastError_ = "unusable FTP host, port, login or remote path";
    return FtpStatus::kFailed;
  }
  FileSource source;
  source.fd = ::open(local.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (source.fd < 0 || ::fstat(source.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (source.fd >= 0) ::close(source.fd);
    lastError_ = "cannot read the local file";
    return FtpStatus::kLocalFile;
  }
  CURLcode rc = CURLE_FAILED_INIT;
  std::unique_ptr<FtpSession> session = RunPlan(
      options_, login,
      [&](CURL* h) {
        curl_easy_setopt(h, CURLOPT_URL, target.fileUrl.c_str());
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadFromFile);
        curl_easy_setopt(h, CURLOPT_READDATA, &source);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(st.st_size));
      },
      [&] { return ::lseek(source.fd, 0, SEEK_SET) == 0; }, rc);
  ::close(source.fd);
  if (!session) {
    lastError_ = "libcurl could not be started";
    return FtpStatus::kFailed;
  }
  if (rc == CURLE_OK) return FtpStatus::kOk;
  lastError_ = WithoutSecret(session->ErrorText(rc), login.password);
  if (source.failed) return FtpStatus::kLocalFile;
  return StatusOf(rc, options_.security);
}

}  // namespace kv
