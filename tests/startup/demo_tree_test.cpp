// The demo drive tree of scripts/run and the small fixture trees, read
// through the real loaders exactly as start-up reads them: the working
// folder at the root of d:, so that "\DriveList.txt" is the shared drive's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "environment/code_lists.h"
#include "environment/drive_list_loader.h"
#include "environment/school_settings.h"
#include "environment/tanmatu_panel.h"
#include "environment/tanmatu_settings.h"
#include "form/main_form.h"
#include "formats/ebase_counters.h"
#include "formats/operation_log.h"
#include "formats/saved_tax_rate.h"
#include "platform/cp932.h"
#include "platform/posix_files.h"
#include "platform/text.h"
#include "program/program.h"
#include "support/temp_dir.h"
#include "testing/test_services.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

const std::string kDemoTree = std::string(KV_SOURCE_DIR) + "/demo/dosdevices";
std::string FixtureTree(const std::string& name) {
  return std::string(KV_TEST_FIXTURES) + "/trees/" + name;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file and folder below ROOT, relative, sorted.
std::vector<std::string> Listing(const fs::path& root) {
  std::vector<std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(root))
    entries.push_back(fs::relative(e.path(), root).string());
  std::sort(entries.begin(), entries.end());
  return entries;
}

// A tree of dosdevices-style folders "c" and "d" copied into a fresh
// dosdevices folder as the drives "c:" and "d:", the way scripts/run makes
// it (the placeholders that keep empty folders in the repository left
// out), and one kv::Program over it with the test services.
class DriveTreeWorld {
 public:
  explicit DriveTreeWorld(const std::string& source) {
    for (const char* drive : {"c", "d"}) {
      fs::path to = Dos() / (std::string(drive) + ":");
      fs::create_directories(to);
      if (fs::exists(fs::path(source) / drive))
        fs::copy(fs::path(source) / drive, to, fs::copy_options::recursive);
    }
    std::vector<fs::path> placeholders;
    for (const auto& e : fs::recursive_directory_iterator(Dos()))
      if (e.path().filename() == ".gitkeep") placeholders.push_back(e.path());
    for (const auto& p : placeholders) fs::remove(p);

    // Start-up takes the current drive from the working folder.
    DriveMap map(Dos().string());
    map.SetCurrentDrive(map.DriveOf((Dos() / "d:").string()));
    files_ = std::make_unique<PosixFiles>(std::move(map));
    system_ = std::make_unique<FixedSystemInfo>(u"KVTERM01", u"librarian",
                                                (Dos() / "d:").string());
    Services platform;
    platform.files = files_.get();
    platform.clock = &clock_;
    platform.messages = &boxes_;
    platform.launcher = &launcher_;
    platform.system = system_.get();
    program_ = std::make_unique<Program>(platform);
  }

  fs::path Dos() const { return fs::path(dir_.path()) / "dosdevices"; }
  Program& program() { return *program_; }
  Services& services() { return program_->services(); }
  TMainForm& form() { return program_->form(); }
  PosixFiles& files() { return *files_; }
  ScriptedMessageBoxes& boxes() { return boxes_; }
  char16_t CurrentDrive() const { return files_->Drives().CurrentDrive(); }

  std::vector<std::u16string> Shown() const {
    std::vector<std::u16string> texts;
    for (const auto& box : boxes_.shown()) texts.push_back(box.text);
    return texts;
  }

  // Start-up's first step: the drive list, and its prefixes handed to the
  // record store (emptied after a failure, as start-up goes on without them).
  int LoadDrives() {
    Program& p = *program_;
    int result = LoadDriveList(p.services(), p.drives);
    if (result < 0) {
      p.drives.systemDrive.clear();
      p.drives.dataDrive.clear();
      p.drives.gyoumuDrive.clear();
    }
    p.store.dataDrive = p.drives.dataDrive;
    p.store.gyoumuDrive = p.drives.gyoumuDrive;
    return result;
  }

 private:
  kvtest::TempDir dir_{"kv-demotree"};
  std::unique_ptr<PosixFiles> files_;
  std::unique_ptr<FixedSystemInfo> system_;
  ManualClock clock_{{2026, 4, 6, 8, 30, 0, 0}};
  ScriptedMessageBoxes boxes_;
  RecordingLauncher launcher_;
  std::unique_ptr<Program> program_;
};

