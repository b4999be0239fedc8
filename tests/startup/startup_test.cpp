// The start-up and the activation, run whole through the headless driver.
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "environment/school_settings.h"
#include "formats/record_slot.h"
#include "formats/store_fixture.h"
#include "platform/posix_files.h"
#include "platform/real_services.h"
#include "program/program.h"
#include "startup/program_entry.h"
#include "startup/spine_fixture.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

// A copy of the program in a process of its own, with the real instance
// guard in the folder ARGS[0]. It ends as main() does with the result of
// RunProgramCore: -1 becomes the status 255 (returned as such here, since
// the test program's main reads a negative result as "no child").
KV_CHILD("entry-second-copy", args) {
  // The parent passes the lock folder as the one argument. Parent and child open the guard on the
  // same folder, which is how they compete for the same lock across processes.
  FlockInstanceGuard guard(args.at(0));
  ScriptedMessageBoxes boxes;
  ManualClock clock;
  RecordingLauncher launcher;
  Services services;
  services.messages = &boxes;
  services.instance = &guard;
  services.clock = &clock;
  services.launcher = &launcher;
  // Number 18 belongs to another program, so a copy that gets past the guard still ends at the
  // program-number check. That is why files, system and settings can stay unset in these services:
  // neither outcome reaches the point of using them.
  int code = RunProgramCore(services, {u"18"});
  // Exactly one box with the expected text is required. A copy refused by the guard that shows no
  // message, another message or two messages ends with 1 instead of 255, so the parent's
  // comparison with 255 checks the message as well as the exit code.
  const bool toldRunning =
      boxes.shown().size() == 1 && boxes.shown()[0].text == kAlreadyRunningMessage;
  if (code == kExitAlreadyRunning) return toldRunning ? 255 : 1;
  return code;
}

using Sites = std::vector<std::u16string>;
using Launch = kvtest::SpineFixture::Launch;
using StartupTest = kvtest::SpineFixture;
using ActivationTest = kvtest::SpineFixture;

// The bibliographic and holdings texts stored for accession 123. The $v field of both repeats that
// number, and the tests look for the title in EbookN and for 原簿7 in Egenbo to prove that both
// records were read.
constexpr std::u16string_view kSyosi = u",$v123,$T1夏の庭,$P徳間書店,$$";
constexpr std::u16string_view kKobetu = u",$v123,$G原簿7,$$";

TEST_F(StartupTest, WrongProgramNumberReadsAndWritesNothing) {
  // The near misses matter here: 190 begins with the characters 19 but its leading integer is 190,
  // and -19 differs by its sign. The last row shows that a valid mode code does not rescue a wrong
  // number.
  const std::vector<std::vector<std::u16string>> cases = {
      {}, {u"18"}, {u"abc"}, {u"190"}, {u"-19"}, {u"18", u"ha"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args.empty() ? "no arguments" : ToUtf8(args[0]));
    Reset();
    WriteCleanTree();
    // The snapshot is taken after the tree is written and before Start. It holds names only, not
    // contents; that is enough because the clean tree contains neither the log file nor
    // kidoumenu7.txt, so writing either one would add an entry.
    const std::vector<std::string> before = Tree();

    ASSERT_TRUE(d().Start(args));
    EXPECT_EQ(d().State(), RunState::kClosed);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{std::u16string(kWrongProgramNumberMessage)});
    EXPECT_TRUE(d().Launches().empty());
    EXPECT_EQ(Tree(), before);  // no folder made, no log, no running-programs line
    EXPECT_EQ(app().exitCode, 0);
  }
}

// Arguments that begin with the number 19 are this program's, whatever
// follows the digits.
TEST_F(StartupTest, ProgramNumberIsTheLeadingInteger) {
  WriteCleanTree();
  ASSERT_TRUE(d().Start({u" 19abc"}));
  EXPECT_EQ(outcome, StartupOutcome::kReady);
  EXPECT_TRUE(d().Running());
  EXPECT_EQ(LogDetail(u"106"), u"19");
}

// A Files that notes the name of every file read.
class ReadRecordingFiles final : public kvtest::ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  // Both ways of reading are overridden, since a file fetched in pieces through ReadAt would
  // otherwise be absent from the list. The name is noted before the call is passed on, so a file
  // that does not exist counts as read too; kv41bldlist.txt is such a file in the clean tree.
  FileStatus ReadWhole(std::u16string_view p, std::string& b) override {
    Note(p);
    return inner_.ReadWhole(p, b);
  }
  FileStatus ReadAt(std::u16string_view p, int64_t o, size_t n, std::string& b) override {
    Note(p);
    return inner_.ReadAt(p, o, n, b);
  }
  std::vector<std::u16string> reads;

 private:
  void Note(std::u16string_view path) {
    // Only the part after the last backslash is kept. For a path without one, find_last_of gives
    // npos and npos + 1 wraps to 0, so the whole path is taken.
    std::u16string name(path.substr(path.find_last_of(u"\\") + 1));
    // Only neighbouring repeats are merged: reads of A, A, B, A are kept as A, B, A. Several
    // ReadAt calls on one file therefore count once, while a return to an earlier file still
    // shows.
    if (reads.empty() || reads.back() != name) reads.push_back(name);
  }
};

