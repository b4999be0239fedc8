// The operation log: settings from logenv41.txt and one appended line per event.
#include "formats/operation_log.h"

#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/services.h"
#include "platform/text.h"
#include "platform/worklist.h"

namespace kv {
namespace {

constexpr std::u16string_view kUnknownName = u"----";

std::u16string NameOr(std::u16string name) {
  return name.empty() ? std::u16string(kUnknownName) : name;
}

bool SwitchOn(const std::u16string& switches, size_t index) {
  return index < switches.size() && switches[index] == u'1';
}

bool LevelPasses(int64_t logLevel, int level) {
  switch (logLevel) {
    case 0: return false;
    case 1: return level > 5;
    case 2: return level > 0;
    default: return true;
  }
}

// Appends FIELD with every control character (0 to 31) as one blank: the log
// is read line by line by every program of the suite, and a CR or LF in a
// detail (a file name, a command-line argument) must not start a new line.
void AppendField(std::u16string& line, std::u16string_view field) {
  for (char16_t c : field) line.push_back(c < 0x20 ? u' ' : c);
}

}  // namespace

void LoadLogSettings(Services& s, LogState& log, std::u16string_view gyoumuDrive,
                     int programNumber) {
  log.logEnabled = 1;
  log.logLevel = 1;
  log.logSwitches = u"11111111";
  log.programNumber = programNumber;
  log.logProgramText = IntText(programNumber);

  // The date is taken once: a run past midnight keeps writing into the file
  // of the day it started.
  DateTime now = s.clock->Now();
  log.logDateText = DateText8(now);
  log.logFilePath = std::u16string(gyoumuDrive) + std::u16string(kLogFolder) +
                    log.logDateText + u".log";

  log.logUserName = NameOr(s.system->UserName());
  log.logComputerName = NameOr(s.system->ComputerName());

  std::u16string path = std::u16string(gyoumuDrive) + std::u16string(kLogSettingsFile);
  if (!s.files->Exists(path)) return;
  WorkList kari;
  LoadWorkList(*s.files, path, kari);
  for (const auto& line : kari.Items()) {
    std::vector<std::u16string> fields = SplitCommaText(line);
    if (fields.size() == 2) {
      log.logEnabled = (fields[0] == u"0" && fields[1] == u"9") ? 0 : 1;
    } else if (fields.size() == 4 && LeadingInt(fields[0]) == programNumber) {
      log.logLevel = LeadingInt(fields[3]);
      log.logSwitches = fields[2];
      break;
    }
  }
}

void WriteLogLine(Services& s, LogState& log, int level, std::u16string_view site,
                  std::u16string_view event, std::u16string_view message,
                  std::u16string_view detail) {
  if (log.logEnabled == 0 || !LevelPasses(log.logLevel, level)) return;
  std::u16string timeText = TimeText(s.clock->Now());
  const std::u16string& sw = log.logSwitches;
  std::u16string line;
  if (SwitchOn(sw, 0)) AppendField(line, timeText);
  line += u',';
  if (SwitchOn(sw, 1)) AppendField(line, log.logProgramText);
  line += u',';
  if (SwitchOn(sw, 2)) AppendField(line, site);
  line += u',';
  if (SwitchOn(sw, 3)) AppendField(line, event);
  line += u',';
  if (SwitchOn(sw, 4)) AppendField(line, message);
  line += u',';
  if (SwitchOn(sw, 4)) AppendField(line, detail);
  line += u',';
  if (SwitchOn(sw, 5)) AppendField(line, log.logComputerName);
  line += u',';
  if (SwitchOn(sw, 6)) AppendField(line, log.logUserName);
  std::string bytes = EncodeCp932(line);
  bytes += "\r\n";
  s.files->Append(log.logFilePath, bytes);  // one append, so writers never interleave
}

void SetTodayText(Services& s, LogState& log) {
  DateTime now = s.clock->Now();
  log.todayText = IntText(now.year) + u"/" + IntText(now.month) + u"/" + IntText(now.day);
}

}  // namespace kv