std::vector<std::u16string> Items(const ComboBox* combo) { return combo->Items().Items(); }

// ---- The files themselves --------------------------------------------------

// Every text file of the demo and the fixture trees is code page 932 with
// CR LF line ends, as the suite's programs write them: a file saved as
// UTF-8, with a byte-order mark or with bare LF would still load, but with
// mangled names or a stray character in the first key.
TEST(DemoTreeFiles, AreCp932WithCrLf) {
  ASSERT_TRUE(Cp932Available());
  std::vector<fs::path> roots = {kDemoTree};
  for (const char* name : {"missing_school", "bad_system", "short_drivelist", "second_terminal"})
    roots.push_back(FixtureTree(name));
  int checked = 0;
  for (const fs::path& root : roots) {
    ASSERT_TRUE(fs::is_directory(root)) << root;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (!e.is_regular_file() || e.path().filename() == ".gitkeep") continue;
      SCOPED_TRACE(e.path().string());
      std::string bytes = ReadBytes(e.path());
      ASSERT_FALSE(bytes.empty());
      EXPECT_NE(bytes.rfind("\xEF\xBB\xBF", 0), 0u) << "byte-order mark";
      EXPECT_TRUE(bytes.ends_with("\r\n"));
      for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
          EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
        } else if (bytes[i] == '\r') {
          EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at " << i;
        }
      }
      std::u16string text = DecodeCp932(bytes);
      EXPECT_EQ(text.find(u'\uFFFD'), std::u16string::npos) << "not code page 932";
      EXPECT_EQ(EncodeCp932(text), bytes);
      ++checked;
    }
  }
  EXPECT_GE(checked, 25);
}

TEST(DemoTreeFiles, ExactBytesOfTheFixedFormats) {
  EXPECT_EQ(ReadBytes(kDemoTree + "/d/DriveList.txt"), "D\r\nD\r\nD\r\nD\r\nD\r\nD\r\n");
  EXPECT_EQ(ReadBytes(kDemoTree + "/c/KV41LENV/ktanmatu.txt"), "1,1\r\n4,0\r\n");
  EXPECT_EQ(ReadBytes(kDemoTree + "/d/KURAVELGYO/KVI/SZEI.txt"), "10\r\n");
  // "1,12" and "2," + みどり市立若葉台小中学校 in code page 932.
  EXPECT_EQ(ReadBytes(kDemoTree + "/d/KURAVELGYO/KVI/school41.txt"),
            "1,12\r\n2,\x82\xdd\x82\xc7\x82\xe8\x8e\x73\x97\xa7\x8e\xe1\x97\x74\x91\xe4"
            "\x8f\xac\x92\x86\x8a\x77\x8d\x5a\r\n");
  EXPECT_EQ(ReadBytes(FixtureTree("short_drivelist") + "/c/kv41netEnv/DriveList.txt"),
            "D\r\nD\r\nD\r\nD\r\nD\r\n");
}

// ---- The demo tree through the loaders -------------------------------------

