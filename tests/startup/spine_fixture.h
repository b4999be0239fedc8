#pragma once
// A whole run of the program through the headless driver, over a drive tree
// of a small school library: the working folder D:\KV41\Bin, the drive list
// in D:\ naming D: for the programs and the records and E: for the business
// data, the settings and code lists on E:, the terminal's files on C:.
// Tests change the tree before Start and may replace steps of the start-up
// in `configure`, which runs right before FormCreate.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/block_file.h"
#include "formats/record_slot.h"
#include "formats/touroku_status.h"
#include "platform/cp932.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "program/program.h"
#include "startup/startup.h"
#include "testing/headless_driver.h"
#include "testing/test_services.h"

namespace kvtest {

class SpineFixture : public ::testing::Test {
 public:
  static constexpr std::u16string_view kLogFile = u"E:\\KURAVELGYO\\KVLGS41\\20260401.log";
  static constexpr std::u16string_view kKvi = u"E:\\KURAVELGYO\\KVI\\";

  SpineFixture() { Reset(); }

  // A fresh run: a new driver over a new drive tree, no steps replaced.
  void Reset() {
    driver = nullptr;
    configure = nullptr;
    outcome.reset();
    calls.clear();
    results.clear();
    kv::DriverOptions options;
    options.workingFolder = u"D:\\KV41\\Bin";
    options.hooks.onCreate = [this](kv::Program& program,
                                    const std::vector<std::u16string>& args) {
      if (configure) configure(program);
      outcome = kv::FormCreate(program, args);
    };
    options.hooks.onActivate = [](kv::Program& program) { kv::FormActivate(program); };
    options.hooks.onCloseQuery = [](kv::Program& program) {
      return kv::FormCloseQuery(program);
    };
    driver = std::make_unique<kv::HeadlessDriver>(std::move(options));
    EXPECT_EQ(driver->SetupError(), "");
    std::filesystem::create_directories(driver->Dosdevices() + "/e:");
  }

  kv::HeadlessDriver& d() { return *driver; }
  kv::Program& program() { return *driver->program(); }
  kv::AppState& app() { return driver->program()->app; }
  kv::OpenRecord& record() { return driver->program()->record; }

  void Write(std::u16string_view path, const std::vector<std::u16string>& lines) {
    ASSERT_TRUE(driver->WriteFileLines(path, lines)) << kv::ToUtf8(path);
  }
  void Folder(std::u16string_view path) { driver->Files().MakeFolders(path); }
  void Remove(std::u16string_view path) { driver->Files().Delete(path); }
  void Setting(std::u16string_view name, const std::vector<std::u16string>& lines) {
    Write(std::u16string(kKvi) + std::u16string(name), lines);
  }

  // Everything a terminal needs for a first registration, logging every
  // level with every field.
  void WriteCleanTree() {
    Write(u"D:\\DriveList.txt", {u"D", u"D", u"E", u"D", u"D", u"D"});
    Folder(u"D:\\KV41\\Bin");
    Folder(u"D:\\KURAVELDAT");
    Folder(u"E:\\KURAVELGYO\\KVLGS41");
    Folder(u"E:\\KURAVELGYO\\HAITA41");
    Setting(u"logenv41.txt", {u"19,x,11111111,9"});
    Setting(u"school41.txt", {u"1,7", u"2,みどり小学校"});
    Setting(u"ksysenv41.txt", {u"3,1,5", u"4,0,10,1,1,1,1,1,1"});
    Setting(u"SZEI.txt", {u"10"});
    Setting(u"MISE.csv", {u"1,ブックス緑,20,1,0", u"2,文教堂,15,0,1"});
    Setting(u"SYUBETU.csv", {u"1,購入", u"2,寄贈"});
    Setting(u"HIMOKU.csv", {u"1,図書費"});
    Setting(u"BETU.csv", {u"1,郷土資料"});
    Setting(u"TANA.csv", {u"1,A棚"});
    Setting(u"KYOUKA.csv", {u"1,国語"});
    Setting(u"SIRYOU.csv", {u"1,図書"});
    Write(u"C:\\KV41LENV\\ktanmatu.txt", {u"1,7"});
    Write(u"C:\\KV41LENV\\ktanmatu_zousyo.txt",
          {u"1,0", u"2,0", u"3,0", u"4,0", u"5,0", u"6,0", u"7,0", u"8,1111", u"9,0", u"10,0",
           u"11,0", u"12,0"});
  }

