#pragma once
// The program's own settings: one plain "key = value" file in the user's
// configuration folder ($XDG_CONFIG_HOME/kv41bibentry/settings.conf), read
// once at start. Keys and defaults are documented in docs/settings.md.
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct ServiceHost {
  std::string scheme = "https";  // "http" or "https"
  std::string host;              // a host name only (an IPv6 address without brackets)
  int port = 0;                  // 0: the scheme's default
  // "scheme://host[:port]", or empty when no host is set.
  std::string Origin() const;
};

enum class FtpSecurity;

// One problem met in the settings file. The file is read on: a faulty line
// is passed over and its key keeps the value it had (its default).
struct SettingsProblem {
  enum class Kind {
    kUnreadable,   // the file exists but cannot be read: every default stays
    kNotKeyValue,  // a line that is no "key = value" line
    kUnknownKey,   // a key the program does not know
    kBadValue,     // a value the key does not take
  };
  Kind kind = Kind::kBadValue;
  std::string file;
  size_t line = 0;            // from 1; 0 for the whole file
  std::string key;            // kUnknownKey, kBadValue
  std::string text;           // the line (kNotKeyValue), the value (kBadValue) or the reason
  std::string expected;       // kBadValue: what the key takes, in Japanese
  std::string valueUsed;      // kBadValue: the value the program uses instead
};

struct ProgramSettings {
  std::string home;            // the program's home folder
  std::string dosdevices;      // the drive folders ("c:", "x:", …)
  char16_t defaultDrive = u'c';

  // An empty host: the service is not configured.
  ServiceHost ndlSearch{"https", "ndlsearch.ndl.go.jp", 0};  // the national library's search
  ServiceHost bookseller;      // the first bookseller's catalogue
  ServiceHost bookseller2;     // the second bookseller's price page
  ServiceHost booksInPrint;    // the publishers' books-in-print database
  ServiceHost creatorPages;    // the union catalogue's creator pages
  ServiceHost manualPage;      // the maker's web manual page
  // The national library's identifier service: its addresses are opened in
  // the browser or stored, never fetched.
  ServiceHost ndlId{"https", "id.ndl.go.jp", 0};

  int httpConnectTimeoutSec = 10;
  int httpTotalTimeoutSec = 30;
  int ftpTimeoutSec = 30;
  // One web lookup as a whole: the sources not yet asked when it has passed
  // are not asked.
  int lookupDeadlineSec = 45;
  int ftpSecurity = 0;         // 0 auto, 1 required, 2 off (FtpSecurity)
  std::string ftpDescrambleFile;  // local file of the stored password's tables

  // What was wrong with the file these settings were read from (empty: all
  // well). The start-up shows them once, when the window is up.
  std::vector<SettingsProblem> problems;
};

// The defaults, with the folders taken from the environment ($HOME,
// $XDG_DATA_HOME).
ProgramSettings DefaultProgramSettings();

// Reads the settings file at PATH (empty: DefaultSettingsPath()). The
// settings start from the defaults; a missing file leaves them so. On a
// bad value or an unknown key, ERROR names the key and the line (one line
// of text per fault) and the default stays for it; returns false then.
bool LoadProgramSettings(const std::string& path, ProgramSettings& settings,
                         std::string& error);
// The same on the text of a settings file; SOURCE names it in messages.
// Applies the lines on top of SETTINGS as they are.
bool ParseProgramSettings(std::string_view text, std::string_view source,
                          ProgramSettings& settings, std::string& error);

// The librarian's one warning about PROBLEMS (Japanese): the file, then
// per problem its line, key, what was wrong and the value used instead.
// Empty when there are none.
std::u16string SettingsProblemsText(const std::vector<SettingsProblem>& problems);
inline constexpr std::u16string_view kSettingsProblemsCaption = u"設定ファイルの確認";

// "host", "host:port", "http://host[:port]" or "https://host[:port]" (the
// scheme defaults to https; one trailing "/" is allowed). Any path, query,
// user name or other scheme is refused (false, HOST unchanged). An empty
// text is an unset host.
bool ParseServiceHost(std::string_view text, ServiceHost& host);

// The path of the settings file: $KV41_SETTINGS when set, else
// $XDG_CONFIG_HOME/kv41bibentry/settings.conf (~/.config when unset).
std::string DefaultSettingsPath();

}  // namespace kv