TEST_F(StartupTest, CleanStartReadsEveryFileInOrder) {
  // The driver supplies the tree, boxes, clock and launcher but is never started, because the
  // program has to run over the recording Files instead of the driver's own.
  WriteCleanTree();
  // The program over the driver's tree, with the reads noted.
  ReadRecordingFiles files(d().Files());
  FixedSystemInfo system(u"PC-07", u"librarian", *d().Files().HostPath(u"D:\\KV41\\Bin"));
  Folder(u"D:\\KV41\\Bin");
  ProgramSettings settings = DefaultProgramSettings();
  settings.dosdevices = d().Dosdevices();
  settings.defaultDrive = u'd';
  Services services;
  services.files = &files;
  services.messages = &d().Boxes();
  services.clock = &d().Clock();
  services.launcher = &d().Launcher();
  services.system = &system;
  services.settings = &settings;
  Program p(services);
  // With the driver not started, its hooks do not run, so the test installs the steps and the form
  // handlers itself. This comes before FormCreate, and the later UserActivateWindow and Close
  // depend on the same wiring.
  InstallProgramSteps(p);
  InstallFormHandlers(p);

  EXPECT_EQ(FormCreate(p, {u"19"}), StartupOutcome::kReady);
  EXPECT_EQ(files.reads,
            (std::vector<std::u16string>{
                u"DriveList.txt", u"logenv41.txt", u"ktanmatu.txt", u"school41.txt",
                u"ksysenv41.txt", u"kv41bldlist.txt", u"SZEI.txt", u"MISE.csv", u"SYUBETU.csv",
                u"HIMOKU.csv", u"BETU.csv", u"TANA.csv", u"KYOUKA.csv", u"SIRYOU.csv",
                u"ktanmatu_zousyo.txt", u"Ebase41",
                // The running-programs line under its lock: the lock file is
                // made by its exclusive create, with no look before it, and
                // its owner is read before the release.
                u"kidoumenu7.txt", u"kidoumenu_H.txt"}));
  // The clean tree sets log level 9, so no line is filtered out. A single 106 means that no file
  // was reported as missing or faulty on the way.
  EXPECT_EQ(LogSites(), Sites{u"106"});
  EXPECT_TRUE(d().BoxesShown().empty());

  TMainForm& f = p.form();
  // The drive list of the clean tree is D, D, E, D, D, D. Its third entry is the only E, so that
  // entry is the one that becomes gyoumuDrive; the store has to carry the same two prefixes.
  EXPECT_EQ(p.drives.systemDrive, u"D:");
  EXPECT_EQ(p.drives.gyoumuDrive, u"E:");
  EXPECT_EQ(p.store.dataDrive, u"D:");
  EXPECT_EQ(p.store.gyoumuDrive, u"E:");
  EXPECT_EQ(f.Dlist->Caption(), u"D://D:/D:/E:");
  EXPECT_EQ(f.Lsyspath->Caption(), FromUtf8(system.WorkingFolder()));
  // The 7 comes from the line "1,7" of ktanmatu.txt. The school number below is also 7, but from
  // the "1,7" of school41.txt, so a change to one file must not be expected to move the other
  // value.
  EXPECT_EQ(p.store.terminalNumber, 7);
  // The lock level is the second field of the line "3,1,5" in ksysenv41.txt. UseLockLevel3 changes
  // just that field to get level 3.
  EXPECT_EQ(p.store.lockLevel, 1);
  EXPECT_EQ(p.barcode.schoolNumber, 7);
  // The 10 is the single line of SZEI.txt, which has to arrive both in the Tag of the save button
  // and in the position of the up-down control.
  EXPECT_EQ(f.Bszeisave->Tag(), 10);
  EXPECT_EQ(f.UDzei->Position(), 10);
  // The box holds one item more than its file has lines: MISE.csv has two vendors and gives 3,
  // SIRYOU.csv has one line and gives 2. A vendor item has the form 1:ブックス緑.
  EXPECT_EQ(f.CBmise->Items().Count(), 3);
  EXPECT_EQ(f.CBsiryou->Items().Count(), 2);
  EXPECT_EQ(f.LsaiNum->Caption(), u"0 件");
  EXPECT_EQ(f.BsaiOK->Tag(), -1);
  EXPECT_EQ(p.application().HintHidePauseMs(), 10000);
  EXPECT_FALSE(p.log.todayText.empty());
  // The working folders the drive list asks for.
  for (auto folder : {u"C:\\KV41LENV\\KVZ", u"C:\\KV41TMP", u"D:\\KURAVELDAT\\ZBDATA41",
                      u"D:\\KURAVELDAT\\KZFLAG41"}) {
    EXPECT_TRUE(d().Files().FolderExists(folder)) << ToUtf8(folder);
  }

  // Everything checked from here to the close is the work of the first activation, which
  // FormCreate alone does not do. With lock level 1 the label reads 排他無効; LockLevelLabel covers
  // the other levels.
  p.application().UserActivateWindow();
  EXPECT_EQ(f.Lhaita->Caption(), u"排他無効");
  EXPECT_TRUE(f.Lhaita->Visible());
  EXPECT_TRUE(f.Ptouroku->Visible());
  EXPECT_TRUE(f.Eznum->Enabled());
  EXPECT_TRUE(f.Eznum->Focused());
  EXPECT_EQ(f.Ebunrui->Tag(), 10);
  EXPECT_EQ(f.PCbase->ActivePage(), f.TSbasekihon);
  EXPECT_EQ(f.PCkobetu->ActivePage(), f.TSkobetukihon);
  EXPECT_EQ(f.Lndltype->Caption(), u"可能な全データを取得");

  // The close of an ordinary run: log 117 and no launch.
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(LogSites(), (Sites{u"106", u"117"}));
  EXPECT_TRUE(d().Launches().empty());
  EXPECT_EQ(p.app.exitCode, 0);
}

TEST_F(StartupTest, OptionalStepsRunInTheirPlaces) {
  WriteCleanTree();
  configure = [this](Program& p) { RecordSteps(p); };
  // The return value of this step is a count that goes straight to the label, so 4 has to appear
  // as "4 件". The other steps return 0, which for checkMenuUpdate means that no update is offered.
  results["loadSaitourokuList"] = 4;
  ASSERT_TRUE(d().Start({u"19"}));
  // The last entry comes from the activation, the ones before it from FormCreate.
  // applyKobetuDefaults is absent because the clean tree has "1,0" in ktanmatu_zousyo.txt, and
  // saveWindowLayout is absent because the window is still open.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "loadWebShareSettings", "checkMenuUpdate", "applyWebsyozouMode",
                       "listHukuhonGroups", "loadSaitourokuList", "findLastZenbunBaseFile",
                       "loadKanaWordDictionary", "loadCompoundWordDictionary",
                       "loadDeleteWordDictionary", "updateKidouMenuList1", "loadWindowLayout",
                       "activateWindowLayout"}));
  EXPECT_EQ(d().Text("LsaiNum"), u"4 件");

  // A second activation does nothing of the first's.
  calls.clear();
  // The window has to lose its activation first, so that the next call is a real second
  // activation. The list was cleared just before, so any step that ran again would show.
  ASSERT_TRUE(d().DeactivateWindow());
  ASSERT_TRUE(d().ActivateWindow());
  EXPECT_TRUE(calls.empty());
}

TEST_F(StartupTest, AutoLoadOptionAppliesTheIndividualLibraryDefaults) {
  WriteCleanTree();
  // This replaces the whole file by one line. The clean tree has "1,0" there, and switching the
  // value to 1 is what brings the step in.
  Write(u"C:\\KV41LENV\\ktanmatu_zousyo.txt", {u"1,1"});
  configure = [this](Program& p) { RecordSteps(p); };
  ASSERT_TRUE(d().Start({u"19"}));
  EXPECT_TRUE(Called("applyKobetuDefaults"));
}

