#pragma once
// The web-holdings FTP transfer over libcurl. One control connection per
// connection object, however many transfers it runs: active mode with PORT
// (not EPRT), binary, RETR and STOR of the full path with no CWD steps and
// no SIZE, no proxy, credentials given to libcurl apart from the URL and
// tracing off, so the password never reaches a URL, a trace or a log.
//
// Security: "auto" asks for explicit TLS (AUTH TLS) and checks the server's
// certificate; a server that refuses AUTH gets a plain session, logged once
// per session; a server that offers TLS with a certificate that fails the
// check is a failure, never a silent fall-back to plain FTP. "required" makes
// a server without TLS a failure before the login. "off" is plain FTP.
// TLS protects the data connection too (PROT P), except with libcurl 7.87
// and 7.88 (Debian 12's), which cannot protect an active data connection:
// there TLS covers the control connection (login and commands) and the data
// goes in clear (PROT C).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace kv {

struct ProgramSettings;

// Receives one log line; it never holds the password.
using FtpLogSink = std::function<void(std::u16string line)>;

struct FtpClientOptions {
  FtpSecurity security = FtpSecurity::kAuto;
  // Each of: the connect, every reply on the control connection, the server's
  // connect-back of the active data connection, and a transfer stalled with
  // no byte moving.
  long timeoutSec = 30;
  // A CA file trusted in place of the system's store (tests with a CA of
  // their own); empty: the system's store.
  std::string caInfoPath;
  // "plain FTP session to <host>" for each session that ran without TLS in
  // the "auto" mode. May be empty.
  FtpLogSink log;
};

// The time-out and security mode of the settings (0 auto, 1 required,
// 2 off; any other value is taken as auto); a time-out of 0 or less keeps
// the default.
FtpClientOptions FtpOptionsFromSettings(const ProgramSettings& settings, FtpLogSink log);

class CurlFtpClient final : public FtpClient {
 public:
  CurlFtpClient(const ProgramSettings& settings, FtpLogSink log);
  explicit CurlFtpClient(FtpClientOptions options);

  // The host must be a plain host name or IPv4 address (no "/", "@", ":" or
  // blank), the port 1 to 65535, and user, password and remote path free of
  // control characters; otherwise kFailed with nothing sent.
  FtpStatus Test(const FtpLogin& login) override;
  // The connection keeps one easy handle, so libcurl reuses its control
  // connection from one transfer to the next; it must not outlive this
  // client. Its Get downloads into a temporary file in LOCAL's folder and
  // renames it to LOCAL only when the whole file has arrived, so LOCAL is
  // never left half written; kNoSuchFile only when the server refused the
  // RETR with 550 and a listing (NLST) of the remote folder succeeded
  // without the name; a 550 whose folder cannot be listed is kFailed. Its
  // Replace sends STOR of a temporary name (a dot, the file's name, a random
  // part and ".tmp", so it is never taken for the file itself), then RNFR and
  // RNTO; a refused rename deletes the temporary and sends STOR of the path.
  std::unique_ptr<FtpConnection> Connect(const FtpLogin& login) override;

  // One connection for one transfer each: the connection's Get, and a plain
  // STOR of REMOTE_PATH (which replaces the remote file in place).
  FtpStatus Get(const FtpLogin& login, std::string_view remotePath, const std::string& local);
  FtpStatus Put(const FtpLogin& login, const std::string& local, std::string_view remotePath);

  // Why the last call failed, for a log line (libcurl's text and the last
  // reply code); empty after a success. Never holds the password.
  const std::string& lastError() const { return lastError_; }

 private:
  FtpClientOptions options_;
  std::string lastError_;
};

}  // namespace kv