  // The system settings with lock level 3, so that opened numbers are locked.
  void UseLockLevel3() { Setting(u"ksysenv41.txt", {u"3,3,5", u"4,0,10,1,1,1,1,1,1"}); }

  // Accession N registered, with a bibliographic and a holdings record.
  void RegisterRecord(int n, std::u16string_view syosi, std::u16string_view kobetu) {
    kv::Services services;
    services.files = &driver->Files();
    services.clock = &clock_;
    kv::StoreContext ctx{services, u"D:", u"E:", 0, 5, 0, {}, {}, {}};
    for (auto folder : {u"D:\\KURAVELDAT\\ZBDATA41", u"D:\\KURAVELDAT\\ZLDATA41",
                        u"D:\\KURAVELDAT\\KZFLAG41"}) {
      Folder(folder);
    }
    kv::StoreState state;
    ASSERT_EQ(kv::WriteBsyosiRecord(ctx, state, n, syosi), 0);
    ASSERT_EQ(kv::WriteLsyosiRecord(ctx, n, kobetu), 0);
    const int block = kv::BlockOfAccession(n);
    std::string bytes = kv::BuildBlankStatusBlock(block);
    kv::TourokuStatusRecord record;
    record.accession = n;
    record.statusCode = kv::kStatusRegistered;
    bytes.replace(static_cast<size_t>(kv::IndexInBlock(n)) * kv::TourokuStatusRecord::kBytes,
                  kv::TourokuStatusRecord::kBytes, record.Encode());
    ASSERT_TRUE(driver->WriteFileBytes(kv::StatusBlockFilePath(u"D:", block), bytes));
  }

  std::u16string LockFile(int n) {
    return u"E:\\KURAVELGYO\\HAITA41\\ZN" + kv::IntText(n) + u"_H.txt";
  }

  // The site codes of the log lines, in order.
  std::vector<std::u16string> LogSites() {
    std::vector<std::u16string> sites;
    for (const auto& fields : LogLines()) sites.push_back(fields.size() > 2 ? fields[2] : u"");
    return sites;
  }
  // Each log line split at its commas (the test texts hold none).
  std::vector<std::vector<std::u16string>> LogLines() {
    std::vector<std::vector<std::u16string>> lines;
    std::optional<std::vector<std::u16string>> text = driver->FileLines(kLogFile);
    if (!text) return lines;
    for (const std::u16string& line : *text) {
      std::vector<std::u16string> fields;
      size_t start = 0;
      for (;;) {
        size_t comma = line.find(u',', start);
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::u16string::npos) break;
        start = comma + 1;
      }
      lines.push_back(std::move(fields));
    }
    return lines;
  }
  // The detail of the first log line of SITE.
  std::u16string LogDetail(std::u16string_view site) {
    for (const auto& fields : LogLines()) {
      if (fields.size() == 8 && fields[2] == site) return fields[5];
    }
    return u"(no line " + std::u16string(site) + u")";
  }

  std::vector<std::u16string> Messages() const {
    std::vector<std::u16string> texts;
    for (const auto& box : driver->BoxesShown()) texts.push_back(box.text);
    return texts;
  }