TEST(DemoTree, EveryLoaderSucceedsInStartUpOrder) {
  DriveTreeWorld world(kDemoTree);
  Program& p = world.program();
  TMainForm& form = world.form();
  EXPECT_EQ(world.CurrentDrive(), u'd');

  // Drive list: all three drives are the shared d:.
  ASSERT_EQ(world.LoadDrives(), kDriveListOk);
  EXPECT_EQ(p.drives.systemDrive, u"D:");
  EXPECT_EQ(p.drives.dataDrive, u"D:");
  EXPECT_EQ(p.drives.gyoumuDrive, u"D:");
  EXPECT_EQ(p.drives.driveError, 0);
  EXPECT_EQ(p.drives.lines.size(), 6u);

  // The tree already holds every working and data folder.
  std::vector<std::string> before = Listing(world.Dos());
  EnsureDataFolders(p.services(), p.drives);
  EXPECT_EQ(Listing(world.Dos()), before);

  LoadLogSettings(p.services(), p.log, p.drives.gyoumuDrive, 19);
  EXPECT_EQ(p.log.logEnabled, 1);
  EXPECT_EQ(p.log.logLevel, 3) << "level 3 writes every entry, level 0 included";
  EXPECT_EQ(p.log.logSwitches, u"11111111");
  EXPECT_EQ(p.log.logDateText, u"20260406");
  WriteLogLine(p.services(), p.log, 0, u"106", u"002", u"メニュー起動", u"19");
  EXPECT_EQ(ReadBytes(world.Dos() / "d:/KURAVELGYO/KVLGS41/20260406.log"),
            "08:30:00,19,106,002," + EncodeCp932(u"メニュー起動") +
                ",19,KVTERM01,librarian\r\n");

  TanmatuState& tanmatu = p.tanmatu;
  EXPECT_EQ(LoadTanmatuSettings(p.store, form, tanmatu), kTanmatuOk);
  EXPECT_EQ(tanmatu.terminalNumber, 1);
  EXPECT_EQ(p.store.terminalNumber, 1);
  EXPECT_FALSE(form.Pgesture2->Visible());

  SchoolSettings& school = p.school;
  EXPECT_EQ(LoadSchoolSettings(p.services(), form, p.drives.gyoumuDrive, school),
            kSettingsLoaded);
  EXPECT_EQ(school.schoolNumber, 12);
  EXPECT_EQ(school.schoolNumberText, u"012");
  EXPECT_EQ(form.Lschoolnum->Caption(), u"012");
  EXPECT_EQ(form.Lschname->Caption(), u"みどり市立若葉台小中学校");

  SystemSettings& system = p.system;
  EXPECT_EQ(LoadSystemSettings(p.services(), form, p.drives.gyoumuDrive, system),
            kSettingsLoaded);
  EXPECT_EQ(system.lockLevel, 3);
  EXPECT_EQ(system.lockRetryCount, 5);
  // The standard ten-digit barcode: "0", the school in 2-4, the item in 5-10.
  EXPECT_EQ(system.barcodeMode, 0);
  EXPECT_EQ(system.barcodeLength, 10);
  EXPECT_EQ(system.barcodeIdStart, 1);
  EXPECT_EQ(system.barcodeIdLength, 1);
  EXPECT_EQ(system.barcodeSchoolStart, 2);
  EXPECT_EQ(system.barcodeSchoolLength, 3);
  EXPECT_EQ(system.barcodeNumberStart, 5);
  EXPECT_EQ(system.barcodeNumberLength, 6);
  EXPECT_EQ(system.barcodeIdText, u"0");
  EXPECT_EQ(form.Lbarmode->Caption(), u"標準10桁モード");
  EXPECT_EQ(form.Lzenketa->Caption(), u"10");
  EXPECT_EQ(system.noUpdateCheckA, 0);
  EXPECT_EQ(system.noUpdateCheckB, 0);
  EXPECT_EQ(system.localManualFlag, 0);
  EXPECT_EQ(system.webDataRange, 3);
  p.store.lockLevel = system.lockLevel;
  p.store.lockRetryCount = system.lockRetryCount;

  SavedTaxRateRead tax = ReadSavedTaxRate(world.files(), p.drives.gyoumuDrive);
  EXPECT_EQ(tax.status, FileStatus::kOk);
  EXPECT_EQ(tax.rate, 10);

  MiseTable& mise = p.mise;
  EXPECT_EQ(LoadMiseList(p.services(), form, p.drives.gyoumuDrive, mise), kCodeListLoaded);
  EXPECT_EQ(Items(form.CBmise),
            (std::vector<std::u16string>{u"0:書店未設定", u"1:さくら書店", u"2:ひまわり書房",
                                         u"3:みどり図書販売", u"4:若葉台書店組合",
                                         u"5:学校図書サービス"}));
  // Item index and vendor code name the same vendor.
  const struct {
    int code, discount, discountRounding, taxRounding;
  } vendors[] = {{0, 0, 0, 0}, {1, 10, 1, 0}, {2, 15, 2, 0}, {3, 12, 1, 1}, {4, 5, 0, 0},
                 {5, 20, 1, 0}};
  for (const auto& v : vendors) {
    SCOPED_TRACE(v.code);
    EXPECT_EQ(mise.MiseDiscount(v.code), v.discount);
    EXPECT_EQ(mise.MiseDiscountRounding(v.code), v.discountRounding);
    EXPECT_EQ(mise.MiseTaxRounding(v.code), v.taxRounding);
  }

  const struct {
    int type;
    ComboBox* combo;
    size_t items;
    std::u16string first, last;
  } lists[] = {
      {kSyubetuList, form.CBsyubetu, 7, u"0:未設定", u"6:その他"},
      {kHimokuList, form.CBhimoku, 7, u"0:未設定", u"6:その他"},
      {kBetuList, form.CBbetu, 8, u"0:未設定", u"7:教職員用"},
      {kTanaList, form.CBtana, 9, u"0:未設定", u"8:新着コーナー"},
      {kKyoukaList, form.CBkyouka, 11, u"0a:図書館・開架", u"09:外国語"},
      {kSiryouList, form.CBsiryou, 8, u"0:未設定", u"7:地図"},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.type);
    EXPECT_EQ(LoadCodeList(p.services(), form, p.drives.gyoumuDrive, list.type),
              kCodeListLoaded);
    std::vector<std::u16string> items = Items(list.combo);
    ASSERT_EQ(items.size(), list.items);
    EXPECT_EQ(items.front(), list.first);
    EXPECT_EQ(items.back(), list.last);
    // Where one fixed item leads, the item index is the code.
    if (list.type != kKyoukaList) {
      for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].substr(0, items[i].find(u':')), IntText(static_cast<int64_t>(i)));
    }
  }
  EXPECT_EQ(Items(form.CBkyouka)[1], u"0b:図書館・閉架");
  EXPECT_EQ(Items(form.CBkyouka)[2], u"01:国語");

  // The option file is there, so nothing is written and no box appears.
  std::string options = ReadBytes(world.Dos() / "c:/KV41LENV/ktanmatu_zousyo.txt");
  TanmatuPanel panel{p.store, tanmatu, p.log, &system.webDataRange};
  WireTanmatuPanel(form, panel);
  EXPECT_EQ(LoadZousyoTanmatuSettings(p.store, form, tanmatu), kTanmatuOk);
  EXPECT_EQ(ReadBytes(world.Dos() / "c:/KV41LENV/ktanmatu_zousyo.txt"), options);
  EXPECT_EQ(form.CBautoload->ItemIndex(), 1);
  EXPECT_TRUE(form.CBautokobetuload->Checked());
  EXPECT_EQ(form.CBautokobetuload->Tag(), 1);
  EXPECT_EQ(form.CBndlken->ItemIndex(), 1);
  EXPECT_TRUE(form.Popac->Visible());
  EXPECT_EQ(form.CBschool->ItemIndex(), 0);
  EXPECT_EQ(tanmatu.sintyakuFlag, 1);
  EXPECT_TRUE(form.CBbunAL->Checked());
  EXPECT_EQ(form.CBwebdatahani->ItemIndex(), 3);
  EXPECT_EQ(form.CBtosyoauto->ItemIndex(), 2);
  EXPECT_FALSE(form.CBchuwagaki->Checked());
  EXPECT_EQ(tanmatu.tienIndexFlag, 0);
  // The demo's option file is exactly what the program itself writes back.
  EXPECT_EQ(SaveZousyoTanmatuSettings(p.store, form), kTanmatuOk);
  EXPECT_EQ(ReadBytes(world.Dos() / "c:/KV41LENV/ktanmatu_zousyo.txt"), options);

  // A fresh library: the counters file is made at the first start.
  EbaseLabelTexts labels;
  EXPECT_EQ(LoadEbaseCounters(p.store, p.storeState, labels), 0);
  EXPECT_EQ(ReadBytes(world.Dos() / "d:/KURAVELDAT/Ebase41"), std::string(128, '\0'));
  EXPECT_EQ(labels.llastzn, u"0");
  EXPECT_EQ(labels.ltotalzn, u"0");
  EXPECT_EQ(p.storeState.highestBlockNumber, 0);

  EXPECT_EQ(world.Shown(), std::vector<std::u16string>{}) << "the demo starts without a box";
}