// Each early stop: what is logged, what is left unread, and the program the
// close starts.
TEST_F(StartupTest, EarlyStopsCloseAtActivationAndReturn) {
  const struct {
    const char* name;
    // Applied after WriteCleanTree and before Start, so each change breaks one thing in a tree
    // that would otherwise start normally.
    std::function<void(StartupTest&)> change;
    std::vector<std::u16string> args;
    // Codes 1, 2 and 7 stand for a missing hand-over file, 3, 4 and 6 for missing or incomplete
    // settings. The two drive-list stops leave the code at 0.
    int startupError;
    // The order shows how far the run came. A missing hand-over is logged first and the start-up
    // still reaches 106; a settings fault has no 106. The close adds 117, and the return launch
    // adds 118 for the order book, 119 for the loan list or 120 for the others. A drive-list stop
    // logs nothing at all.
    Sites sites;
    std::optional<Launch> launch;
    std::vector<std::u16string> messages;
  } cases[] = {
      {"school settings missing",
       [](StartupTest& t) { t.Remove(u"E:\\KURAVELGYO\\KVI\\school41.txt"); },
       {u"19"}, 3, {u"107", u"117", u"120"},
       Launch{u"D:\\KV41\\Bin\\kv41school.exe", {u"14", u"4"}}, {}},
      {"system settings missing",
       [](StartupTest& t) { t.Remove(u"E:\\KURAVELGYO\\KVI\\ksysenv41.txt"); },
       {u"19"}, 6, {u"110", u"117", u"120"},
       Launch{u"D:\\KV41\\Bin\\kv41system.exe", {u"15", u"zt"}}, {}},
      {"barcode format incomplete",
       [](StartupTest& t) { t.Setting(u"ksysenv41.txt", {u"3,1,5"}); },
       {u"19"}, 4, {u"108", u"117", u"120"},
       Launch{u"D:\\KV41\\Bin\\kv41system.exe", {u"15", u"zt"}},
       {std::u16string(kBarcodeFormatIncompleteMessage)}},
      {"web-search hand-over missing", [](StartupTest&) {}, {u"19", u"we"}, 2,
       {u"102", u"106", u"117", u"120"},
       Launch{u"D:\\KV41\\Bin\\kv41websearch.exe", {u"44", u"w"}}, {}},
      {"order hand-over missing", [](StartupTest&) {}, {u"19", u"ha"}, 1,
       {u"101", u"106", u"117", u"118"}, Launch{u"kv41order.exe", {u"37", u"zt"}}, {}},
      {"loan-list hand-over missing", [](StartupTest&) {}, {u"19", u"ti"}, 7,
       {u"103", u"106", u"117", u"119"}, Launch{u"kv41overdue.exe", {u"31", u"zt"}}, {}},
      {"network drive list short",
       [](StartupTest& t) { t.Write(u"C:\\kv41netEnv\\DriveList.txt", {u"D", u"D", u"E"}); },
       {u"19"}, 0, {}, std::nullopt, {}},
      {"network drive list names a missing drive",
       [](StartupTest& t) {
         t.Write(u"C:\\kv41netEnv\\DriveList.txt", {u"D", u"D", u"Q", u"D", u"D", u"D"});
       },
       {u"19"}, 0, {}, std::nullopt, {u"運用ドライブの設定が不正です！Q:/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    WriteCleanTree();
    c.change(*this);
    configure = [this](Program& p) { RecordSteps(p); };

    ASSERT_TRUE(d().Start(c.args));
    // kStopped differs from the kEnded of an accepted update: the window is still brought up and
    // its activation closes it. The launch and the log lines of the close are therefore checked
    // after Start has returned.
    EXPECT_EQ(outcome, StartupOutcome::kStopped);
    EXPECT_EQ(app().startupError, c.startupError);
    EXPECT_EQ(LogSites(), c.sites);
    EXPECT_EQ(Messages(), c.messages);
    if (c.launch) {
      EXPECT_EQ(d().State(), RunState::kOverlay);
      EXPECT_EQ(Overlays(), std::vector<Launch>{*c.launch});
    } else {
      EXPECT_EQ(d().State(), RunState::kClosed);
      EXPECT_TRUE(d().Launches().empty());
    }
    // The stored layout is never replaced by a geometry that was not applied.
    EXPECT_FALSE(Called("saveWindowLayout"));
    EXPECT_FALSE(Called("activateWindowLayout"));
    // A start-up that stopped before its end entered no running-programs line.
    const bool wentToTheEnd = c.startupError == 1 || c.startupError == 2 || c.startupError == 7;
    EXPECT_EQ(Called("updateKidouMenuList1"), wentToTheEnd);
    EXPECT_EQ(Called("loadSaitourokuList"), wentToTheEnd);
  }
}

TEST_F(StartupTest, SchoolSettingsMissingReadsNothingFurther) {
  WriteCleanTree();
  Remove(u"E:\\KURAVELGYO\\KVI\\school41.txt");
  ASSERT_TRUE(d().Start({u"19"}));
  EXPECT_EQ(LogDetail(u"107"), u"-1");
  EXPECT_EQ(LogDetail(u"120"), u"kv41school.exe 14 4");
  // The other files are all present in the tree and would give lock level 1 and two vendors.
  // Finding the initial values here proves that they were not read, not merely that they were
  // missing.
  EXPECT_EQ(program().store.lockLevel, 0);           // no system settings
  EXPECT_EQ(d().Form().CBmise->Items().IndexOf(u"1:ブックス緑"), -1);  // no vendors
  EXPECT_EQ(d().Form().Llastzn->Caption(), u"0");     // no counters
  EXPECT_FALSE(d().FileExists(u"D:\\KURAVELDAT\\Ebase41"));
}

TEST_F(StartupTest, MissingTerminalSettingsAndVendorsAreOnlyLogged) {
  WriteCleanTree();
  Remove(u"C:\\KV41LENV\\ktanmatu.txt");
  Remove(u"E:\\KURAVELGYO\\KVI\\MISE.csv");
  ASSERT_TRUE(d().Start({u"19"}));
  EXPECT_TRUE(d().Running());
  // The two faults appear in the order in which the files are read, terminal settings before
  // vendors, and 106 still follows. Neither of them sets a stop, so the form stays open with
  // terminal number 0.
  EXPECT_EQ(LogSites(), (Sites{u"105", u"112", u"106"}));
  EXPECT_EQ(LogDetail(u"105"), u"-1");
  EXPECT_EQ(LogDetail(u"112"), u"書店設定/-1");
  EXPECT_EQ(program().store.terminalNumber, 0);
}

// A drive list in the working drive's root that does not hold: the
// prefixes are emptied and the program runs on the current drive.
TEST_F(StartupTest, BadRootDriveListRunsOnTheCurrentDrive) {
  WriteCleanTree();
  Write(u"D:\\DriveList.txt", {u"D", u"D", u"Q", u"D", u"D", u"D"});
  // With an empty prefix the settings path has no drive letter and resolves on the current drive
  // D:. The folder is made but left without school41.txt, so the start-up stops for the missing
  // school settings.
  Folder(u"D:\\KURAVELGYO\\KVI");
  ASSERT_TRUE(d().Start({u"19"}));
  EXPECT_EQ(program().drives.gyoumuDrive, u"");
  EXPECT_EQ(program().store.gyoumuDrive, u"");
  EXPECT_EQ(d().Text("Dlist"), u"D:////");
  // No school settings on D: itself.
  EXPECT_EQ(app().startupError, kStartupNoSchoolSettings);
  // The empty prefix carries through to the launch: the path begins with a backslash and no drive
  // letter, where a valid list gives D:\KV41\Bin.
  EXPECT_EQ(Overlays(),
            (std::vector<Launch>{Launch{u"\\KV41\\Bin\\kv41school.exe", {u"14", u"4"}}}));
}

TEST_F(StartupTest, HandoverFilesFillTheirLists) {
  const struct {
    std::u16string mode;
    std::u16string file;
    const char* list;
  } cases[] = {
      {u"ha", std::u16string(kHatHandoverFile), "LBhatkari"},
      {u"we", std::u16string(kWebKensakuHandoverFile), "LBwebdata"},
      {u"ti", std::u16string(kKasiHandoverFile), "LBkasidata"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.mode));
    Reset();
    WriteCleanTree();
    Write(c.file, {u"1,一行目", u"2,二行目"});
    // The recorded steps return 0 and leave the form alone, so the list boxes still hold what the
    // start-up loaded when they are compared. The lines have to arrive whole, with their commas.
    configure = [this](Program& p) { RecordSteps(p); };
    ASSERT_TRUE(d().Start({u"19", c.mode}));
    EXPECT_EQ(app().startupError, 0);
    EXPECT_EQ(d().FindAs<ListBox>(c.list)->Items().Items(),
              (std::vector<std::u16string>{u"1,一行目", u"2,二行目"}));
    // The loan list is the one of the three modes that leaves these two menu items enabled.
    EXPECT_EQ(d().FindAs<MenuItem>("N2")->Enabled(), c.mode == u"ti");
    EXPECT_EQ(d().FindAs<MenuItem>("WEB2")->Enabled(), c.mode == u"ti");
  }
}

TEST_F(StartupTest, UpdateOffer) {
  const struct {
    const char* name;
    std::vector<std::u16string> systemSettings;
    // Used only where the question is expected. In the two rows that are switched off it has no
    // effect, since nothing is asked.
    MsgAnswer answer;
    bool failLaunch;
    bool asked;
    bool ended;
  } cases[] = {
      {"declined", {u"3,1,5", u"4,0,10,1,1,1,1,1,1"}, MsgAnswer::kNo, false, true, false},
      {"accepted", {u"3,1,5", u"4,0,10,1,1,1,1,1,1"}, MsgAnswer::kYes, false, true, true},
      {"accepted, no updater", {u"3,1,5", u"4,0,10,1,1,1,1,1,1"}, MsgAnswer::kYes, true, true,
       true},
      {"switched off (7)", {u"3,1,5", u"4,0,10,1,1,1,1,1,1", u"7,1"}, MsgAnswer::kNo, false,
       false, false},
      {"switched off (9)", {u"3,1,5", u"4,0,10,1,1,1,1,1,1", u"9,1"}, MsgAnswer::kNo, false,
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    WriteCleanTree();
    Setting(u"ksysenv41.txt", c.systemSettings);
    configure = [this](Program& p) { RecordSteps(p); };
    // A result of 1 stands for a newer build and leads to the question. With "7,1" or "9,1" in the
    // system settings the step is not even called, so this value is not seen and newerBuildResult
    // stays 0.
    results["checkMenuUpdate"] = 1;
    // The answer and the launch failure are set before Start because the question and the launch
    // both happen inside FormCreate, before Start returns.
    if (c.asked) d().Boxes().Answer(c.answer);
    if (c.failLaunch) d().Launcher().FailNextOverlay();

    ASSERT_TRUE(d().Start({u"19"}));
    EXPECT_EQ(Called("checkMenuUpdate"), c.asked);
    if (!c.ended) {
      EXPECT_TRUE(d().Running());
      EXPECT_EQ(app().newerBuildResult, c.asked ? 1 : 0);
      EXPECT_EQ(LogSites(), Sites{u"106"});
      continue;
    }
    // The start-up returns at once from the launch, started or not.
    EXPECT_EQ(outcome, StartupOutcome::kEnded);
    EXPECT_EQ(d().State(), c.failLaunch ? RunState::kClosed : RunState::kOverlay);
    EXPECT_EQ(Overlays(), (std::vector<Launch>{Launch{u"D:\\KV41\\Bin\\kv41autoupdate.exe",
                                                      {u"6", u"1/19/0/0/0"}}}));
    std::vector<std::u16string> messages{std::u16string(kUpdateOfferMessage),
                                         std::u16string(kUpdateRunningMessage)};
    // An updater that cannot be started is named before the program ends.
    if (c.failLaunch) {
      messages.push_back(
          u"次のプログラムを起動できませんでした！\n\n"
          u"kv41autoupdate.exe（フォルダ：D:\\KV41\\Bin）\n\n"
          u"プログラムが所定のフォルダにあるかを確認して下さい。このメニューを終了します。");
    }
    EXPECT_EQ(Messages(), messages);
    EXPECT_EQ(d().BoxesShown()[0].caption, kUpdateCaption);
    // There is no 106 and no 117: the run ends from within the start-up and skips the ordinary
    // close. Only a failed launch adds 970, with the full command as its detail.
    EXPECT_EQ(LogSites(), c.failLaunch ? (Sites{u"111", u"970"}) : Sites{u"111"});
    if (c.failLaunch) {
      EXPECT_EQ(LogDetail(u"970"), u"D:\\KV41\\Bin\\kv41autoupdate.exe 6 1/19/0/0/0");
    }
    EXPECT_EQ(LogDetail(u"111"), u"kv41bibentry.exe");
    // Nothing of the start-up after the offer, nothing of the close.
    EXPECT_FALSE(Called("applyWebsyozouMode"));
    // The number at the end is the mode passed to updateKidouMenuList: 1 is the call of the
    // start-up and 0 the call at the end of a run. Neither may happen here, since no
    // running-programs line was entered that would have to be taken out.
    EXPECT_FALSE(Called("updateKidouMenuList1"));
    EXPECT_FALSE(Called("updateKidouMenuList0"));
    EXPECT_EQ(d().Form().CBmise->Items().IndexOf(u"1:ブックス緑"), -1);
  }
}

// The demo tree of the README's run command and the small fixture trees,
// started whole with the working folder at the root of the shared drive.
TEST(StartupTreesTest, DemoAndFixtureTrees) {
  const struct {
    std::string tree;
    RunState state;
    std::optional<Launch> launch;
    std::vector<std::u16string> messages;
    // The number expected in the store after Start. It is 0 for the short drive list because that
    // run stops before the terminal's own file is read.
    int terminal;
  } cases[] = {
      {std::string(KV_SOURCE_DIR) + "/demo/dosdevices", RunState::kRunning, std::nullopt, {}, 1},
      {std::string(KV_TEST_FIXTURES) + "/trees/second_terminal", RunState::kRunning,
       std::nullopt, {}, 2},
      {std::string(KV_TEST_FIXTURES) + "/trees/missing_school", RunState::kOverlay,
       Launch{u"D:\\KV41\\Bin\\kv41school.exe", {u"14", u"4"}}, {}, 1},
      {std::string(KV_TEST_FIXTURES) + "/trees/bad_system", RunState::kOverlay,
       Launch{u"D:\\KV41\\Bin\\kv41system.exe", {u"15", u"zt"}},
       {std::u16string(kBarcodeFormatIncompleteMessage)}, 1},
      {std::string(KV_TEST_FIXTURES) + "/trees/short_drivelist", RunState::kClosed,
       std::nullopt, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tree);
    DriverOptions options;
    options.fixture = c.tree;
    // The working folder is the root, yet the expected launches lie in D:\KV41\Bin. The program
    // folder is thus built from the drive and a fixed path, not taken from the working folder.
    options.workingFolder = u"D:\\";
    options.hooks = SpineHooks();
    HeadlessDriver driver(options);
    ASSERT_EQ(driver.SetupError(), "");
    ASSERT_TRUE(driver.Start({u"19"}));
    EXPECT_EQ(driver.State(), c.state);
    std::vector<std::u16string> messages;
    for (const auto& box : driver.BoxesShown()) messages.push_back(box.text);
    EXPECT_EQ(messages, c.messages);
    std::vector<Launch> launches;
    // Launches of every kind are compared here, unlike Overlays() of the fixture, which keeps only
    // those of kind kOverlay. A start that should launch nothing must have an empty list.
    for (const auto& l : driver.Launches()) launches.push_back({l.program, l.args});
    EXPECT_EQ(launches, c.launch ? std::vector<Launch>{*c.launch} : std::vector<Launch>{});
    EXPECT_EQ(driver.program()->store.terminalNumber, c.terminal);
    // Only the trees that stay open can be closed by the test; the others have already ended by
    // themselves. An ordinary close launches nothing.
    if (c.state == RunState::kRunning) {
      EXPECT_TRUE(driver.Form().Eznum->Focused());
      ASSERT_TRUE(driver.Close());
      EXPECT_EQ(driver.State(), RunState::kClosed);
      EXPECT_TRUE(driver.Launches().empty());
    }
  }
}

// ---- The correction mode ----

TEST_F(StartupTest, CorrectionModeArguments) {
  const struct {
    std::vector<std::u16string> args;
    // True when the number is accepted and the record opened. That takes exactly three arguments
    // and a usable number: 0, -5, abc, 1000000 and the overlong one are refused. The caller's code
    // plays no part, so xx with 123 still opens the record.
    bool opened;
    int callerSubMode;
    std::u16string lkensaku;
    // Three arguments take the commands away even if the number is unusable, as with "sk 0". With
    // two or four arguments the correction mode is not entered at all, and the menu stays as in an
    // ordinary run.
    bool ordinary;  // no command taken away
  } cases[] = {
      {{u"19", u"sk", u"123"}, true, 1, u"このデータは書誌検索からの修正です。", false},
      {{u"19", u"si", u"123"}, true, 2, u"このデータは蔵書資料からの修正です。", false},
      {{u"19", u"zto", u"123"}, true, 3, u"このデータは蔵書統計からの修正です。", false},
      {{u"19", u"ztk", u"123"}, true, 3, u"このデータは統計再集計からの修正です。", false},
      {{u"19", u"da", u"123"}, true, 4, u"このﾃﾞｰﾀはﾃﾞｰﾀﾒﾝﾃﾅﾝｽからの修正です。", false},
      {{u"19", u"hu", u"123"}, true, 5, u"このﾃﾞｰﾀは複本管理からの修正です。", false},
      {{u"19", u"xx", u"123"}, true, 0, u"", false},
      {{u"19", u"SK", u"123"}, true, 0, u"", false},  // codes are compared exactly
      {{u"19", u"sk", u" 123"}, true, 1, u"このデータは書誌検索からの修正です。", false},
      {{u"19", u"sk", u"0"}, false, 0, u"", false},
      {{u"19", u"sk", u"abc"}, false, 0, u"", false},
      {{u"19", u"sk", u"-5"}, false, 0, u"", false},
      {{u"19", u"sk", u"1000000"}, false, 0, u"", false},
      {{u"19", u"sk", u"99999999999999999999999"}, false, 0, u"", false},
      {{u"19", u"sk", u"123", u"extra"}, false, 0, u"", true},
      {{u"19", u"sk"}, false, 0, u"", true},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const auto& a : c.args) name += ToUtf8(a) + " ";
    SCOPED_TRACE(name);
    Reset();
    WriteCleanTree();
    // Level 3 makes the program write a lock file for an opened number. Without it the check for
    // LockFile(123) further down would have nothing to find. The record has to be on the drive
    // before Start, since the activation opens it.
    UseLockLevel3();
    RegisterRecord(123, kSyosi, kKobetu);

    ASSERT_TRUE(d().Start(c.args));
    ASSERT_TRUE(d().Running());
    TMainForm& f = d().Form();
    EXPECT_EQ(app().callerSubMode, c.callerSubMode);
    EXPECT_EQ(f.Lkensaku->Caption(), c.lkensaku);
    EXPECT_EQ(LogSites(), (c.opened ? Sites{u"104", u"106"} : Sites{u"106"}));
    if (c.opened) {
      // The detail is the number, a slash and the caller's code as given, for example 123/sk. The
      // argument " 123" also gives 123, so the parsed number is logged and not the text of the
      // argument.
      EXPECT_EQ(LogDetail(u"104"), u"123/" + c.args[1]);
      EXPECT_EQ(f.Eznum->Text(), u"123");
      EXPECT_TRUE(f.EbookN->Focused());
      EXPECT_NE(f.EbookN->Text().find(u"夏の庭"), std::u16string::npos);
      EXPECT_EQ(f.Egenbo->Text(), u"原簿7");
      EXPECT_TRUE(f.Psyosi->Enabled());
      EXPECT_TRUE(f.PbaseData->Enabled());
      EXPECT_EQ(record().recordModified, 1);
      EXPECT_EQ(app().openRecordPending, 0);
      EXPECT_EQ(record().tourokuNumber, 123);
      // One number is kept in two text forms: padded with zeros to six digits here, and without
      // padding in indexAccessionText. Mixing them up would make comparisons with the text in the
      // other form fail.
      EXPECT_EQ(record().tourokuNumberText, u"000123");
      EXPECT_EQ(record().indexAccessionText, u"123");
      EXPECT_EQ(f.Lznum->Caption(), u"123");
      EXPECT_EQ(program().record.existingRecordFlag, 1);
      EXPECT_TRUE(d().FileExists(LockFile(123)));
    } else {
      EXPECT_EQ(record().tourokuNumber, 0);
      EXPECT_EQ(record().recordModified, 0);
      EXPECT_EQ(f.Eznum->Text(), u"");
      EXPECT_TRUE(f.Eznum->Focused());
      EXPECT_FALSE(d().FileExists(LockFile(123)));
    }
    // The panel of the caller's mode, or the ordinary one.
    EXPECT_EQ(f.Pwebkensaku->Visible(), c.callerSubMode > 0);
    EXPECT_EQ(f.Ptouroku->Visible(), c.callerSubMode == 0);
    EXPECT_EQ(f.Bwktouroku->Enabled(), c.callerSubMode > 0);
    // Mode 5, the code hu, is the one that opens on the details page of the holdings; the other
    // modes and the ordinary start show the basic page.
    EXPECT_EQ(f.PCkobetu->ActivePage(),
              c.callerSubMode == 5 ? f.TSkobetusyousai : f.TSkobetukihon);
    // The items the form has enabled are taken away; the others stay
    // disabled until a number is opened.
    for (MenuItem* item : {f.N2, f.N9, f.WEB2}) {
      EXPECT_EQ(item->Enabled(), c.ordinary) << item->Name();
    }
    for (MenuItem* item : {f.N3, f.N4, f.N5, f.N10, f.N30}) {
      EXPECT_FALSE(item->Enabled()) << item->Name();
    }
    EXPECT_FALSE(f.Btouroku->Enabled());
    EXPECT_FALSE(f.Bcancel->Enabled());
    EXPECT_FALSE(f.Bwebtouroku->Enabled());
  }
}

TEST_F(ActivationTest, CommandLineRecordThatCannotBeOpened) {
  const struct {
    const char* name;
    std::function<void(ActivationTest&)> change;
    MsgAnswer lockAnswer;  // kOk: no question
    // True where the lock file belongs to another terminal. It has to survive the refusal, while
    // in the other cases no lock file for the number may be left.
    bool otherLockStays;
  } cases[] = {
      {"free number", [](ActivationTest&) {}, MsgAnswer::kOk, false},
      {"status file missing",
       [](ActivationTest& t) { t.Remove(kv::StatusBlockFilePath(u"D:", 0)); }, MsgAnswer::kOk,
       false},
      {"holdings block missing",
       [](ActivationTest& t) { t.Remove(BlockFilePath(u"D:", SlotKind::kLsyosi, 0)); },
       MsgAnswer::kOk, false},
      {"held elsewhere, declined",
       [](ActivationTest& t) { t.Write(t.LockFile(123), {u"3"}); }, MsgAnswer::kNo, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    WriteCleanTree();
    UseLockLevel3();
    RegisterRecord(123, kSyosi, kKobetu);
    // Only 123 is registered, so 124 is a number without a record. The other cases use 123 and
    // fail because of what their change does to its files.
    const int n = std::string(c.name) == "free number" ? 124 : 123;
    // The change has to follow RegisterRecord: two of the cases delete files that it has just
    // written, which would be undone if the order were reversed.
    c.change(*this);
    if (c.lockAnswer != MsgAnswer::kOk) d().Boxes().Answer(c.lockAnswer);

    ASSERT_TRUE(d().Start({u"19", u"sk", IntText(n)}));
    EXPECT_EQ(d().State(), RunState::kClosed);
    std::vector<std::u16string> messages = Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), kCannotCorrectMessage);
    // Another message can come before this one, such as the question about the lock, so the test
    // looks at the last box and counts this text. A count of 2 would mean that the failed opening
    // was reported twice.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), kCannotCorrectMessage), 1);
    EXPECT_EQ(LogSites(), (Sites{u"104", u"106", u"117"}));  // no save offered
    EXPECT_EQ(d().FileExists(LockFile(n)), c.otherLockStays);
    EXPECT_TRUE(d().Launches().empty());
  }
}

