// The program's own settings file: "key = value" lines, "#" comments.
#include "platform/settings.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/text.h"

namespace kv {
namespace {

constexpr std::string_view kProgramFolder = "kv41bibentry";
constexpr size_t kMaxSettingsBytes = 1 << 20;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Tries $HOME, then the real user's password entry, then "/". Relative values are passed over, so
// the result is always absolute. getpwuid points into static storage; the returned string is a
// copy.
std::string HomeFolder() {
  std::string home = Env("HOME");
  if (!home.empty() && home[0] == '/') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr &&
                                                   pw->pw_dir[0] == '/')
    return pw->pw_dir;
  return "/";
}

// An XDG base folder: the variable when it holds an absolute path (the
// base-directory rules ignore a relative one), else HOME + FALLBACK.
std::string XdgFolder(const char* variable, const char* fallback) {
  std::string value = Env(variable);
  if (!value.empty() && value[0] == '/') return value;
  return HomeFolder() + fallback;
}

// The carriage return is dropped at the end only, which lets a file with CRLF line ends parse like
// one with LF. The result is a view into text and must not outlive it.
std::string_view Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
    --end;
  return text.substr(begin, end - begin);
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return lower;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A whole number LO..HI written in plain digits.
bool ParseInt(std::string_view text, int lo, int hi, int& out) {
  // With nine digits at most, the largest value, 999999999, fits an int and stoi cannot throw. A
  // sign or a tenth digit, even a leading zero, is refused, and out is then left alone.
  if (!AllDigits(text) || text.size() > 9) return false;
  int value = std::stoi(std::string(text));
  if (value < lo || value > hi) return false;
  out = value;
  return true;
}

// An absolute folder or file path; "~" and "~/…" stand for the home folder.
// Trailing slashes go.
bool ParsePath(std::string_view text, std::string& out) {
  std::string path(text);
  // With the home folder "/home/u", "~/kv/" becomes "/home/u/kv/" and, once the slash goes,
  // "/home/u/kv". "~name" is not expanded and fails the leading-slash test.
  if (path == "~" || path.rfind("~/", 0) == 0) path = HomeFolder() + path.substr(1);
  if (path.empty() || path[0] != '/') return false;
  for (char c : path)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  out = path;
  return true;
}

bool ValidHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  bool numeric = true;
  size_t start = 0;
  // The "<=" gives a name ending in a dot one more round: for "a." start becomes 2, equal to the
  // size, and the empty label there is refused. For "a" start also becomes 2, but that is past the
  // size of 1 and the loop ends.
  while (start <= host.size()) {
    size_t end = host.find('.', start);
    if (end == std::string_view::npos) end = host.size();
    std::string_view label = host.substr(start, end - start);
    if (label.empty() || label.size() > 63) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      bool digit = c >= '0' && c <= '9';
      if (!letter && !digit && c != '-') return false;
      // One letter or hyphen anywhere makes it a name, so "10.a" passes, while "1.2.3" stays
      // numeric and fails as an IPv4 address.
      if (!digit) numeric = false;
    }
    start = end + 1;
  }
  if (numeric) {  // dotted digits must be a real IPv4 address
    in_addr addr;
    return ::inet_pton(AF_INET, std::string(host).c_str(), &addr) == 1;
  }
  return true;
}

}  // namespace

// ParseServiceHost stores an IPv6 address without its brackets, so a colon in host marks one and
// the brackets return here to keep the port's colon apart. A port of 0 or less is left out, and
// without a host the result is empty, with no scheme either.
std::string ServiceHost::Origin() const {
  if (host.empty()) return {};
  std::string origin = scheme + "://";
  origin += host.find(':') != std::string::npos ? "[" + host + "]" : host;
  if (port > 0) origin += ":" + std::to_string(port);
  return origin;
}

