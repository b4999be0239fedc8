#pragma once
// The designed form over a drive tree for the terminal-options tests: the
// local folder C:\KV41LENV, the lock folder and the log folder on "C:",
// lock level 1, terminal 7, logging of every level into one day file.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "environment/tanmatu_panel.h"
#include "environment/tanmatu_settings.h"
#include "form/main_form.h"
#include "formats/operation_log.h"
#include "formats/store_fixture.h"
#include "platform/cp932.h"
#include "platform/text.h"

namespace kvtest {

class TanmatuFixture : public StoreFixture {
 protected:
  static constexpr std::u16string_view kLogFile = u"C:\\KURAVELGYO\\KVLGS41\\20260401.log";

  TanmatuFixture() {
    tree.Files().MakeFolders(u"C:\\KV41LENV");
    tree.Files().MakeFolders(u"C:\\KURAVELGYO\\KVLGS41");
    ctx->lockLevel = 1;
    log.logEnabled = 1;
    log.logLevel = 9;  // every level, level 0 included
    log.programNumber = 19;
    log.logProgramText = u"19";
    log.logComputerName = u"PC-07";
    log.logUserName = u"librarian";
    log.logFilePath = std::u16string(kLogFile);
  }

  kv::TanmatuPanel Panel() { return kv::TanmatuPanel{*ctx, tanmatu, log, &webDataRange}; }
  void Wire() { kv::WireTanmatuPanel(form, Panel()); }

  void WriteOptions(std::string_view bytes) { tree.WriteHost(kv::kZousyoTanmatuFile, bytes); }
  std::string OptionBytes() const { return tree.ReadHost(kv::kZousyoTanmatuFile); }
  bool OptionFileExists() const { return tree.HostExists(kv::kZousyoTanmatuFile); }
  bool TanmatuLockExists() const { return tree.HostExists(LockPath(kv::kZousyoTanmatuLockName)); }
  std::u16string Cell(int col, int row) const { return form.SGtanmatu->Cell(col, row); }

  // Fields 2 to 5 of each log line: site, event, message, detail.
  struct LogEntry {
    std::u16string site, event, message, detail;
    bool operator==(const LogEntry&) const = default;
  };
  std::vector<LogEntry> LogEntries() const {
    std::vector<LogEntry> entries;
    if (!tree.HostExists(kLogFile)) return entries;
    for (const std::u16string& line : kv::SplitLines(kv::DecodeCp932(tree.ReadHost(kLogFile)))) {
      std::vector<std::u16string> f;
      size_t start = 0;
      for (;;) {
        size_t comma = line.find(u',', start);
        f.push_back(line.substr(start, comma - start));
        if (comma == std::u16string::npos) break;
        start = comma + 1;
      }
      if (f.size() == 8) entries.push_back({f[2], f[3], f[4], f[5]});
    }
    return entries;
  }

  // Messages shown so far, texts only.
  std::vector<std::u16string> Shown() const {
    std::vector<std::u16string> texts;
    for (const auto& box : boxes.shown()) texts.push_back(box.text);
    return texts;
  }

  kv::TMainForm form;
  kv::TanmatuState tanmatu;
  kv::LogState log;
  int webDataRange = 3;
};

}  // namespace kvtest
