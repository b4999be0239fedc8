#pragma once
// The operation log shared by every program of the suite on every terminal:
// one file a day, gyoumuDrive + "\KURAVELGYO\KVLGS41\" + YYYYMMDD + ".log",
// named by the day the program started, in code page 932, one line an
// event. All writers append without a lock; each line goes out in one
// append, so lines of different writers never interleave.
//
// A line is eight fields and seven commas, ended by CR LF:
//   time hh:mm:ss, program number, site code, event code, message, detail,
//   computer name, user name
// Switch characters 1 to 4 govern the first four fields, 5 message and
// detail, 6 the computer name and 7 the user name; a field is written only
// when its switch character is "1" (a missing character counts as "0"). The
// eighth character is not read.
//
// How this program logs comes from logenv41.txt in the settings folder
// gyoumuDrive + "\KURAVELGYO\KVI", read once at start by LoadLogSettings.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

struct Services;

struct LogState {
  int logEnabled = 0;         // 0 until LoadLogSettings: earlier calls write nothing
  int64_t logLevel = 0;       // 0 none, 1 level 6 and above, 2 level 1 and above, else all
  std::u16string logSwitches = u"11111111";
  int programNumber = 0;
  std::u16string logProgramText;   // programNumber in decimal
  std::u16string logDateText;      // the start date, YYYYMMDD, taken once
  std::u16string logFilePath;      // the day file of the start date
  std::u16string logComputerName;  // "----" when it cannot be read
  std::u16string logUserName;      // "----" when it cannot be read
  // Today's date as "2026/9/6" (no leading zeros), for the acceptance date.
  std::u16string todayText;

  // The detail of the next log line: callers compose it here (a result code,
  // "number/result", a file name) and pass it to WriteLogLine.
  std::u16string logDetail;
  // The result code of the last routine called, logged as detail on failure.
  int lastResult = 0;
};

inline constexpr std::u16string_view kLogSettingsFile = u"\\KURAVELGYO\\KVI\\logenv41.txt";
inline constexpr std::u16string_view kLogFolder = u"\\KURAVELGYO\\KVLGS41\\";

// Turns logging on at level 1 with all switches, takes the start date, the
// computer and user names, then reads logenv41.txt on GYOUMU_DRIVE in order:
// a two-field line switches logging off when it is exactly "0,9" and on
// otherwise; the first four-field line whose first field reads as
// PROGRAM_NUMBER gives the switches (third field) and the level (fourth)
// and ends the reading; every other line is passed over.
void LoadLogSettings(Services& s, LogState& log, std::u16string_view gyoumuDrive,
                     int programNumber);

// Appends one line when logging is on and LEVEL passes the level filter.
// Every control character (codes 0 to 31: CR, LF, tab, …) inside a field
// becomes one blank so that no text can split a line or forge another;
// commas are written as they are. Never fails its caller: a line that
// cannot be written is dropped.
void WriteLogLine(Services& s, LogState& log, int level, std::u16string_view site,
                  std::u16string_view event, std::u16string_view message,
                  std::u16string_view detail);

// Sets log.todayText from the clock: year "/" month "/" day, no leading zeros.
void SetTodayText(Services& s, LogState& log);

}  // namespace kv
