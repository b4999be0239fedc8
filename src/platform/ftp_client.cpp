#include "platform/ftp_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <random>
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
// path) travels as "%2F". Commands of our own (RNFR, RNTO, DELE) take the
// path as given.
struct RemoteTarget {
  std::string originUrl;   // the server's login folder
  std::string fileUrl;
  std::string folderUrl;
  std::string name;        // the last component
  std::string folderPath;  // the path before it, as given, with its "/"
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
      target.originUrl = origin;
      target.name = std::string(part);
      target.fileUrl = origin + folder + escapedPart;
      target.folderUrl = origin + folder;
      target.folderPath = std::string(path.substr(0, start));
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
// LOGIN must outlive the session.
class FtpSession {
 public:
  FtpSession(const FtpClientOptions& options, const FtpLogin& login, SessionSecurity security)
      : options_(options), login_(login), security_(security), easy_(NewCurlEasy()) {
    if (easy_) Configure();
  }
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  CURL* handle() const { return easy_.get(); }

  // Back to the shared options for the next transfer. The handle keeps its
  // connection, which the next transfer reuses while the options that
  // shape it stay the same.
  void Reset() {
    curl_easy_reset(easy_.get());
    Configure();
  }

  CURLcode Perform() {
    errorBuffer_[0] = '\0';
    tlsSeen_ = false;
    const CURLcode rc = curl_easy_perform(easy_.get());
    long connects = 0;
    curl_easy_getinfo(easy_.get(), CURLINFO_NUM_CONNECTS, &connects);
    if (security_.logPlain && connects > 0 && ReplyCode() != 0 && tlsKnown_ && !tlsSeen_ &&
        rc != CURLE_USE_SSL_FAILED && options_.log) {
      options_.log(u"plain FTP session to " + FromUtf8(login_.host));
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

  void Configure() {
    CURL* h = easy_.get();
    const long timeout = options_.timeoutSec > 0 ? options_.timeoutSec : 30;
    curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);  // a trace would hold PASS
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_USERNAME, login_.user.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, login_.password.c_str());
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

    curl_easy_setopt(h, CURLOPT_USE_SSL, security_.useSsl);
    curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caInfoPath.empty()) {
      curl_easy_setopt(h, CURLOPT_CAINFO, options_.caInfoPath.c_str());
    }
    // Called for every TLS connection about to start; it tells a session
    // that went plain from one that went TLS.
    tlsKnown_ = curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &MarkTls) == CURLE_OK &&
                curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &tlsSeen_) == CURLE_OK;
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer_);
  }

  const FtpClientOptions& options_;
  const FtpLogin& login_;
  SessionSecurity security_;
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

struct CurlSlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

// Commands for CURLOPT_QUOTE or CURLOPT_POSTQUOTE; null when out of memory.
CurlSlist CommandList(std::initializer_list<std::string> commands) {
  curl_slist* list = nullptr;
  for (const std::string& command : commands) {
    curl_slist* longer = curl_slist_append(list, command.c_str());
    if (longer == nullptr) {
      curl_slist_free_all(list);
      return nullptr;
    }
    list = longer;
  }
  return CurlSlist(list);
}

// The temporary name an upload of NAME goes to before the rename is "." +
// NAME + this. Random, so that two terminals replacing one file at once
// never share it; a dot in front and ".tmp" behind, so that neither a
// listing nor a reader of the folder takes a leftover for NAME or for
// another file of NAME's kind.
std::string TemporaryNameEnd() {
  std::random_device random;
  const uint64_t part = (static_cast<uint64_t>(random()) << 32) ^ random();
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(part));
  return std::string(".") + hex + ".tmp";
}

