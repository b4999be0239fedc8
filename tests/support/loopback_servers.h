#pragma once
// Loopback servers for the network tests: the FTP server of ftp_server.py
// and the HTTP server of http_server.py, each run by Debian's own python3
// (/usr/bin/python3, which sees python3-pyftpdlib) on 127.0.0.1 with a free
// port, started by the test and killed at the end of its scope; a
// self-signed certificate for 127.0.0.1 made with the openssl command; and
// two ports for failure cases (nothing listening, and a listener that
// never answers). Header-only so that any test program can use it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace kvtest {

inline constexpr char kSystemPython[] = "/usr/bin/python3";
inline constexpr char kOpenssl[] = "/usr/bin/openssl";

// A fresh folder under the system's temporary folder, removed with all it
// holds at the end of its scope.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvnet.XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

// The environment of this process without the PYTHON* variables, so that
// the system's python3 does not take a pyenv's search path.
inline std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "PYTHON", 6) != 0) env.emplace_back(*e);
  }
  return env;
}

inline std::vector<char*> CStrings(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// Runs ARGV[0] with ARGV and waits for it: its exit code, or -1.
inline int RunProgram(std::vector<std::string> argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> args = CStrings(argv);
  std::vector<char*> envp = CStrings(env);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A server process whose first stdout line says that it is ready. It is
// killed and reaped at the end of its scope.
class ServerProcess {
 public:
  ServerProcess() = default;
  ~ServerProcess() { Stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Starts ARGV[0] with ARGV, stderr into ERR_FILE; waits at most TIMEOUT for
  // the first line. False (and the process stopped) when none came.
  bool Start(std::vector<std::string> argv, const std::string& errFile, std::string& firstLine,
             std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> env = ChildEnvironment();
    std::vector<char*> args = CStrings(argv);
    std::vector<char*> envp = CStrings(env);
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    out_ = pipeFds[0];
    if (rc != 0) {
      pid_ = -1;
      return false;
    }
    firstLine.clear();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char c = 0;
      const ssize_t n = ::read(out_, &c, 1);
      if (n <= 0) break;
      if (c == '\n') return true;
      firstLine += c;
    }
    Stop();
    return false;
  }

  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      pid_ = -1;
    }
    if (out_ >= 0) {
      ::close(out_);
      out_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// A self-signed certificate for the address 127.0.0.1 (subject and
// subjectAltName), which also serves as the CA file a client trusts.
struct TestCertificate {
  std::string certFile;
  std::string keyFile;
  bool Make(const std::string& folder) {
    certFile = folder + "/cert.pem";
    keyFile = folder + "/key.pem";
    return RunProgram({kOpenssl, "req", "-x509", "-newkey", "ec", "-pkeyopt",
                       "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", keyFile, "-out",
                       certFile, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                       "subjectAltName=IP:127.0.0.1"}) == 0;
  }
};

inline int PortFromLine(const std::string& line) {
  int port = 0;
  for (char c : line) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + (c - '0');
    if (port > 65535) return 0;
  }
  return port;
}

// The FTP server of ftp_server.py on a root folder of its own.
class LoopbackFtpServer {
 public:
  struct User {
    std::string name;
    std::string password;
    std::string perm = "elradfmw";  // pyftpdlib's letters: r is RETR, w is STOR
  };

  // TLS is offered when CERT is given; EXTRA are more options of
  // ftp_server.py (--no-passive, --deny-retr PATH, --fail-stor, --drop-retr,
  // --kill-stor, --full-stor, --refuse-rnto).
  bool Start(const std::vector<User>& users, const TestCertificate* cert = nullptr,
             const std::vector<std::string>& extra = {}) {
    root_ = folder_ / "root";
    log_ = folder_ / "commands.log";
    std::filesystem::create_directories(root_);
    std::vector<std::string> argv = {kSystemPython, std::string(KV_SOURCE_DIR) +
                                     "/tests/support/ftp_server.py", "--root", root_,
                                     "--log", log_};
    for (const User& u : users) {
      argv.push_back("--user");
      argv.push_back(u.name + ":" + u.password + ":" + u.perm);
    }
    if (cert != nullptr) {
      argv.insert(argv.end(), {"--cert", cert->certFile, "--key", cert->keyFile});
    }
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::string line;
    if (!process_.Start(argv, folder_ / "server.err", line)) return false;
    port_ = PortFromLine(line);
    return port_ > 0;
  }

  int port() const { return port_; }
  const std::string& root() const { return root_; }
  // The server's stderr, for a failure message.
  std::string ErrorOutput() const { return ReadWholeFile(folder_ / "server.err"); }

  // The commands received so far, one per line, PASS without its argument.
  std::vector<std::string> Commands() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadWholeFile(log_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  TempFolder folder_;
  ServerProcess process_;
  std::string root_;
  std::string log_;
  int port_ = 0;
};

// The HTTP server of http_server.py serving the files of ROOT.
class LoopbackHttpServer {
 public:
  bool Start(const std::string& root, const TestCertificate* cert = nullptr) {
    log_ = folder_ / "requests.log";
    std::vector<std::string> argv = {kSystemPython, std::string(KV_SOURCE_DIR) +
                                     "/tests/support/http_server.py", "--root", root,
                                     "--log", log_};
    if (cert != nullptr) {
      argv.insert(argv.end(), {"--cert", cert->certFile, "--key", cert->keyFile});
    }
    scheme_ = cert != nullptr ? "https" : "http";
    std::string line;
    if (!process_.Start(argv, folder_ / "server.err", line)) return false;
    port_ = PortFromLine(line);
    return port_ > 0;
  }
  int port() const { return port_; }
  // The URL of PATH (which starts with "/") on this server.
  std::string Url(const std::string& path) const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::string ErrorOutput() const { return ReadWholeFile(folder_ / "server.err"); }
  // "host:port" of this server, for a host setting.
  std::string HostSetting() const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_);
  }

  struct Request {
    std::string method;
    std::string target;  // the path and query as sent
    std::string agent;   // the User-Agent header
  };
  // The requests received so far, in order.
  std::vector<Request> Requests() const {
    std::vector<Request> out;
    std::istringstream in(ReadWholeFile(log_));
    for (std::string line; std::getline(in, line);) {
      Request r;
      std::istringstream fields(line);
      std::getline(fields, r.method, '\t');
      std::getline(fields, r.target, '\t');
      std::getline(fields, r.agent);
      out.push_back(r);
    }
    return out;
  }
  // The targets alone.
  std::vector<std::string> Targets() const {
    std::vector<std::string> out;
    for (const Request& r : Requests()) out.push_back(r.target);
    return out;
  }

 private:
  TempFolder folder_;
  ServerProcess process_;
  std::string log_;
  std::string scheme_ = "http";
  int port_ = 0;
};

// A TCP port on 127.0.0.1, bound and held for the scope. Not listening,
// a connect to it is refused; listening, it completes connects but never
// accepts them, so a client waits for a greeting that never comes.
class LoopbackPort {
 public:
  explicit LoopbackPort(bool listening) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0 &&
        (!listening || ::listen(fd_, 4) == 0)) {
      port_ = ntohs(addr.sin_port);
    }
  }
  ~LoopbackPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  LoopbackPort(const LoopbackPort&) = delete;
  LoopbackPort& operator=(const LoopbackPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace kvtest