// ---- scripts/run makes the tree once ---------------------------------------

// The demo tree as the script should copy it: every entry but the
// placeholders of the empty folders.
std::vector<std::string> DemoListing(const std::string& drive) {
  std::vector<std::string> entries;
  for (const std::string& e : Listing(kDemoTree + "/" + drive))
    if (fs::path(e).filename() != ".gitkeep") entries.push_back(e);
  return entries;
}

// Runs "scripts/run --tree-only" and gives what it printed (the folder).
std::string RunTreeOnly() {
  std::string command =
      "bash '" + std::string(KV_SOURCE_DIR) + "/scripts/run' --tree-only 2>/dev/null";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    if (::pclose(pipe) != 0) out += "<failed>";
  }
  return out;
}

TEST(DemoTreeScript, MakesTheTreeOnceAndNeverOverwritesIt) {
  kvtest::TempDir dir("kv-runscript");
  kvtest::ScopedEnv data("XDG_DATA_HOME", (dir / "data").c_str());
  kvtest::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").c_str());
  kvtest::ScopedEnv settings("KV41_SETTINGS", nullptr);
  const fs::path dos = dir / "data/kv41bibentry/dosdevices";

  ASSERT_EQ(RunTreeOnly(), dos.string() + "\n");
  for (const char* drive : {"c", "d"}) {
    SCOPED_TRACE(drive);
    fs::path copy = dos / (std::string(drive) + ":");
    EXPECT_EQ(Listing(copy), DemoListing(drive));
    for (const std::string& e : DemoListing(drive)) {
      if (fs::is_regular_file(copy / e)) {
        EXPECT_EQ(ReadBytes(copy / e), ReadBytes(fs::path(kDemoTree) / drive / e)) << e;
      }
    }
    // Private to the user, as the program makes its local drive.
    EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all, fs::perms::owner_all);
  }

  // A second run keeps what is there and only makes a missing drive again.
  const fs::path mise = dos / "d:/KURAVELGYO/KVI/MISE.csv";
  std::ofstream(mise, std::ios::binary | std::ios::trunc) << "1,x,0,0,0\r\n";
  fs::remove_all(dos / "c:");
  ASSERT_EQ(RunTreeOnly(), dos.string() + "\n");
  EXPECT_EQ(ReadBytes(mise), "1,x,0,0,0\r\n");
  EXPECT_EQ(Listing(dos / "c:"), DemoListing("c"));

  // A drive that is a link to an unmounted share is an existing drive too.
  fs::remove_all(dos / "c:");
  fs::create_directory_symlink(dir / "not-mounted", dos / "C:");
  ASSERT_EQ(RunTreeOnly(), dos.string() + "\n");
  EXPECT_FALSE(fs::exists(dos / "c:"));
  EXPECT_TRUE(fs::is_symlink(dos / "C:"));

  // The settings file can name another dosdevices folder.
  const std::string conf = dir / "other.conf";
  std::ofstream(conf, std::ios::binary) << "\xEF\xBB\xBF# demo\r\nhome = ~/unused\r\n"
                                        << "dosdevices = " << (dir / "drives") << "/\r\n";
  kvtest::ScopedEnv other("KV41_SETTINGS", conf.c_str());
  ASSERT_EQ(RunTreeOnly(), dir / "drives" + "\n");
  EXPECT_EQ(Listing(dir / "drives/d:"), DemoListing("d"));
}