TEST_F(ActivationTest, LockHeldElsewhereTakenOverOnYes) {
  WriteCleanTree();
  UseLockLevel3();
  RegisterRecord(123, kSyosi, kKobetu);
  // The file holds the number of the terminal that has the lock, here 3. After the answer yes it
  // has to hold 7, the terminal number of the clean tree, and the program has to regard the lock
  // as its own.
  Write(LockFile(123), {u"3"});
  d().Boxes().Answer(MsgAnswer::kYes);
  ASSERT_TRUE(d().Start({u"19", u"sk", u"123"}));
  EXPECT_TRUE(d().Running());
  EXPECT_EQ(record().recordLockHeld, 1);
  EXPECT_EQ(d().FileLines(LockFile(123)), std::vector<std::u16string>{u"7"});
}

// ---- The work modes at activation ----

TEST_F(ActivationTest, OrderReceiptMode) {
  WriteCleanTree();
  // One line in the hand-over file gives the count "1" in Lhatdatacount.
  Write(std::u16string(kHatHandoverFile), {u"line"});
  configure = [this](Program& p) { RecordSteps(p); };
  ASSERT_TRUE(d().Start({u"19", u"ha"}));
  TMainForm& f = d().Form();
  EXPECT_TRUE(Called("fillFormFromHatLine"));
  // The recorded fill step returns 0, and this result brings the message about incomplete data
  // while the form stays open. A result of -1 leads back to the order book instead, as the next
  // test shows.
  EXPECT_EQ(Messages(), std::vector<std::u16string>{std::u16string(kHatIncompleteMessage)});
  EXPECT_TRUE(f.Phat->Visible());
  EXPECT_FALSE(f.Ptouroku->Visible());
  EXPECT_FALSE(f.BBclose->Enabled());
  EXPECT_TRUE(f.Bhatsave->Enabled());
  EXPECT_EQ(f.Lhatdatacount->Caption(), u"1");
  EXPECT_TRUE(f.Eznum->Focused());
}