// Fills a local value and copies it to out only when everything has passed, so a refused text
// changes nothing. Empty text is accepted and resets out to a default ServiceHost, but a scheme
// with nothing after it fails, as ValidHostName refuses an empty name. "Lib:8443/" gives host
// "lib" and port 8443.
bool ParseServiceHost(std::string_view text, ServiceHost& out) {
  ServiceHost parsed;
  if (text.empty()) {
    out = parsed;
    return true;
  }
  std::string_view rest = text;
  if (size_t mark = rest.find("://"); mark != std::string_view::npos) {
    parsed.scheme = Lower(rest.substr(0, mark));
    if (parsed.scheme != "http" && parsed.scheme != "https") return false;
    rest = rest.substr(mark + 3);
  }
  // Only one trailing slash is forgiven; a second stays in rest and is refused by the loop below.
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  for (char c : rest) {
    // A path, a query, a fragment, a user name: only the host and port may stand here.
    if (c == '/' || c == '?' || c == '#' || c == '@' || c == '\\' ||
        static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
      return false;
  }
  std::string_view host, port;
  // An IPv6 address needs brackets, since its first colon would otherwise be taken for the port's.
  // For "[::]:8080" close is 3, host is "::" and after is ":8080".
  if (!rest.empty() && rest.front() == '[') {
    size_t close = rest.find(']');
    if (close == std::string_view::npos) return false;
    host = rest.substr(1, close - 1);
    std::string_view after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      port = after.substr(1);
      if (port.empty()) return false;
    }
    in6_addr addr;
    if (::inet_pton(AF_INET6, std::string(host).c_str(), &addr) != 1) return false;
  } else {
    size_t colon = rest.find(':');
    host = rest.substr(0, colon);
    if (colon != std::string_view::npos) {
      port = rest.substr(colon + 1);
      if (port.empty()) return false;
    }
    if (!ValidHostName(host)) return false;
  }
  // Without a port parsed.port keeps its default; a colon with nothing after it was refused above,
  // so it cannot pass as an absent port.
  if (!port.empty() && !ParseInt(port, 1, 65535, parsed.port)) return false;
  parsed.host = Lower(host);
  out = parsed;
  return true;
}

ProgramSettings DefaultProgramSettings() {
  ProgramSettings settings;
  // home comes first because the two paths below are built from it. They are copies and do not
  // follow a later change of home, so ParseProgramSettings builds them again.
  settings.home = XdgFolder("XDG_DATA_HOME", "/.local/share") + "/" + std::string(kProgramFolder);
  settings.dosdevices = settings.home + "/dosdevices";
  settings.ftpDescrambleFile = settings.home + "/ftp_descramble.txt";
  return settings;
}

std::u16string SettingsProblemsText(const std::vector<SettingsProblem>& problems) {
  if (problems.empty()) return {};
  // A file of garbage must not make a box taller than the screen.
  constexpr size_t kMaxListed = 15;
  constexpr size_t kMaxShown = 60;  // units of a line or value shown
  auto shown = [](const std::string& text) {
    std::u16string t = FromUtf8(text);
    for (char16_t& c : t) {
      if (c < 0x20 || c == 0x7F) c = u' ';
    }
    if (t.size() > kMaxShown) t = CutUnits(t, kMaxShown) + u"…";
    return t;
  };
  std::u16string text =
      u"このプログラムの設定ファイルに誤りがあります。誤りのある項目は下の値で動作を続けます。";
  std::string file;
  size_t listed = 0;
  for (const SettingsProblem& p : problems) {
    if (listed == kMaxListed) break;
    ++listed;
    if (p.file != file) {
      file = p.file;
      text += u"\n\nファイル：" + FromUtf8(file);
    }
    text += u"\n";
    if (p.line > 0) text += FromUtf8(std::to_string(p.line)) + u"行目";
    if (!p.key.empty()) text += u" " + shown(p.key);
    text += p.line > 0 || !p.key.empty() ? u"：" : u"";
    switch (p.kind) {
      case SettingsProblem::Kind::kUnreadable:
        text += u"ファイルを読めません（" + shown(p.text) + u"）。すべての項目を初期値で動作します。";
        break;
      case SettingsProblem::Kind::kNotKeyValue:
        text += u"「キー = 値」の形の行ではありません（「" + shown(p.text) +
                u"」）。この行は使いません。";
        break;
      case SettingsProblem::Kind::kUnknownKey:
        text += u"この名前の項目はありません。この行は使いません。";
        break;
      case SettingsProblem::Kind::kBadValue:
        text += u"値「" + shown(p.text) + u"」は使えません（" + FromUtf8(p.expected) +
                u"）。初期値「" + shown(p.valueUsed) + u"」を使います。";
        break;
    }
  }
  // With 20 problems the loop stops at listed == 15 and this line reports the other 5.
  if (problems.size() > listed) {
    text += u"\nほか " + FromUtf8(std::to_string(problems.size() - listed)) + u" 件";
  }
  return text;
}