// ---- The fixture trees: each makes its loader fail as meant ---------------

TEST(DemoTreeFixtures, ShortNetworkDriveListIsUnusableWithoutMessage) {
  DriveTreeWorld world(FixtureTree("short_drivelist"));
  Program& p = world.program();
  // The root list of d: would be sound; the network list wins and is short.
  EXPECT_EQ(world.LoadDrives(), kDriveListNetEnvShort);
  EXPECT_EQ(p.drives.driveError, 1);
  EXPECT_EQ(p.drives.lines.size(), 5u);
  EXPECT_EQ(p.drives.gyoumuDrive, u"");
  EXPECT_TRUE(world.Shown().empty());
}

TEST(DemoTreeFixtures, MissingSchoolSettings) {
  DriveTreeWorld world(FixtureTree("missing_school"));
  Program& p = world.program();
  ASSERT_EQ(world.LoadDrives(), kDriveListOk);
  EXPECT_EQ(LoadTanmatuSettings(p.store, world.form(), p.tanmatu), kTanmatuOk);
  EXPECT_EQ(p.tanmatu.terminalNumber, 1);
  EXPECT_EQ(LoadSchoolSettings(p.services(), world.form(), p.drives.gyoumuDrive, p.school),
            kSettingsMissing);
  EXPECT_EQ(world.form().Lschoolnum->Caption(), u"0000");
  // The system settings beside it are sound: only the school file is missing.
  EXPECT_EQ(LoadSystemSettings(p.services(), world.form(), p.drives.gyoumuDrive, p.system),
            kSettingsLoaded);
  EXPECT_TRUE(world.Shown().empty());
}