// The local file an upload reads, closed at the end of its scope.
struct LocalSource {
  FileSource source;
  curl_off_t size = 0;
  LocalSource() = default;
  LocalSource(const LocalSource&) = delete;
  LocalSource& operator=(const LocalSource&) = delete;
  ~LocalSource() {
    if (source.fd >= 0) ::close(source.fd);
  }
  bool Open(const std::string& path) {
    source.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (source.fd < 0 || ::fstat(source.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<curl_off_t>(st.st_size);
    return true;
  }
  bool Rewind() { return ::lseek(source.fd, 0, SEEK_SET) == 0; }
};

class CurlFtpConnection final : public FtpConnection {
 public:
  CurlFtpConnection(const FtpClientOptions& options, const FtpLogin& login, std::string& lastError)
      : options_(options), login_(login), lastError_(lastError) {}
  CurlFtpConnection(const CurlFtpConnection&) = delete;
  CurlFtpConnection& operator=(const CurlFtpConnection&) = delete;
  ~CurlFtpConnection() override {
    session_.reset();  // QUIT
    for (char& c : login_.password) c = '\0';
  }

  FtpStatus Get(std::string_view remotePath, const std::string& local) override;
  FtpStatus Replace(const std::string& local, std::string_view remotePath,
                    bool& storedDirectly) override;
  // STOR of REMOTE_PATH itself.
  FtpStatus Store(const std::string& local, std::string_view remotePath);

 private:
  // The checks before an upload: kOk with TARGET made and FILE open.
  FtpStatus PrepareUpload(const std::string& local, std::string_view remotePath,
                          RemoteTarget& target, LocalSource& file);

  // One transfer. The first runs the sessions of the security plan; the
  // later ones run on the session the first kept, whose connection libcurl
  // reuses (and makes again, logging in again, only when it was lost).
  template <typename Prepare, typename Reset>
  CURLcode Run(Prepare prepare, Reset retryReset) {
    if (session_) {
      session_->Reset();
      prepare(session_->handle());
      return session_->Perform();
    }
    CURLcode rc = CURLE_FAILED_INIT;
    session_ = RunPlan(options_, login_, prepare, retryReset, rc);
    return rc;
  }

  // Sends FILE to URL, with COMMANDS (which libcurl does not copy) in the
  // quote option WHEN: before the transfer or after it.
  CURLcode Upload(LocalSource& file, const std::string& url, CURLoption when,
                  curl_slist* commands) {
    if (!file.Rewind()) {
      file.source.failed = true;
      return CURLE_READ_ERROR;
    }
    return Run(
        [&](CURL* h) {
          curl_easy_setopt(h, CURLOPT_URL, url.c_str());
          curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
          curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadFromFile);
          curl_easy_setopt(h, CURLOPT_READDATA, &file.source);
          curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, file.size);
          if (commands != nullptr) curl_easy_setopt(h, when, commands);
        },
        [&] { return file.Rewind(); });
  }

  FtpStatus UploadStatus(CURLcode rc, const LocalSource& file) {
    if (!session_) {
      lastError_ = "libcurl could not be started";
      return FtpStatus::kFailed;
    }
    if (rc == CURLE_OK) return FtpStatus::kOk;
    lastError_ = WithoutSecret(session_->ErrorText(rc), login_.password);
    if (file.source.failed) return FtpStatus::kLocalFile;
    return StatusOf(rc, options_.security);
  }

  const FtpClientOptions& options_;
  FtpLogin login_;
  std::string& lastError_;
  std::unique_ptr<FtpSession> session_;
};

FtpStatus CurlFtpConnection::Get(std::string_view remotePath, const std::string& local) {
  lastError_.clear();
  RemoteTarget target;
  if (!PrepareTarget(login_, remotePath, target)) {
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
  const CURLcode rc = Run(
      [&](CURL* h) {
        curl_easy_setopt(h, CURLOPT_URL, target.fileUrl.c_str());
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToFile);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
      },
      [&] { return ::ftruncate(sink.fd, 0) == 0 && ::lseek(sink.fd, 0, SEEK_SET) == 0; });

  if (session_ && rc == CURLE_OK) {
    const bool saved = ::fsync(sink.fd) == 0 && ::close(sink.fd) == 0 &&
                       ::rename(tempName.c_str(), local.c_str()) == 0;
    if (saved) return FtpStatus::kOk;
    ::unlink(tempName.c_str());
    lastError_ = "cannot write the local file";
    return FtpStatus::kLocalFile;
  }
  ::close(sink.fd);
  ::unlink(tempName.c_str());
  if (!session_) {
    lastError_ = "libcurl could not be started";
    return sink.failed ? FtpStatus::kLocalFile : FtpStatus::kFailed;
  }
  lastError_ = WithoutSecret(session_->ErrorText(rc), login_.password);
  if (sink.failed) return FtpStatus::kLocalFile;
  if (rc != CURLE_REMOTE_FILE_NOT_FOUND || session_->ReplyCode() != 550) {
    return StatusOf(rc, options_.security);
  }

  // A 550 also answers a file the user may not read, or a folder that is
  // not there: the file counts as missing only when its folder lists
  // without it. The listing goes over the same connection.
  ListingSink listing;
  const CURLcode listed = Run(
      [&](CURL* h) {
        curl_easy_setopt(h, CURLOPT_URL, target.folderUrl.c_str());
        curl_easy_setopt(h, CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteListing);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &listing);
      },
      [] { return true; });
  if (listed != CURLE_OK) {
    lastError_ +=
        "; folder listing: " + WithoutSecret(session_->ErrorText(listed), login_.password);
    return FtpStatus::kFailed;
  }
  if (ListingHasName(listing.text, target.name)) return FtpStatus::kFailed;
  return FtpStatus::kNoSuchFile;
}

