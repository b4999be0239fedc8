#pragma once
// The web-holdings transfer settings of the school, gyoumuDrive +
// "\KURAVELGYO\KVI\web_kyouyuu_env.txt": code page 932, one "key,value..."
// line per setting, shared by the terminals and written by another program
// of the suite (this one writes back only key 3, the transfer mode).
//
//   1 "1" FTP transfer      2 transfer drive letter   3 mode 1/2/3, else 0
//   4 level 10/20/30, else 0   5 region number,name   11 FTP server
//   12 FTP user   13 FTP password, scrambled   14 FTP folder (kept only)
//   15 base path on the server (used from five characters on)
//
// The scrambling tables of key 13 are not part of the program: they come
// from a local file (DescrambleTables), and the password, the key-13 text
// and the tables are never logged, shown or written anywhere.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_lines.h"

namespace kv {

std::u16string WebShareSettingsPath(std::u16string_view gyoumuDrive);

// The three tables: the characters standing for the digits 0-9, for a-z and
// for A-Z, by position.
struct DescrambleTables {
  std::u16string digits, lower, upper;
  bool Empty() const { return digits.empty(); }
};

// The tables file: three lines (UTF-8, LF or CR LF) of exactly 10, 26 and 26
// characters, none repeated within its line. Nothing for any other content.
std::optional<DescrambleTables> ParseDescrambleTables(std::string_view bytes);

// DescrambleSetting(text, mode): mode 0 maps each unit found in the digit,
// then the lower-case, then the upper-case table to the plain character of
// its position and copies every other unit; any other mode, or empty tables,
// give the text unchanged.
std::u16string DescrambleSetting(std::u16string_view text, int mode,
                                 const DescrambleTables& tables);

struct WebShareSettings {
  int ftpModeFlag = 0;
  std::u16string driveLetter;      // caption of LdataDRV
  bool hasModeLine = false;
  int websyozouMode = 0;           // 0 to 3
  bool hasLevelLine = false;
  int webDisplayLevel = 0;         // 0, 10, 20, 30
  int regionNumber = 0;
  std::u16string webRegionCode;    // four digits
  std::u16string regionLabel;      // "number:name" for Ltiiki
  bool hasRegionLine = false;
  std::u16string ftpServer;
  std::u16string ftpUser;
  std::u16string ftpPassword;      // descrambled; never shown
  std::u16string ftpFolderText;
  std::u16string webBasePath;      // empty when shorter than five characters
};

// The mode text of the status line: "リアルタイム転送", "自動転送", "手動転送",
// "転送中止".
std::u16string_view WebsyozouModeText(int mode);

// The settings of the file's LINES; the last line of a key wins.
WebShareSettings ParseWebShareSettings(const std::vector<std::u16string>& lines,
                                       const DescrambleTables& tables);

// The status line Lwebmode.
std::u16string WebModeStatusText(const WebShareSettings& settings);

// The file's lines with the key-3 line replaced by "3," + MODE (or that
// line appended); every other line keeps its bytes. A file holding more
// than one key-3 line has each of them replaced, since the last one is the
// one read.
void PutWebsyozouModeLine(std::vector<ByteLine>& lines, int mode);

}  // namespace kv