// KV41_SETTINGS goes before the XDG folder and is taken as it stands, relative or not.
std::string DefaultSettingsPath() {
  std::string path = Env("KV41_SETTINGS");
  if (!path.empty()) return path;
  return XdgFolder("XDG_CONFIG_HOME", "/.config") + "/" + std::string(kProgramFolder) +
         "/settings.conf";
}

// Applies the lines one by one over what settings already holds. A faulty line is recorded in
// error and in settings.problems and parsing goes on, so after a false result the good lines are
// still in force. When a key stands twice, the later good value wins. Problems already in settings
// are kept.
bool ParseProgramSettings(std::string_view text, std::string_view source,
                          ProgramSettings& settings, std::string& error) {
  error.clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 mark

  bool homeSet = false, dosdevicesSet = false, descrambleSet = false;
  // These helpers return functions that hold references to fields of settings; that is how a table
  // entry writes its field and reads it back. The table is therefore valid only within this call.
  auto host = [](ServiceHost& target) {
    return [&target](std::string_view v) { return ParseServiceHost(v, target); };
  };
  auto number = [](int& target, int lo, int hi) {
    return [&target, lo, hi](std::string_view v) { return ParseInt(v, lo, hi, target); };
  };
  auto hostText = [](const ServiceHost& h) {
    return [&h] { return h.host.empty() ? std::string("（なし）") : h.Origin(); };
  };
  auto intText = [](const int& n) { return [&n] { return std::to_string(n); }; };
  auto pathText = [](const std::string& path) { return [&path] { return path; }; };
  struct Key {
    std::string_view name;
    std::string_view expected;    // for the message on a bad value
    std::string_view expectedJa;  // the same for the librarian
    std::function<bool(std::string_view)> apply;
    // Called after a failed apply: the parsers write only on success, so it gives what the field
    // still holds.
    std::function<std::string()> current;  // the value in force, as text
  };
  constexpr std::string_view kHostJa = "ホスト名[:ポート番号] または http(s)://ホスト名[:ポート番号]";
  auto hostKey = [&](std::string_view name, ServiceHost& target) {
    return Key{name, "host[:port] or http(s)://host[:port]", kHostJa, host(target),
               hostText(target)};
  };
  const Key keys[] = {
      {"home", "an absolute folder path", "絶対パスのフォルダ名",
       [&](std::string_view v) { return ParsePath(v, settings.home) && (homeSet = true); },
       pathText(settings.home)},
      {"dosdevices", "an absolute folder path", "絶対パスのフォルダ名",
       [&](std::string_view v) {
         // The assignment runs only after ParsePath has succeeded and itself yields true, so a
         // refused path leaves the flag unset.
         return ParsePath(v, settings.dosdevices) && (dosdevicesSet = true);
       },
       pathText(settings.dosdevices)},
      {"default_drive", "one drive letter a to z", "a～z のドライブ文字 1 文字",
       [&](std::string_view v) {
         // "C:" loses its colon and ends as 'c'; "cd" keeps both letters and fails the size test.
         if (v.size() == 2 && v[1] == ':') v.remove_suffix(1);
         if (v.size() != 1) return false;
         char c = Lower(v)[0];
         if (c < 'a' || c > 'z') return false;
         settings.defaultDrive = static_cast<char16_t>(c);
         return true;
       },
       [&] { return std::string(1, static_cast<char>(settings.defaultDrive)); }},
      hostKey("ndl_search_host", settings.ndlSearch),
      hostKey("bookseller_host", settings.bookseller),
      hostKey("bookseller2_host", settings.bookseller2),
      hostKey("books_in_print_host", settings.booksInPrint),
      hostKey("creator_pages_host", settings.creatorPages),
      hostKey("manual_host", settings.manualPage),
      hostKey("ndl_id_host", settings.ndlId),
      {"http_connect_timeout", "seconds, 1 to 300", "1～300 の秒数",
       number(settings.httpConnectTimeoutSec, 1, 300), intText(settings.httpConnectTimeoutSec)},
      {"http_total_timeout", "seconds, 1 to 3600", "1～3600 の秒数",
       number(settings.httpTotalTimeoutSec, 1, 3600), intText(settings.httpTotalTimeoutSec)},
      {"ftp_timeout", "seconds, 1 to 3600", "1～3600 の秒数",
       number(settings.ftpTimeoutSec, 1, 3600), intText(settings.ftpTimeoutSec)},
      {"lookup_deadline", "seconds, 1 to 3600", "1～3600 の秒数",
       number(settings.lookupDeadlineSec, 1, 3600), intText(settings.lookupDeadlineSec)},
      {"ftp_security", "auto, required or off", "auto、required、off のどれか",
       [&](std::string_view v) {
         std::string mode = Lower(v);
         // The numbers are the positions in kModes below, which turns them back into words, and
         // they follow the order of the FtpSecurity enumerators; the orders must stay in step.
         if (mode == "auto") settings.ftpSecurity = 0;
         else if (mode == "required") settings.ftpSecurity = 1;
         else if (mode == "off") settings.ftpSecurity = 2;
         else return false;
         return true;
       },
       [&] {
         static constexpr const char* kModes[] = {"auto", "required", "off"};
         return std::string(settings.ftpSecurity >= 0 && settings.ftpSecurity <= 2
                                ? kModes[settings.ftpSecurity]
                                : "auto");
       }},
      {"ftp_descramble_file", "an absolute file path", "絶対パスのファイル名",
       [&](std::string_view v) {
         return ParsePath(v, settings.ftpDescrambleFile) && (descrambleSet = true);
       },
       pathText(settings.ftpDescrambleFile)},
  };

  auto fault = [&](size_t lineNumber, const std::string& what, SettingsProblem problem) {
    if (!error.empty()) error += '\n';
    error += std::string(source) + " line " + std::to_string(lineNumber) + ": " + what;
    problem.file = std::string(source);
    problem.line = lineNumber;
    settings.problems.push_back(std::move(problem));
  };

  size_t lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    // The first "=" splits the line, so a value may hold more of them. A "#" further along the
    // line belongs to the value too.
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      fault(lineNumber, "not a \"key = value\" line: \"" + std::string(line) + "\"",
            {SettingsProblem::Kind::kNotKeyValue, {}, 0, {}, std::string(line), {}, {}});
      continue;
    }
    std::string_view name = Trim(line.substr(0, equals));
    std::string_view value = Trim(line.substr(equals + 1));
    const Key* key = nullptr;
    for (const auto& candidate : keys)
      if (candidate.name == name) key = &candidate;
    if (key == nullptr) {
      fault(lineNumber, "unknown key \"" + std::string(name) + "\"",
            {SettingsProblem::Kind::kUnknownKey, {}, 0, std::string(name), {}, {}, {}});
      continue;
    }
    if (!key->apply(value))
      fault(lineNumber,
            "bad value for " + std::string(name) + ": \"" + std::string(value) + "\" (" +
                std::string(key->expected) + "); the default stays",
            {SettingsProblem::Kind::kBadValue, {}, 0, std::string(name), std::string(value),
             std::string(key->expectedJa), key->current()});
  }

  // The folders below the home folder follow a home set in the file.
  if (homeSet && !dosdevicesSet) settings.dosdevices = settings.home + "/dosdevices";
  // With only home = /srv/kv in the file this gives "/srv/kv/ftp_descramble.txt". The flags make
  // the order of the lines irrelevant.
  if (homeSet && !descrambleSet) settings.ftpDescrambleFile = settings.home + "/ftp_descramble.txt";
  return error.empty();
}