TEST_F(ActivationTest, OrderListUnusableReturnsToTheOrderBook) {
  const struct {
    const char* name;
    // Only zero or not zero matters below: at most one failure is set up, and it hits the first
    // launch. The second launch, that of the updater, therefore succeeds.
    int fails;  // overlay launches that fail
    std::vector<Launch> launches;
  } cases[] = {
      {"order book started", 0, {Launch{u"kv41order.exe", {u"37", u"zt"}}}},
      {"order book missing", 1,
       {Launch{u"kv41order.exe", {u"37", u"zt"}},
        Launch{u"D:\\KV41\\Bin\\kv41autoupdate.exe", {u"6", u"1/19"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    WriteCleanTree();
    // The hand-over file exists, so the start-up passes and reaches 106. The stop comes only at
    // the activation, from the -1 of the fill step, and is logged as 114 and 115 instead of the
    // 101 of a missing file.
    Write(std::u16string(kHatHandoverFile), {u"line"});
    configure = [this](Program& p) { RecordSteps(p); };
    results["fillFormFromHatLine"] = -1;
    if (c.fails > 0) d().Launcher().FailNextOverlay();
    ASSERT_TRUE(d().Start({u"19", u"ha"}));
    EXPECT_EQ(Messages(), std::vector<std::u16string>{std::u16string(kNoHatLineMessage)});
    EXPECT_EQ(LogSites(), (Sites{u"106", u"114", u"115"}));
    EXPECT_EQ(Overlays(), c.launches);
    // The last step of the run is the call with mode 0, also when the order book could not be
    // started. recordModified has to be 0, so that no question about saving holds up the return.
    EXPECT_EQ(calls.back(), "updateKidouMenuList0");
    EXPECT_EQ(record().recordModified, 0);
  }
}

TEST_F(ActivationTest, WebSearchAndLoanListModes) {
  {
    WriteCleanTree();
    Write(std::u16string(kWebKensakuHandoverFile), {u"data"});
    configure = [this](Program& p) { RecordSteps(p); };
    ASSERT_TRUE(d().Start({u"19", u"we"}));
    TMainForm& f = d().Form();
    EXPECT_TRUE(Called("resetFormAndApplyHandover"));
    EXPECT_EQ(f.Lkensaku->Caption(), kWebKensakuOriginText);
    EXPECT_TRUE(f.Pwebkensaku->Visible());
    EXPECT_FALSE(f.Ptouroku->Visible());
    EXPECT_FALSE(f.Bwebtouroku->Visible());
    EXPECT_FALSE(f.BBclose->Enabled());
    EXPECT_TRUE(f.Eznum->Focused());
  }
  // Reset destroys the driver and with it the form. Each half has a block of its own so that the
  // reference f of the first run is out of reach before that happens.
  Reset();
  {
    WriteCleanTree();
    Write(std::u16string(kKasiHandoverFile), {u"123"});
    configure = [this](Program& p) { RecordSteps(p); };
    ASSERT_TRUE(d().Start({u"19", u"ti"}));
    TMainForm& f = d().Form();
    EXPECT_TRUE(Called("loadNextKasiItem"));
    EXPECT_TRUE(f.Pkasiitiran->Visible());
    EXPECT_FALSE(f.Ptouroku->Visible());
    EXPECT_FALSE(f.BBclose->Enabled());
    EXPECT_TRUE(f.Ejan->Enabled());
    EXPECT_TRUE(f.Bjanenter->Enabled());
    // The accession field stays disabled throughout the loan list.
    EXPECT_FALSE(f.Eznum->Enabled());
    EXPECT_FALSE(f.Eznum->Focused());
    EXPECT_FALSE(f.Bzup->Enabled());
    EXPECT_FALSE(f.Bznumenter->Enabled());
  }
}

// The real-time web mode puts its web panel in the register panel's place,
// but a work mode shows its own panel only, also after the FTP fall-back.
TEST_F(ActivationTest, RealTimeWebModePanels) {
  const struct {
    std::vector<std::u16string> args;
    // With 1 the activation calls the FTP test step, with 0 it does not. ftpResult matters only in
    // the first case, where -1 stands for an unreachable server.
    int ftp;  // ftpModeFlag
    int ftpResult;
    bool pweb, ptouroku;
  } cases[] = {
      {{u"19"}, 0, 0, true, false},
      {{u"19"}, 1, 0, true, false},
      {{u"19", u"we"}, 0, 0, false, false},
      {{u"19", u"we"}, 1, -1, false, false},
      {{u"19", u"sk", u"0"}, 1, -1, true, false},  // no record opened: no work mode
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.args.back()) + " ftp " + std::to_string(c.ftp));
    Reset();
    WriteCleanTree();
    Write(std::u16string(kWebKensakuHandoverFile), {u"data"});
    // The replaced steps hold c by reference, so they may run only within this pass of the loop;
    // the next Reset drops them. RecordSteps comes first because it sets every step and would
    // overwrite the two set here.
    configure = [this, &c](Program& p) {
      RecordSteps(p);
      p.steps.applyWebsyozouMode = [&c](Program& q) {
        q.websyozou.websyozouMode = 1;
        q.websyozou.ftpModeFlag = c.ftp;
        q.websyozou.pendingListLoaded = 1;
        q.form().Pweb->Show();
        return 0;
      };
      // The fall-back to the manual batch shows the register panel again.
      p.steps.testWebsyozouFtp = [this, &c](Program& q) {
        calls.push_back("testWebsyozouFtp");
        if (c.ftpResult < 0) {
          q.websyozou.websyozouMode = 3;
          q.form().Pweb->Hide();
          q.form().Ptouroku->Show();
        }
        return c.ftpResult;
      };
    };
    ASSERT_TRUE(d().Start(c.args));
    ASSERT_TRUE(d().Running());
    TMainForm& f = d().Form();
    EXPECT_EQ(Called("testWebsyozouFtp"), c.ftp == 1);
    if (c.ftpResult < 0) {
      EXPECT_EQ(f.Lwebmode->Caption(), kFtpUnreachableText);
      // Only the rows with -1 get here. The fall-back has just shown the register panel, so with
      // "we" the activation has to hide it again, while "sk 0" opened no record and keeps it. The
      // web panel is gone in both.
      EXPECT_EQ(f.Ptouroku->Visible(), c.args.size() != 2);
      EXPECT_FALSE(f.Pweb->Visible());
    } else {
      EXPECT_EQ(f.Pweb->Visible(), c.pweb);
      EXPECT_EQ(f.Ptouroku->Visible(), c.ptouroku);
    }
    if (c.args.size() == 2) {
      EXPECT_TRUE(f.Pwebkensaku->Visible());
    }

    // Tested at the first activation only.
    calls.clear();
    ASSERT_TRUE(d().DeactivateWindow());
    ASSERT_TRUE(d().ActivateWindow());
    EXPECT_FALSE(Called("testWebsyozouFtp"));
  }
}

TEST_F(ActivationTest, SharedDriveTransferFolderIsMade) {
  WriteCleanTree();
  configure = [](Program& p) {
    p.steps.loadWebShareSettings = [](Program& q) {
      // The label holds the bare drive letter. The activation makes the path from it, so "D"
      // becomes D:\KV41DATA; the clean tree has no such folder beforehand.
      q.form().LdataDRV->SetCaption(u"D");
      return 0;
    };
  };
  ASSERT_TRUE(d().Start({u"19"}));
  EXPECT_TRUE(d().Files().FolderExists(u"D:\\KV41DATA"));
}

TEST_F(ActivationTest, LockLevelLabel) {
  const struct {
    std::u16string level;
    std::u16string caption;
  } cases[] = {{u"0", u""}, {u"1", u"排他無効"}, {u"2", u"自動排他"}, {u"3", u"排他有効"},
               {u"7", u""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.level));
    Reset();
    WriteCleanTree();
    // The level is put in as the second field of the line that begins with 3. Levels 0 and 7 have
    // no text, which the table marks with an empty caption: the label has to be hidden then and
    // its text is not compared.
    Setting(u"ksysenv41.txt", {u"3," + c.level, u"4,0,10,1,1,1,1,1,1"});
    ASSERT_TRUE(d().Start({u"19"}));
    EXPECT_EQ(d().Form().Lhaita->Visible(), !c.caption.empty());
    if (!c.caption.empty()) {
      EXPECT_EQ(d().Form().Lhaita->Caption(), c.caption);
    }
  }
}

TEST_F(ActivationTest, IsbnGoesToTheLookupField) {
  WriteCleanTree();
  UseLockLevel3();
  // The $i field is what this record has beyond kSyosi. It has to reach Ejan with its hyphens as
  // stored.
  RegisterRecord(123, u",$v123,$T1夏の庭,$i978-4-19-861066-0,$$", kKobetu);
  ASSERT_TRUE(d().Start({u"19", u"sk", u"123"}));
  EXPECT_EQ(d().Form().Ejan->Text(), u"978-4-19-861066-0");
}

// ---- The log's switches and levels over a whole run ----

TEST_F(StartupTest, LogSettingsDecideWhichLinesAppear) {
  const struct {
    // The fields of a line are the program number, a text, eight switches and the level. Raising
    // the level from 1 to 3 adds lines: 107 alone, then also 104, then also 117 and 120. Level 0
    // and the line "0,9" silence the log, and a line for program 18 is passed over, which gives
    // the same result as no file.
    std::optional<std::u16string> logenv;
    Sites sites;
  } cases[] = {
      {std::nullopt, {u"107"}},           // no file: level 1, lines of level 6 and above
      {u"19,x,11111111,1", {u"107"}},
      {u"19,x,11111111,2", {u"104", u"107"}},
      {u"19,x,11111111,3", {u"104", u"107", u"117", u"120"}},
      {u"19,x,11111111,0", {}},
      {u"0,9", {}},
      {u"18,x,11111111,3", {u"107"}},     // another program's line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logenv ? ToUtf8(*c.logenv) : "no file");
    Reset();
    WriteCleanTree();
    Remove(u"E:\\KURAVELGYO\\KVI\\school41.txt");
    if (c.logenv) {
      Setting(u"logenv41.txt", {*c.logenv});
    } else {
      Remove(u"E:\\KURAVELGYO\\KVI\\logenv41.txt");
    }
    // This start can produce four lines: 104 for the number and caller code, 107 for the missing
    // school settings, then 117 and 120 from the close. Each row of the table picks its subset of
    // these.
    ASSERT_TRUE(d().Start({u"19", u"xx", u"5"}));
    EXPECT_EQ(LogSites(), c.sites);
  }
}

TEST_F(StartupTest, LogLinesCarryTheirFields) {
  WriteCleanTree();
  Remove(u"E:\\KURAVELGYO\\KVI\\school41.txt");
  d().SetComputerName(u"PC-07");
  ASSERT_TRUE(d().Start({u"19", u"xx", u"5"}));
  const auto lines = LogLines();
  // An assertion, since the lines are indexed right below. Each line has eight fields: time,
  // program number, site, a code, text, detail, computer and user.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (std::vector<std::u16string>{u"09:00:00", u"19", u"104", u"236",
                                                   u"他メニューからの起動", u"5/xx", u"PC-07",
                                                   u"librarian"}));
  EXPECT_EQ(lines[1][3], u"605");
  EXPECT_EQ(lines[1][4], u"学校設定データ不在エラー");
  EXPECT_EQ(lines[2][3], u"003");
  // A line without a detail carries a full-width dash in that field and not an empty text. An
  // empty field comes only from a switch, as the second half of the test shows.
  EXPECT_EQ(lines[2][5], u"－");
  EXPECT_EQ(lines[3][3], u"004");

  // The switches leave fields empty.
  Reset();
  WriteCleanTree();
  // Only the third and fourth switches are on, so the site and the code are kept and the other six
  // fields are blank. The commas stay, so the line still splits into eight fields and LogDetail,
  // which requires eight, still recognises it.
  Setting(u"logenv41.txt", {u"19,x,00110000,9"});
  ASSERT_TRUE(d().Start({u"19"}));
  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_EQ(LogLines()[0],
            (std::vector<std::u16string>{u"", u"", u"106", u"002", u"", u"", u"", u""}));
}