TEST(DemoTreeFixtures, BadSystemSettingsHaveAnIncompleteBarcodeFormat) {
  DriveTreeWorld world(FixtureTree("bad_system"));
  Program& p = world.program();
  TMainForm& form = world.form();
  ASSERT_EQ(world.LoadDrives(), kDriveListOk);
  EXPECT_EQ(LoadSchoolSettings(p.services(), form, p.drives.gyoumuDrive, p.school),
            kSettingsLoaded);
  SystemSettings& system = p.system;
  EXPECT_EQ(LoadSystemSettings(p.services(), form, p.drives.gyoumuDrive, system),
            kBarcodeFormatIncomplete);
  EXPECT_EQ(world.Shown(), std::vector<std::u16string>{std::u16string(
                               kBarcodeFormatIncompleteMessage)});
  // Six of fields 1 to 8 given: the values stay, the panel keeps its
  // captions but for the identifier labels set while the line was read.
  EXPECT_EQ(system.barcodeMode, 4);
  EXPECT_EQ(system.barcodeLength, 13);
  EXPECT_EQ(system.barcodeIdText, u"ABC");
  EXPECT_EQ(system.lockLevel, 3);
  EXPECT_EQ(form.Lbarmode->Caption(), u"標準10桁モード");
  EXPECT_EQ(form.Lzenketa->Caption(), u"0");
  EXPECT_EQ(form.Lbksikibetu->Caption(), u"ABC");
}

TEST(DemoTreeFixtures, SecondTerminal) {
  DriveTreeWorld world(FixtureTree("second_terminal"));
  Program& p = world.program();
  TMainForm& form = world.form();
  ASSERT_EQ(world.LoadDrives(), kDriveListOk);
  std::vector<std::string> before = Listing(world.Dos());
  EnsureDataFolders(p.services(), p.drives);
  // Its shared drive holds only the top data folder: the six below it are
  // made at start, nothing on c:.
  std::vector<std::string> made;
  for (const std::string& entry : Listing(world.Dos()))
    if (!std::binary_search(before.begin(), before.end(), entry)) made.push_back(entry);
  EXPECT_EQ(made.size(), 6u);
  for (const std::string& entry : made) EXPECT_EQ(entry.rfind("d:/KURAVELDAT/", 0), 0u) << entry;

  TanmatuState& tanmatu = p.tanmatu;
  EXPECT_EQ(LoadTanmatuSettings(p.store, form, tanmatu), kTanmatuOk);
  EXPECT_EQ(tanmatu.terminalNumber, 2);
  EXPECT_EQ(p.store.terminalNumber, 2);
  EXPECT_TRUE(form.Pgesture2->Visible());
  EXPECT_TRUE(form.Image2->Visible());

  EXPECT_EQ(LoadSchoolSettings(p.services(), form, p.drives.gyoumuDrive, p.school),
            kSettingsLoaded);
  EXPECT_EQ(LoadSystemSettings(p.services(), form, p.drives.gyoumuDrive, p.system),
            kSettingsLoaded);
  EXPECT_EQ(p.system.lockLevel, 3);
  p.store.lockLevel = p.system.lockLevel;

  TanmatuPanel panel{p.store, tanmatu, p.log, &p.system.webDataRange};
  WireTanmatuPanel(form, panel);
  EXPECT_EQ(LoadZousyoTanmatuSettings(p.store, form, tanmatu), kTanmatuOk);
  // This terminal's own options: no auto-load, other schools refused, one
  // reading character in the book mark, overwrite confirmed.
  EXPECT_EQ(form.CBautoload->ItemIndex(), 0);
  EXPECT_EQ(form.CBautokobetuload->Tag(), 0);
  EXPECT_EQ(form.CBschool->ItemIndex(), 2);
  EXPECT_EQ(form.CBsintyaku->ItemIndex(), 0);
  EXPECT_EQ(tanmatu.sintyakuFlag, 0);
  EXPECT_EQ(form.CBtosyoauto->ItemIndex(), 1);
  EXPECT_TRUE(form.CBchuwagaki->Checked());
  EXPECT_TRUE(world.Shown().empty());
}

}  // namespace
}  // namespace kv