FtpStatus CurlFtpConnection::PrepareUpload(const std::string& local, std::string_view remotePath,
                                           RemoteTarget& target, LocalSource& file) {
  lastError_.clear();
  if (!PrepareTarget(login_, remotePath, target)) {
    lastError_ = "unusable FTP host, port, login or remote path";
    return FtpStatus::kFailed;
  }
  if (!file.Open(local)) {
    lastError_ = "cannot read the local file";
    return FtpStatus::kLocalFile;
  }
  return FtpStatus::kOk;
}

FtpStatus CurlFtpConnection::Store(const std::string& local, std::string_view remotePath) {
  RemoteTarget target;
  LocalSource file;
  const FtpStatus prepared = PrepareUpload(local, remotePath, target, file);
  if (prepared != FtpStatus::kOk) return prepared;
  return UploadStatus(Upload(file, target.fileUrl, CURLOPT_QUOTE, nullptr), file);
}

FtpStatus CurlFtpConnection::Replace(const std::string& local, std::string_view remotePath,
                                     bool& storedDirectly) {
  storedDirectly = false;
  RemoteTarget target;
  LocalSource file;
  const FtpStatus prepared = PrepareUpload(local, remotePath, target, file);
  if (prepared != FtpStatus::kOk) return prepared;
  // The name's URL form is the file URL's last part; what the temporary
  // name adds needs no escaping.
  const std::string escapedName = target.fileUrl.substr(target.folderUrl.size());
  const std::string end = TemporaryNameEnd();
  const std::string temporaryUrl = target.folderUrl + "." + escapedName + end;
  const std::string temporaryPath = target.folderPath + "." + target.name + end;
  const CurlSlist rename =
      CommandList({"RNFR " + temporaryPath, "RNTO " + std::string(remotePath)});
  // "*": a temporary already gone is no failure.
  const CurlSlist dropTemporary = CommandList({"*DELE " + temporaryPath});
  if (!rename || !dropTemporary) {
    lastError_ = "libcurl could not be started";
    return FtpStatus::kFailed;
  }

  CURLcode rc = Upload(file, temporaryUrl, CURLOPT_POSTQUOTE, rename.get());
  if (rc == CURLE_QUOTE_ERROR && session_) {
    // The temporary arrived whole, but the server renames nothing, or
    // nothing over an existing file: store in place, as such a server
    // allows, the temporary removed first.
    storedDirectly = true;
    return UploadStatus(Upload(file, target.fileUrl, CURLOPT_QUOTE, dropTemporary.get()), file);
  }
  const FtpStatus status = UploadStatus(rc, file);
  if ((rc == CURLE_UPLOAD_FAILED || rc == CURLE_PARTIAL_FILE) && session_) {
    // A server that refused or cut the store (its disk full) still
    // answers: the piece it holds goes. A lost connection is not made
    // again for it.
    const long reply = session_->ReplyCode();
    if (reply >= 400 && reply != 421) {
      Run(
          [&](CURL* h) {
            curl_easy_setopt(h, CURLOPT_URL, target.originUrl.c_str());
            curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(h, CURLOPT_QUOTE, dropTemporary.get());
          },
          [] { return true; });
    }
  }
  return status;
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
  CurlFtpConnection connection(options_, login, lastError_);
  return connection.Get(remotePath, local);
}

FtpStatus CurlFtpClient::Put(const FtpLogin& login, const std::string& local,
                             std::string_view remotePath) {
  CurlFtpConnection connection(options_, login, lastError_);
  return connection.Store(local, remotePath);
}

std::unique_ptr<FtpConnection> CurlFtpClient::Connect(const FtpLogin& login) {
  return std::make_unique<CurlFtpConnection>(options_, login, lastError_);
}

}  // namespace kv