// Starts from the defaults, so settings can be used whatever is returned: false means that a fault
// was recorded, not that nothing was loaded.
bool LoadProgramSettings(const std::string& path, ProgramSettings& settings,
                         std::string& error) {
  settings = DefaultProgramSettings();
  error.clear();
  std::string file = path.empty() ? DefaultSettingsPath() : path;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;  // no file: the defaults
    const std::string reason = std::strerror(errno);
    error = file + ": cannot be read (" + reason + "); the defaults stay";
    settings.problems.push_back({SettingsProblem::Kind::kUnreadable, file, 0, {}, reason, {}, {}});
    return false;
  }
  std::string text;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // The sum is tested before the append, so text never passes 1 MiB, and a file of exactly
    // 1048576 bytes is accepted. The sign is tested first because -1 cast to size_t would be a
    // huge number.
    if (n < 0 || text.size() + static_cast<size_t>(n) > kMaxSettingsBytes) {
      // errno is copied before close can change it. Passing the cap sets no errno, so EFBIG
      // supplies the reason text.
      int err = n < 0 ? errno : EFBIG;
      ::close(fd);
      const std::string reason = std::strerror(err);
      error = file + ": cannot be read (" + reason + "); the defaults stay";
      settings.problems.push_back(
          {SettingsProblem::Kind::kUnreadable, file, 0, {}, reason, {}, {}});
      return false;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ParseProgramSettings(text, file, settings, error);
}

}  // namespace kv