  // Every folder and file below the dosdevices folder.
  std::vector<std::string> Tree() const {
    std::vector<std::string> entries;
    const std::string root = driver->Dosdevices();
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      entries.push_back(std::filesystem::relative(e.path(), root).string());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  struct Launch {
    std::u16string program;
    std::vector<std::u16string> args;
    bool operator==(const Launch&) const = default;
  };
  std::vector<Launch> Overlays() const {
    std::vector<Launch> launches;
    for (const auto& l : driver->Launches()) {
      if (l.kind == kv::RecordingLauncher::Kind::kOverlay) launches.push_back({l.program, l.args});
    }
    return launches;
  }

  // Replaces every optional step by one that notes its name in `calls` and
  // returns what `results` holds for it (0 by default).
  void RecordSteps(kv::Program& p) {
    kv::StartupSteps& s = p.steps;
    auto step = [this](std::string name) {
      return [this, name](kv::Program&) {
        calls.push_back(name);
        return results.count(name) ? results[name] : 0;
      };
    };
    s.loadWebShareSettings = step("loadWebShareSettings");
    s.checkMenuUpdate = step("checkMenuUpdate");
    s.applyWebsyozouMode = step("applyWebsyozouMode");
    s.applyKobetuDefaults = step("applyKobetuDefaults");
    s.listHukuhonGroups = step("listHukuhonGroups");
    s.loadSaitourokuList = step("loadSaitourokuList");
    s.findLastZenbunBaseFile = step("findLastZenbunBaseFile");
    s.loadKanaWordDictionary = step("loadKanaWordDictionary");
    s.loadCompoundWordDictionary = step("loadCompoundWordDictionary");
    s.loadDeleteWordDictionary = step("loadDeleteWordDictionary");
    s.updateKidouMenuList = [this](kv::Program&, int mode) {
      calls.push_back("updateKidouMenuList" + std::to_string(mode));
      return 0;
    };
    s.loadWindowLayout = step("loadWindowLayout");
    s.activateWindowLayout = step("activateWindowLayout");
    s.fillFormFromHatLine = step("fillFormFromHatLine");
    s.resetFormAndApplyHandover = step("resetFormAndApplyHandover");
    s.loadNextKasiItem = step("loadNextKasiItem");
    s.testWebsyozouFtp = step("testWebsyozouFtp");
    s.saveTourokuRecord = [this](kv::Program&, int accession, int mode) {
      calls.push_back("saveTourokuRecord" + std::to_string(accession) + "," +
                      std::to_string(mode));
      return results.count("saveTourokuRecord") ? results["saveTourokuRecord"] : 0;
    };
    s.writeTienIndexKeys = step("writeTienIndexKeys");
    s.flushWebsyozouQueue = step("flushWebsyozouQueue");
    s.saveWebsyozouPendingList = step("saveWebsyozouPendingList");
    s.closeWebsyozouHandles = step("closeWebsyozouHandles");
    s.saveWindowLayout = step("saveWindowLayout");
  }
  bool Called(const std::string& name) const {
    return std::find(calls.begin(), calls.end(), name) != calls.end();
  }

  // Services over the driver's drive tree for a run without the driver
  // (the driver is then never started), with a launcher of the test's.
  kv::Services DirectServices(kv::Launcher& launcher) {
    Folder(u"D:\\KV41\\Bin");
    system_ = std::make_unique<kv::FixedSystemInfo>(
        u"PC-07", u"librarian", *driver->Files().HostPath(u"D:\\KV41\\Bin"));
    settings_ = kv::DefaultProgramSettings();
    settings_.dosdevices = driver->Dosdevices();
    settings_.defaultDrive = u'd';
    kv::Services s;
    s.files = &driver->Files();
    s.messages = &driver->Boxes();
    s.clock = &driver->Clock();
    s.launcher = &launcher;
    s.system = system_.get();
    s.settings = &settings_;
    s.instance = &driver->Instance();
    return s;
  }

  std::unique_ptr<kv::HeadlessDriver> driver;
  std::function<void(kv::Program&)> configure;
  std::optional<kv::StartupOutcome> outcome;
  std::vector<std::string> calls;
  std::map<std::string, int> results;

 private:
  kv::ManualClock clock_;
  std::unique_ptr<kv::FixedSystemInfo> system_;
  kv::ProgramSettings settings_;
};

}  // namespace kvtest