// A line break in an argument cannot start a log line of its own.
TEST_F(StartupTest, CallerCodeWithLineBreakStaysOnItsLine) {
  WriteCleanTree();
  ASSERT_TRUE(d().Start({u"19", u"x\r\n12:00:00", u"5"}));
  // Number 5 is not registered, so the run ends with 117 after the failed opening. The carriage
  // return and the line feed each become one blank, which gives the two blanks in the detail.
  EXPECT_EQ(LogSites(), (Sites{u"104", u"106", u"117"}));
  EXPECT_EQ(LogDetail(u"104"), u"5/x  12:00:00");
}

// ---- The entry ----

TEST(EntryTest, SecondCopyShowsTheMessageAndExitsWithMinusOne) {
  ScriptedMessageBoxes boxes;
  FixedInstanceGuard guard;
  guard.SetResult(InstanceGuard::Result::kAlreadyRunning);
  ManualClock clock;
  RecordingLauncher launcher;
  // Files, system and settings are left unset: the guard is asked before anything needs them. The
  // flag created proves that the run did not get as far as making the program.
  Services services;
  services.messages = &boxes;
  services.instance = &guard;
  services.clock = &clock;
  services.launcher = &launcher;
  bool created = false;
  EntryHooks hooks;
  hooks.beforeCreate = [&](Program&) { created = true; };

  EXPECT_EQ(RunProgramCore(services, {u"19"}, hooks), kExitAlreadyRunning);
  EXPECT_EQ(guard.names(), std::vector<std::string>{"kv41bibentry"});
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].kind, MsgKind::kError);
  EXPECT_EQ(boxes.shown()[0].text, kAlreadyRunningMessage);
  EXPECT_EQ(boxes.shown()[0].caption, kAlreadyRunningCaption);
  EXPECT_FALSE(created);
}

TEST(EntryTest, SecondProcessEndsWithStatus255) {
  kvtest::TempDir dir("kv-guard");
  {
    // The first guard lives as long as the inner block and has to hold the lock before the child
    // starts. Leaving the block releases it, so the second child gets through and ends with 0.
    FlockInstanceGuard first(dir.path());
    ASSERT_EQ(first.Acquire(kInstanceName), InstanceGuard::Result::kFirst);
    EXPECT_EQ(kvtest::WaitChild(kvtest::StartChild("entry-second-copy", {dir.path()})), 255);
  }
  // Once the first copy has ended, a new one starts (and ends at its
  // program-number check).
  EXPECT_EQ(kvtest::WaitChild(kvtest::StartChild("entry-second-copy", {dir.path()})), 0);
}

TEST(EntryTest, ExitCodes) {
  const struct {
    // kNoGuard means that no guard could be had. The run has to go on as if it were the first
    // copy, so its row expects the same as the first one.
    InstanceGuard::Result guard;
    std::vector<std::u16string> args;
    int exitCode;
    bool loopRan;
  } cases[] = {
      {InstanceGuard::Result::kFirst, {u"18"}, 0, false},      // ends in the start-up
      {InstanceGuard::Result::kNoGuard, {u"18"}, 0, false},    // runs unguarded
      {InstanceGuard::Result::kFirst, {u"19"}, 0, true},       // no drive list: school missing
  };
  for (const auto& c : cases) {
    kvtest::TempDir dir("kv-entry");
    // Only C: exists, and it is empty. The row with 19 therefore gets past the number check and
    // stops at the missing school settings.
    std::filesystem::create_directories(dir / "dosdevices/c:");
    PosixFiles files(DriveMap(dir / "dosdevices"));
    ScriptedMessageBoxes boxes;
    FixedInstanceGuard guard;
    guard.SetResult(c.guard);
    ManualClock clock;
    RecordingLauncher launcher;
    FixedSystemInfo system(u"PC", u"user", dir / "dosdevices/c:");
    Services services;
    services.messages = &boxes;
    services.instance = &guard;
    services.clock = &clock;
    services.launcher = &launcher;
    services.files = &files;
    services.system = &system;
    bool loopRan = false;
    EntryHooks hooks;
    // This hook takes the place of the window's message loop and runs only if the start-up has not
    // already ended the run. With 18 it is not reached; with 19 the single activation is enough to
    // close the form, and the exit code is still 0.
    hooks.messageLoop = [&](Program& p) {
      loopRan = true;
      p.application().UserActivateWindow();  // closes: the return launch ends the run
    };
    EXPECT_EQ(RunProgramCore(services, c.args, hooks), c.exitCode);
    EXPECT_EQ(loopRan, c.loopRan);
  }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Faults of the program's own settings file are shown once, when the
// window is up, in one warning box; the program goes on (also a start-up
// that stops early shows them before its close).
TEST_F(StartupTest, SettingsFileProblemsAreShownOnceWhenTheWindowIsUp) {
  for (bool stops : {false, true}) {
    SCOPED_TRACE(stops ? "early stop" : "clean start");
    Reset();
    WriteCleanTree();
    if (stops) Remove(u"E:\\KURAVELGYO\\KVI\\school41.txt");
    std::string error;
    // The parser returns false and leaves its findings in the driver's settings, which the program
    // then uses. The value "ten" is not a number, so the default 10 stays; the second name is
    // misspelt on purpose to get the report of an unknown item.
    ASSERT_FALSE(ParseProgramSettings("http_connect_timeout = ten\nftp_secruity = off\n",
                                      "/home/librarian/.config/kv41bibentry/settings.conf",
                                      d().Settings(), error));
    // This runs right before FormCreate and shows that the faults found by the parser have not yet
    // produced a box at that point.
    configure = [this](Program&) { EXPECT_TRUE(d().BoxesShown().empty()); };
    ASSERT_TRUE(d().Start({u"19"}));
    ASSERT_FALSE(d().BoxesShown().empty());
    const auto& box = d().BoxesShown().front();
    EXPECT_EQ(box.kind, MsgKind::kWarning);
    EXPECT_EQ(box.caption, u"設定ファイルの確認");
    EXPECT_EQ(box.text,
              u"このプログラムの設定ファイルに誤りがあります。誤りのある項目は下の値で動作を続けます。"
              u"\n\nファイル：/home/librarian/.config/kv41bibentry/settings.conf"
              u"\n1行目 http_connect_timeout：値「ten」は使えません（1～300 の秒数）。"
              u"初期値「10」を使います。"
              u"\n2行目 ftp_secruity：この名前の項目はありません。この行は使いません。");
    // One box holds both faults. The count is the same for the early stop, since missing school
    // settings are logged and lead to a launch but show no message of their own.
    EXPECT_EQ(d().BoxesShown().size(), 1u);
    if (stops) {
      EXPECT_EQ(d().State(), RunState::kOverlay);
      // The stopped run has already handed over to the school settings program, so there is no
      // window left to activate again.
      continue;
    }
    EXPECT_TRUE(d().Running());
    // Later activations show nothing more.
    ASSERT_TRUE(d().DeactivateWindow());
    ASSERT_TRUE(d().ActivateWindow());
    EXPECT_EQ(d().BoxesShown().size(), 1u);
  }
}

}  // namespace
}  // namespace kv
