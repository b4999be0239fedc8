// The register, cancel and close commands and the lookup field: a program
// over a real drive tree (data drive "D:", lock folder, settings and log on
// "C:", lock level 3, terminal 7) with the opening of a number and these
// commands wired, and the real save behind the register commands. Then the
// whole program through the headless driver on copies of the demo tree:
// one terminal, two terminals sharing a drive, a thousand books in a row.
#include "registration/commit_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/block_file.h"
#include "formats/ebase_counters.h"
#include "formats/haita_lock.h"
#include "formats/operation_log.h"
#include "formats/record_slot.h"
#include "formats/store_fixture.h"
#include "formats/touroku_status.h"
#include "platform/cp932.h"
#include "platform/text.h"
#include "program/program.h"
#include "program/registration_state.h"
#include "registration/touroku_opening.h"
#include "startup/startup.h"
#include "store/save_transaction.h"
#include "support/temp_dir.h"
#include "testing/headless_driver.h"
#include "testing/test_services.h"

namespace kv {
namespace {

constexpr char16_t kLogFile[] = u"C:\\KURAVELGYO\\KVLGS41\\20260401.log";

class CommitCommandsTest : public kvtest::StoreFixture {
 protected:
  CommitCommandsTest() : system(u"KVTERM01", u"librarian", "/") {
    services.system = &system;
    services.launcher = &launcher;
    // Every level logged, so the level-0 lines of the hand-over show too.
    tree.Files().MakeFolders(u"C:\\KURAVELGYO\\KVLGS41");
    tree.Files().MakeFolders(u"C:\\KURAVELGYO\\KVI");
    tree.WriteHost(u"C:\\KURAVELGYO\\KVI\\logenv41.txt", "19,x,11111111,9\r\n");
    program = std::make_unique<Program>(services);
    StoreContext& s = program->store;
    s.dataDrive = u"D:";
    s.gyoumuDrive = u"C:";
    s.lockLevel = 3;
    s.lockRetryCount = 5;
    s.terminalNumber = 7;
    program->drives.systemDrive = u"D:";
    program->system.webDataRange = 3;
    LoadLogSettings(program->services(), program->log, u"C:", 19);
    WireTourokuOpening(*program);
    WireCommitCommands(*program, steps());
    f().Ptouroku->Show();
    f().Show();
    program->application().UserActivateWindow();
    f().Eznum->SetFocus();
  }

  // The lookup the tests put in: notes each call.
  CommitCommandSteps steps() {
    CommitCommandSteps s;
    s.searchWebSyosi = [this](Program& p, int source, int range) {
      lookups.push_back({source, range});
      if (lookupTitle) p.form().EbookN->SetText(*lookupTitle);
      if (lookupOverflows) p.syosi.recordOverflowFlag = 1;
    };
    return s;
  }

  TMainForm& f() { return program->form(); }
  AppState& app() { return program->app; }
  OpenRecord& record() { return program->record; }
  RegistrationState& reg() { return program->registration; }
  Application& application() { return program->application(); }

  // Scans N into the accession field and presses Enter.
  void Open(int n) {
    f().Eznum->SetText(IntText(n));
    ASSERT_TRUE(f().Eznum->SetFocus());
    f().Eznum->UserKey(u'\r');
    ASSERT_EQ(record().tourokuNumber, n);
  }
  // Opens N, skips the lookup and types a title.
  void OpenAndType(int n, std::u16string_view title) {
    Open(n);
    ASSERT_TRUE(f().Bopaccan->UserClick());
    f().EbookN->SetText(std::u16string(title));
  }

  // After a register command whose save stopped before its first write with
  // RESULT: the typed record, its lock and the window as they were, nothing
  // stored, and no "814" line since LOG_LINES.
  void ExpectKeptForAnotherTry(int result, size_t logLines) {
    EXPECT_EQ(program->log.lastResult, result);
    EXPECT_FALSE(f().Closed());
    EXPECT_EQ(LockFileContent(5), "7\r\n");
    EXPECT_EQ(record().recordLockHeld, 1);
    EXPECT_EQ(f().EbookN->Text(), u"夏の庭");
    EXPECT_EQ(record().recordModified, 1);
    EXPECT_TRUE(f().N3->Enabled());
    EXPECT_TRUE(f().Psyosi->Enabled());
    EXPECT_FALSE(f().Eznum->Enabled());
    EXPECT_EQ(application().Cursor(), CursorShape::kNormal);
    EXPECT_EQ(StoredStatus(5), 0);
    for (size_t i = logLines; i < LogLines().size(); ++i) EXPECT_NE(LogLines()[i][3], u"814");
  }
  // The same COMMAND again saves item 5 and lets its lock go; then the
  // number is made free for the next command. False once the window closed.
  bool SavedByAnotherTry(const char* command) {
    EXPECT_TRUE(f().FindControl(command)->UserClick());
    EXPECT_EQ(program->log.lastResult, kSaveDone);
    EXPECT_EQ(StoredStatus(5), 1);
    EXPECT_FALSE(LockFileExists(5));
    if (f().Closed()) return false;
    boxes.Clear();
    tree.WriteHost(StatusBlockFilePath(u"D:", 0), BuildBlankStatusBlock(0));
    return true;
  }

  std::vector<std::u16string> Messages() const {
    std::vector<std::u16string> texts;
    for (const auto& shown : boxes.shown()) texts.push_back(shown.text);
    return texts;
  }

  // Each log line split at its commas.
  std::vector<std::vector<std::u16string>> LogLines() const {
    std::vector<std::vector<std::u16string>> lines;
    if (!tree.HostExists(kLogFile)) return lines;
    const std::u16string text = DecodeCp932(tree.ReadHost(kLogFile));
    size_t start = 0;
    for (size_t end; (end = text.find(u"\r\n", start)) != std::u16string::npos; start = end + 2) {
      std::vector<std::u16string> fields;
      const std::u16string line = text.substr(start, end - start);
      size_t from = 0;
      for (size_t comma; (comma = line.find(u',', from)) != std::u16string::npos;
           from = comma + 1) {
        fields.push_back(line.substr(from, comma - from));
      }
      fields.push_back(line.substr(from));
      lines.push_back(std::move(fields));
    }
    return lines;
  }
  std::vector<std::u16string> LogSites() const {
    std::vector<std::u16string> sites;
    for (const auto& fields : LogLines()) sites.push_back(fields.size() > 2 ? fields[2] : u"");
    return sites;
  }
  std::u16string LastLogSite() const {
    const auto sites = LogSites();
    return sites.empty() ? u"" : sites.back();
  }

  bool LockFileExists(int n) const {
    return tree.HostExists(HaitaLockPath(program->store, TourokuNumberLockName(n)));
  }
  std::string LockFileContent(int n) const {
    return tree.ReadHost(HaitaLockPath(program->store, TourokuNumberLockName(n)));
  }

  // The stored bibliographic text of N, or "" when none.
  std::u16string StoredSyosi(int n) {
    std::u16string text;
    return ReadBsyosiRecord(program->store, n, text) == 1 ? text : u"";
  }
  int StoredStatus(int n) {
    TourokuStatusEffects effects;
    return ReadTourokuStatus(program->store, program->storeState, n, effects);
  }

  void ExpectWaitingForNumber() {
    for (Control* c : {static_cast<Control*>(f().Eznum), static_cast<Control*>(f().Bznumenter),
                       static_cast<Control*>(f().Bzup), static_cast<Control*>(f().Bzdown)}) {
      EXPECT_TRUE(c->Enabled()) << c->Name();
    }
    for (Control* c : std::initializer_list<Control*>{
             f().Psyosi, f().PbaseData, f().Ejan, f().Bjanenter, f().Bopaccan, f().N3, f().N4,
             f().N10, f().N30, f().N5, f().Btouroku, f().Bcancel, f().Bwebtouroku}) {
      EXPECT_FALSE(c->Enabled()) << c->Name();
    }
    EXPECT_EQ(application().Focused(), f().Eznum);
    EXPECT_EQ(application().Cursor(), CursorShape::kNormal);
    EXPECT_EQ(reg().cancelPending, 0);
  }

  // The commit commands that follow the mode.
  std::vector<Control*> ByModeCommands() {
    return {f().N3, f().N4, f().N10, f().N30, f().N5, f().WEB2, f().N9, f().N2, f().Btouroku};
  }

  FixedSystemInfo system;
  RecordingLauncher launcher;
  std::unique_ptr<Program> program;
  struct LookupCall {
    int source, range;
  };
  std::vector<LookupCall> lookups;
  std::optional<std::u16string> lookupTitle;
  bool lookupOverflows = false;
};

// ---- Register ----

TEST_F(CommitCommandsTest, RegisterSavesReleasesTheLockAndWaitsForTheNextNumber) {
  struct Case {
    const char* command;
    std::u16string_view site;
  };
  for (const Case& c : {Case{"N3", u"138"}, Case{"Btouroku", u"147"}}) {
    SCOPED_TRACE(c.command);
    const int n = c.command[0] == 'N' ? 5 : 6;
    OpenAndType(n, u"夏の庭");
    EXPECT_EQ(LockFileContent(n), "7\r\n");
    EXPECT_TRUE(f().N3->Enabled());
    EXPECT_TRUE(f().Btouroku->Enabled());
    f().PCbase->SetActivePage(f().TSbasesyosi);

    ASSERT_TRUE(f().FindControl(c.command)->UserClick());

    EXPECT_EQ(program->log.lastResult, kSaveDone);
    EXPECT_NE(StoredSyosi(n).find(u"夏の庭"), std::u16string::npos);
    EXPECT_EQ(StoredStatus(n), 1);
    EXPECT_FALSE(LockFileExists(n));
    EXPECT_EQ(record().recordLockHeld, kHaitaReleased);
    // The whole form is reset and shows its first pages.
    EXPECT_EQ(f().EbookN->Text(), u"");
    EXPECT_EQ(f().Eznum->Text(), u"");
    EXPECT_EQ(f().PCbase->ActivePage(), f().TSbasekihon);
    EXPECT_EQ(record().recordModified, 0);
    ExpectWaitingForNumber();
    EXPECT_TRUE(Messages().empty());
    for (const auto& site : LogSites()) EXPECT_NE(site, c.site);
  }
}

// "登録して画面を残す": the bibliographic part stays, so the next free
// number scanned registers a second copy of the same title.
TEST_F(CommitCommandsTest, RegisterAndKeepLeavesTheTitleForTheNextCopy) {
  OpenAndType(5, u"夏の庭");
  f().Eukey->SetText(u"2026/4/1");
  ASSERT_TRUE(f().N4->UserClick());

  EXPECT_EQ(program->log.lastResult, kSaveDone);
  EXPECT_NE(StoredSyosi(5).find(u"夏の庭"), std::u16string::npos);
  EXPECT_FALSE(LockFileExists(5));
  EXPECT_EQ(f().EbookN->Text(), u"夏の庭");
  EXPECT_EQ(f().Eukey->Text(), u"");  // the holdings part is emptied
  EXPECT_EQ(f().Eznum->Text(), u"");
  EXPECT_EQ(f().Ejan->Text(), u"");
  EXPECT_EQ(f().PCkobetu->ActivePage(), f().TSkobetukihon);
  ExpectWaitingForNumber();

  Open(6);
  EXPECT_EQ(f().EbookN->Text(), u"夏の庭");
  ASSERT_TRUE(f().Bopaccan->UserClick());
  ASSERT_TRUE(f().N3->UserClick());
  EXPECT_NE(StoredSyosi(6).find(u"夏の庭"), std::u16string::npos);
  EXPECT_NE(StoredSyosi(6).find(u"$v000006"), std::u16string::npos);
  EXPECT_EQ(StoredStatus(6), 1);
}

TEST_F(CommitCommandsTest, RegisterAndCloseClosesTheWindowWithNothingLeftToSave) {
  std::vector<int> modifiedAtClose;
  f().OnCloseQuery = [&](bool& canClose) {
    modifiedAtClose.push_back(record().recordModified);
    canClose = true;
  };
  OpenAndType(5, u"夏の庭");
  ASSERT_TRUE(f().N10->UserClick());

  EXPECT_TRUE(f().Closed());
  EXPECT_EQ(modifiedAtClose, std::vector<int>{0});
  EXPECT_EQ(StoredStatus(5), 1);
  EXPECT_FALSE(LockFileExists(5));
  EXPECT_EQ(application().Cursor(), CursorShape::kNormal);
}

// A close refused by the close query must not leave the saved record open
// for editing without its lock.
TEST_F(CommitCommandsTest, RegisterAndCloseRefusedWaitsForTheNextNumber) {
  f().OnCloseQuery = [](bool& canClose) { canClose = false; };
  OpenAndType(5, u"夏の庭");
  ASSERT_TRUE(f().N10->UserClick());
  EXPECT_FALSE(f().Closed());
  EXPECT_EQ(f().EbookN->Text(), u"");
  ExpectWaitingForNumber();
}

// Nothing to save (not even an accession number in the record): the lock is
// still released, the failure logged at the command's site and the screen
// reset; the register-and-close command still closes.
TEST_F(CommitCommandsTest, NothingSavedIsLoggedAndTheScreenReset) {
  struct Case {
    const char* command;
    std::u16string_view site;
  };
  for (const Case& c : {Case{"N3", u"138"}, Case{"N4", u"140"}, Case{"Btouroku", u"147"},
                        Case{"N10", u"136"}}) {
    SCOPED_TRACE(c.command);
    Open(5);
    ASSERT_TRUE(f().Bopaccan->UserClick());
    f().Eznum->SetText(u"");  // the record text is then ",$v,$$"

    ASSERT_TRUE(f().FindControl(c.command)->UserClick());

    EXPECT_EQ(program->log.lastResult, kSaveNothing);
    EXPECT_FALSE(LockFileExists(5));
    EXPECT_EQ(StoredStatus(5), 0);
    const auto lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()[2], c.site);
    EXPECT_EQ(lines.back()[3], u"814");
    EXPECT_EQ(lines.back()[4], u"基本書誌不在");
    EXPECT_EQ(lines.back()[5], u"5");
    EXPECT_EQ(application().Cursor(), CursorShape::kNormal);
    if (std::string(c.command) == "N10") {
      EXPECT_TRUE(f().Closed());
    } else {
      ExpectWaitingForNumber();
    }
  }
}

// The missing-input question answered No: the record stays open as it was,
// under its lock, with its commands.
TEST_F(CommitCommandsTest, DeclinedConfirmationChangesNothing) {
  for (const char* command : {"N3", "N4", "N10", "Btouroku"}) {
    SCOPED_TRACE(command);
    OpenAndType(5, u"夏の庭");
    f().CBkobetuminyuu->SetItemIndex(1);
    const size_t logLines = LogLines().size();
    boxes.Answer(MsgAnswer::kNo);

    ASSERT_TRUE(f().FindControl(command)->UserClick());

    EXPECT_EQ(Messages().back(), kMissingKobetuQuestion);
    ExpectKeptForAnotherTry(kSaveDeclined, logLines);
    EXPECT_TRUE(f().Bcancel->Enabled());
    EXPECT_EQ(LogLines().size(), logLines + 1);  // only the save's own "001"
    EXPECT_EQ(LastLogSite(), u"001");

    f().CBkobetuminyuu->SetItemIndex(0);
    boxes.Answer(MsgAnswer::kYes);
    ASSERT_TRUE(f().Bcancel->UserClick());
    boxes.Clear();
  }
}

// The bibliographic block's lock held elsewhere: the typed record stays
// with its lock for another try, and the window stays open.
TEST_F(CommitCommandsTest, FailedBibliographicSlotKeepsTheRecordAndItsLock) {
  const std::u16string blockLock = BlockLockName(SlotKind::kBsyosi, BlockOfAccession(5));
  for (const char* command : {"N3", "N4", "Btouroku", "N10"}) {
    SCOPED_TRACE(command);
    OpenAndType(5, u"夏の庭");
    PlaceLock(blockLock, "9\r\n");
    const size_t logLines = LogLines().size();

    ASSERT_TRUE(f().FindControl(command)->UserClick());

    EXPECT_EQ(Messages().back(), kSyosiNotWrittenMessage);
    ExpectKeptForAnotherTry(kSaveSlotFailed, logLines);

    // Once the other terminal lets go, the same command saves.
    tree.Files().Delete(LockPath(blockLock));
    if (!SavedByAnotherTry(command)) break;
  }
  EXPECT_TRUE(f().Closed());
}

// A new duplicate-copy group taken by another terminal stops the save with
// nothing written: every register command keeps the record and its lock,
// and the next save goes through.
TEST_F(CommitCommandsTest, TakenDuplicateCopyGroupKeepsTheRecordAndItsLock) {
  bool taken = true;
  program->saveSteps.claimHukuGroup = [&](Program&) {
    return std::exchange(taken, false) ? kHukuGroupTaken : 0;
  };
  for (const char* command : {"N3", "N4", "Btouroku", "N10"}) {
    SCOPED_TRACE(command);
    taken = true;
    OpenAndType(5, u"夏の庭");
    const size_t logLines = LogLines().size();

    ASSERT_TRUE(f().FindControl(command)->UserClick());

    ExpectKeptForAnotherTry(kSaveGroupTaken, logLines);
    if (!SavedByAnotherTry(command)) break;
  }
  EXPECT_TRUE(f().Closed());
}

// ---- Cancel ----

TEST_F(CommitCommandsTest, CancelWithoutChangesAsksNothing) {
  for (const char* command : {"N5", "Bcancel"}) {
    SCOPED_TRACE(command);
    Open(5);
    f().BsaiOK->SetTag(3);
    EXPECT_EQ(record().recordModified, 0);
    ASSERT_TRUE(f().FindControl(command)->UserClick());

    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(LockFileExists(5));
    EXPECT_EQ(record().recordLockHeld, kHaitaReleased);
    EXPECT_EQ(f().BsaiOK->Tag(), -1);
    EXPECT_EQ(StoredStatus(5), 0);
    ExpectWaitingForNumber();
  }
}

TEST_F(CommitCommandsTest, CancelWithChangesAsksAndGivesTheRecordUp) {
  OpenAndType(5, u"夏の庭");
  EXPECT_EQ(record().recordModified, 1);
  boxes.Answer(MsgAnswer::kYes);
  ASSERT_TRUE(f().N5->UserClick());

  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].kind, MsgKind::kConfirm);
  EXPECT_EQ(boxes.shown()[0].text, kCancelQuestion);
  EXPECT_EQ(boxes.shown()[0].caption, kCancelCaption);
  EXPECT_EQ(record().recordModified, 0);
  EXPECT_EQ(f().EbookN->Text(), u"");
  EXPECT_FALSE(LockFileExists(5));
  EXPECT_EQ(StoredStatus(5), 0);
  ExpectWaitingForNumber();
}

// Answered No, the record stays open and the cancel stays under way: the
// next exit from the lookup field only ends it.
TEST_F(CommitCommandsTest, CancelAnsweredNoKeepsTheRecordAndSwallowsOneLookupExit) {
  // A registered number opens with its record loaded (modified) and the
  // lookup field focused, the commit commands still off.
  OpenAndType(5, u"夏の庭");
  ASSERT_TRUE(f().N3->UserClick());
  Open(5);
  EXPECT_EQ(record().recordModified, 1);
  EXPECT_EQ(application().Focused(), f().Ejan);
  EXPECT_FALSE(f().N3->Enabled());

  boxes.Answer(MsgAnswer::kNo);
  ASSERT_TRUE(f().N5->UserClick());
  EXPECT_EQ(reg().cancelPending, 1);
  EXPECT_EQ(LockFileContent(5), "7\r\n");
  EXPECT_EQ(f().EbookN->Text(), u"夏の庭");
  EXPECT_TRUE(f().Ejan->Enabled());
  EXPECT_TRUE(f().Bcancel->Enabled());

  ASSERT_TRUE(f().EbookN->UserFocus());
  EXPECT_EQ(reg().cancelPending, 0);
  EXPECT_FALSE(f().N3->Enabled());

  ASSERT_TRUE(f().Ejan->UserFocus());
  ASSERT_TRUE(f().EbookN->UserFocus());
  EXPECT_TRUE(f().N3->Enabled());
  EXPECT_TRUE(f().Bwebtouroku->Enabled());
}

// ---- Close ----

// The menu item and the "メニューの終了" button both close the window
// through its close query.
class CommitCommandsCloseTest : public CommitCommandsTest,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(CommitCommandsCloseTest, AsksTheFormToClose) {
  Control* command = f().FindControl(GetParam());
  ASSERT_NE(command, nullptr);
  int queries = 0;
  f().OnCloseQuery = [&](bool& canClose) {
    ++queries;
    canClose = false;
  };
  ASSERT_TRUE(command->UserClick());
  EXPECT_EQ(queries, 1);
  EXPECT_FALSE(f().Closed());

  f().OnCloseQuery = [&](bool& canClose) { canClose = true; };
  ASSERT_TRUE(command->UserClick());
  EXPECT_TRUE(f().Closed());
}

INSTANTIATE_TEST_SUITE_P(MenuAndButton, CommitCommandsCloseTest,
                         ::testing::Values("N2", "BBclose"));

// ---- The order-receipt mode ----

class CommitCommandsHatTest : public CommitCommandsTest {
 protected:
  CommitCommandsHatTest() {
    app().hatMode = 1;
    StartupSteps& s = program->steps;
    s.fillFormFromHatLine = [this](Program&) {
      trace.push_back(u"fill");
      return hatLine;
    };
    s.writeTienIndexKeys = [this](Program&) {
      trace.push_back(u"tien@" + LastLogSite());
      return 0;
    };
    s.saveWebsyozouPendingList = [this](Program&) {
      trace.push_back(u"pending@" + LastLogSite());
      return 0;
    };
    s.updateKidouMenuList = [this](Program&, int mode) {
      trace.push_back(u"kidou" + IntText(mode) + u"@" + LastLogSite());
      return 0;
    };
    program->websyozou.websyozouMode = 2;
    program->websyozou.pendingListLoaded = 1;
    f().LBtienIndex->Items().Add(u"1,なつ");
  }

  std::vector<std::u16string> trace;
  int hatLine = 0;
};

TEST_F(CommitCommandsHatTest, CancelLoadsTheNextOrderLine) {
  Open(5);
  ASSERT_TRUE(f().Bcancel->UserClick());
  EXPECT_EQ(trace, std::vector<std::u16string>{u"fill"});
  EXPECT_FALSE(LockFileExists(5));
  for (Control* c : {static_cast<Control*>(f().Eznum), static_cast<Control*>(f().Bznumenter),
                     static_cast<Control*>(f().Bzup), static_cast<Control*>(f().Bzdown)}) {
    EXPECT_TRUE(c->Enabled()) << c->Name();
  }
  EXPECT_EQ(f().Eznum->Text(), u"");
  EXPECT_EQ(application().Focused(), f().Eznum);
  EXPECT_TRUE(launcher.launches().empty());
}

// After the last order line the program hands over to the order book and
// ends: the menu command and the button log and unregister in their own
// orders.
TEST_F(CommitCommandsHatTest, CancelAfterTheLastLineReturnsToTheOrderBook) {
  struct Case {
    bool button;
    std::vector<std::u16string> trace;
    std::vector<std::u16string> sites;
  };
  const Case cases[] = {
      {false, {u"fill", u"tien@141", u"pending@141", u"kidou0@141"}, {u"141", u"142"}},
      {true, {u"fill", u"kidou0@", u"tien@144", u"pending@144"}, {u"144", u"145"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button ? "Bcancel" : "N5");
    trace.clear();
    hatLine = -1;
    tree.Files().Delete(kLogFile);
    // The hand-over of the first case emptied the written queue.
    if (f().LBtienIndex->Items().Count() == 0) f().LBtienIndex->Items().Add(u"1,なつ");
    SetWaitingForNumber(*program);
    Open(5);
    ASSERT_TRUE(LockFileExists(5));
    record().recordModified = 1;
    boxes.Answer(MsgAnswer::kYes);

    const size_t launchesBefore = launcher.launches().size();
    c.button ? BcancelClick(*program) : N5Click(*program);
    ASSERT_EQ(launcher.launches().size(), launchesBefore + 1);
    const RecordingLauncher::Launch& overlay = launcher.launches().back();
    EXPECT_EQ(overlay.kind, RecordingLauncher::Kind::kOverlay);
    EXPECT_EQ(overlay.program, u"D:\\KV41\\Bin\\kv41order.exe");
    EXPECT_EQ(overlay.args, (std::vector<std::u16string>{u"37", u"zt"}));
    // The launch ended the program: nothing of it ran after.
    EXPECT_TRUE(program->EndedByOverlay());
    EXPECT_EQ(app().endRequested, 0);
    EXPECT_FALSE(f().Closed());
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(LogSites(), c.sites);
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][3], u"003");
    EXPECT_EQ(lines[0][4], u"メニュー終了");
    EXPECT_EQ(lines[0][5], u"－");
    EXPECT_EQ(lines[1][3], u"004");
    EXPECT_EQ(lines[1][4], u"Kuravelメニューコール");
    EXPECT_EQ(lines[1][5], u"kv41order.exe 37 zt");
    EXPECT_FALSE(LockFileExists(5));
    EXPECT_EQ(record().recordModified, 0);
  }
}

// A failed launch ends the program all the same, without its close steps.
TEST_F(CommitCommandsHatTest, FailedLaunchOfTheOrderBookEndsTheProgram) {
  int queries = 0;
  f().OnCloseQuery = [&](bool& canClose) {
    ++queries;
    canClose = app().endRequested != 0;
  };
  hatLine = -1;
  launcher.FailNextOverlay();
  N5Click(*program);
  EXPECT_EQ(launcher.launches().size(), 1u);
  EXPECT_EQ(app().endRequested, 1);
  EXPECT_EQ(app().exitCode, 0);
  EXPECT_TRUE(f().Closed());
}

// ---- The lookup field ----

TEST_F(CommitCommandsTest, EnterInTheLookupFieldNeedsTenCharacters) {
  Open(5);
  f().Ejan->SetText(u"978410101");
  f().Ejan->UserKey(u'\r');
  EXPECT_TRUE(lookups.empty());
  EXPECT_EQ(application().Focused(), f().Ejan);
  EXPECT_TRUE(f().Bjanenter->Enabled());
  EXPECT_FALSE(f().N3->Enabled());

  lookupTitle = u"夏の庭";
  f().Ejan->SetText(u"9784101010");
  f().Ejan->UserKey(u'\r');
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(lookups[0].source, 0);
  EXPECT_EQ(lookups[0].range, 3);
  EXPECT_EQ(f().EbookN->Text(), u"夏の庭");
  for (Control* c : ByModeCommands()) EXPECT_TRUE(c->Enabled()) << c->Name();
  EXPECT_TRUE(f().Bwebtouroku->Enabled());
  EXPECT_FALSE(f().Bjanenter->Enabled());
  EXPECT_FALSE(f().Bopaccan->Enabled());
  EXPECT_TRUE(f().Bcancel->Enabled());
  EXPECT_EQ(application().Focused(), f().EbookN);
  EXPECT_EQ(application().Cursor(), CursorShape::kNormal);
}

TEST_F(CommitCommandsTest, LookupOfATooLongRecordLeavesTheFocus) {
  Open(5);
  lookupOverflows = true;
  f().Ejan->SetText(u"9784101010");
  f().Ejan->UserKey(u'\r');
  EXPECT_EQ(lookups.size(), 1u);
  EXPECT_EQ(application().Focused(), f().Ejan);
  EXPECT_TRUE(f().N3->Enabled());
}

// Without a lookup routine, Enter fetches nothing but still opens the
// commit commands.
TEST_F(CommitCommandsTest, LookupTriggerWithoutALookupRoutine) {
  WireCommitCommands(*program);
  Open(5);
  f().Ejan->SetText(u"9784101010");
  f().Ejan->UserKey(u'\r');
  EXPECT_EQ(f().EbookN->Text(), u"");
  EXPECT_TRUE(f().N3->Enabled());
  EXPECT_EQ(application().Focused(), f().EbookN);
}

TEST_F(CommitCommandsTest, EnterButtonLooksUpWhateverTheLength) {
  Open(5);
  f().Ejan->SetText(u"12");
  f().Bjanenter->SetEnabled(false);
  ASSERT_TRUE(f().Ejan->UserClick());  // a click in the field enables the button
  EXPECT_TRUE(f().Bjanenter->Enabled());
  ASSERT_TRUE(f().Bjanenter->UserClick());
  EXPECT_EQ(lookups.size(), 1u);
  EXPECT_FALSE(f().Bjanenter->Enabled());
  EXPECT_FALSE(f().Bopaccan->Enabled());
  EXPECT_EQ(application().Focused(), f().EbookN);
  // Leaving the field for the button opened the commit commands.
  EXPECT_TRUE(f().N3->Enabled());
}

TEST_F(CommitCommandsTest, LeavingTheLookupFieldOpensTheCommitCommands) {
  Open(5);
  for (Control* c : {f().N3, f().N4, f().N10, f().N30}) EXPECT_FALSE(c->Enabled()) << c->Name();
  EXPECT_FALSE(f().Btouroku->Enabled());
  application().SetCursor(CursorShape::kHourglass);
  ASSERT_TRUE(f().EbookN->UserFocus());
  for (Control* c : ByModeCommands()) EXPECT_TRUE(c->Enabled()) << c->Name();
  EXPECT_TRUE(f().Bwebtouroku->Enabled());
  EXPECT_TRUE(f().Bjanenter->Enabled());  // no lookup ran
  EXPECT_EQ(application().Cursor(), CursorShape::kNormal);
  EXPECT_TRUE(lookups.empty());
}

// In a work mode the mode's own buttons register: leaving the lookup field
// or a lookup keeps the ordinary commands off. The web-search hand-over
// mode leaves everything to its own button.
TEST_F(CommitCommandsTest, WorkModesKeepTheCommitCommandsOff) {
  struct Case {
    const char* mode;
    int AppState::*flag;
    int value;
  };
  const Case cases[] = {{"order receipt", &AppState::hatMode, 1},
                        {"loan list", &AppState::kasiMode, 1},
                        {"correction", &AppState::callerSubMode, 2},
                        {"web search", &AppState::webKensakuMode, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Open(5);
    app().*c.flag = c.value;
    for (Control* ctl : ByModeCommands()) ctl->SetEnabled(false);
    f().Bwebtouroku->SetEnabled(false);

    ASSERT_TRUE(f().EbookN->UserFocus());
    for (Control* ctl : ByModeCommands()) EXPECT_FALSE(ctl->Enabled()) << ctl->Name();
    EXPECT_EQ(f().Bwebtouroku->Enabled(), c.flag != &AppState::webKensakuMode);

    ASSERT_TRUE(f().Ejan->UserFocus());
    f().Ejan->SetText(u"9784101010");
    f().Ejan->UserKey(u'\r');
    for (Control* ctl : ByModeCommands()) EXPECT_FALSE(ctl->Enabled()) << ctl->Name();

    // Back to the ordinary mode: everything on again.
    app().*c.flag = 0;
    SetCommitCommandsByMode(*program);
    for (Control* ctl : ByModeCommands()) EXPECT_TRUE(ctl->Enabled()) << ctl->Name();
    ASSERT_TRUE(f().Bcancel->UserClick());
  }
}

TEST_F(CommitCommandsTest, SkippingTheLookupPutsTheSavedTaxRate) {
  f().Bszeisave->SetTag(8);
  Open(5);
  f().Eszei->SetText(u"");
  ASSERT_TRUE(f().Bopaccan->UserClick());
  EXPECT_EQ(record().recordModified, 1);
  EXPECT_EQ(f().Eszei->Text(), u"8");
  EXPECT_FALSE(f().Bjanenter->Enabled());
  EXPECT_FALSE(f().Bopaccan->Enabled());
  EXPECT_TRUE(f().N3->Enabled());
  EXPECT_EQ(application().Focused(), f().EbookN);
  EXPECT_TRUE(lookups.empty());
}

TEST_F(CommitCommandsTest, SkippingTheLookupAppliesTheDefaultsWhenTheyLoadThemselves) {
  // The defaults as the start-up read them, with a tax line of their own.
  f().LBkobetu1->Items().Assign({u"$E,10", u"$O,追加"});
  f().LBkobetu1->SetTag(1);
  f().Bszeisave->SetTag(8);
  f().CBautokobetuload->SetTag(1);
  Open(5);
  f().Etuika->SetText(u"");
  ASSERT_TRUE(f().Bopaccan->UserClick());
  EXPECT_EQ(f().Etuika->Text(), u"追加");
  EXPECT_EQ(f().Eszei->Text(), u"10");
}

// ---- The whole program on the demo tree ----

// One terminal of the demo library: the program's start-up with the
// opening of a number and these commands wired, through the headless
// driver. DOSDEVICES names an existing drive tree; empty: a fresh copy of
// the demo tree.
class Terminal {
 public:
  explicit Terminal(std::string dosdevices = {}) {
    DriverOptions options;
    if (dosdevices.empty()) {
      options.fixture = KV_SOURCE_DIR "/demo/dosdevices";
    } else {
      options.dosdevices = std::move(dosdevices);
    }
    options.workingFolder = u"D:\\";
    ProgramHooks hooks = SpineHooks();
    auto create = hooks.onCreate;
    hooks.onCreate = [this, create](Program& p, const std::vector<std::u16string>& args) {
      create(p, args);
      WireTourokuOpening(p);
      WireCommitCommands(p);
    };
    options.hooks = std::move(hooks);
    driver = std::make_unique<HeadlessDriver>(std::move(options));
  }

  HeadlessDriver& d() { return *driver; }
  Program& p() { return *driver->program(); }

  std::unique_ptr<HeadlessDriver> driver;
};

constexpr std::u16string_view kDemoLog = u"D:\\KURAVELGYO\\KVLGS41\\20260401.log";
constexpr std::u16string_view kLockFolder = u"D:\\KURAVELGYO\\HAITA41";

// The slot bytes of a record text, written out here rather than through the
// slot builder: "00," + the six-digit number + the text + CR LF, zeros,
// and CR LF in the last two units.
std::string ExpectedSlot(size_t slotBytes, std::u16string_view numberAndText) {
  std::string bytes = kvtest::Utf16Le(u"00," + std::u16string(numberAndText) + u"\r\n");
  bytes.resize(slotBytes - 4, '\0');
  return bytes + std::string("\r\0\n\0", 4);
}

// A block file with slot INDEX replaced by SLOT.
std::string WithSlot(std::string block, int index, const std::string& slot) {
  return block.replace(static_cast<size_t>(index) * slot.size(), slot.size(), slot);
}

// The books are registered the way a librarian does it (the demo terminal
// loads the individual-library defaults: vendor 1 and its rules): scan, skip the
// lookup, type the title, the tax rate and the acceptance date, register.
void RegisterBook(Terminal& t, std::u16string_view barcode, std::u16string_view title) {
  ASSERT_TRUE(t.d().Type("Eznum", std::u16string(barcode) + u"\n"));
  ASSERT_TRUE(t.d().Click("Bopaccan"));
  ASSERT_TRUE(t.d().Type("EbookN", title));
  // The tax field already shows the saved rate: the typed rate replaces it.
  ASSERT_TRUE(t.d().Focus("Eszei"));
  const int shown = static_cast<int>(t.d().Text("Eszei").value_or(u"").size());
  ASSERT_TRUE(t.d().Select("Eszei", 0, shown));
  ASSERT_TRUE(t.d().TypeHere(u"10"));
  ASSERT_TRUE(t.d().Type("Eukey", u"2026/4/1"));
  ASSERT_TRUE(t.d().Click("Btouroku"));
}

void ExpectWaitingForNumber(Terminal& t) {
  EXPECT_EQ(t.d().Focused(), t.d().Find("Eznum"));
  for (const char* name : {"Eznum", "Bznumenter", "Bzup", "Bzdown"}) {
    EXPECT_TRUE(t.d().Find(name)->Enabled()) << name;
  }
  for (const char* name : {"Psyosi", "Ejan", "N3", "N4", "N10", "N5", "Btouroku", "Bcancel"}) {
    EXPECT_FALSE(t.d().Find(name)->Enabled()) << name;
  }
  EXPECT_EQ(t.d().Cursor(), CursorShape::kNormal);
}

// The lock files in the shared lock folder (the demo tree keeps the empty
// folder with a placeholder file).
std::vector<std::u16string> LockFiles(Terminal& t) {
  std::vector<std::u16string> files;
  for (std::u16string& name : t.d().Files().List(kLockFolder)) {
    if (name != u".gitkeep") files.push_back(std::move(name));
  }
  return files;
}

TEST(CommitCommandsEndToEnd, RegisterABookAndFindItAgain) {
  Terminal t;
  ASSERT_EQ(t.d().SetupError(), "");
  ASSERT_TRUE(t.d().Start());
  ASSERT_TRUE(t.d().Running());

  RegisterBook(t, u"0012000001", u"夏の庭");
  EXPECT_TRUE(t.d().BoxesShown().empty());
  ExpectWaitingForNumber(t);
  EXPECT_EQ(t.d().Text("EbookN"), u"");

  // Both slots, the status record and the counters, byte for byte.
  const std::optional<std::string> bsyosi =
      t.d().FileBytes(BlockFilePath(u"D:", SlotKind::kBsyosi, 0));
  ASSERT_TRUE(bsyosi);
  EXPECT_EQ(*bsyosi, WithSlot(BuildBlankBlock(SlotKind::kBsyosi, 0), 0,
                              ExpectedSlot(4096, u"000001,$v000001,$T1夏の庭,$$")));
  const std::optional<std::string> lsyosi =
      t.d().FileBytes(BlockFilePath(u"D:", SlotKind::kLsyosi, 0));
  ASSERT_TRUE(lsyosi);
  EXPECT_EQ(*lsyosi,
            WithSlot(BuildBlankBlock(SlotKind::kLsyosi, 0), 0,
                     ExpectedSlot(1024, u"000001,$v000001,$q1:図書,$M1:さくら書店,$w10,"
                                        u"$E10,$c0,$d0,$Y1:図書購入費,$u2026/4/1,$y1:購入,"
                                        u"$X1:切り捨て,$e0:切り捨て,$o0:可貸,$T夏の庭,$$")));
  const std::optional<std::string> status = t.d().FileBytes(StatusBlockFilePath(u"D:", 0));
  ASSERT_TRUE(status);
  const uint8_t record[40] = {1, 0, 0, 0,             // accession 1
                              0x31, 0x26, 0x35, 0x01,  // accepted 20260401
                              0, 0, 0, 0, 0, 0,
                              0xEA, 0x07,              // school year 2026
                              1, 0,                    // expense item 1
                              1, 0,                    // acceptance kind 1
                              1, 0,                    // vendor 1, from the defaults
                              0, 0, 0, 0, 0,
                              1,                       // material type 1
                              1,                       // registered
                              1,                       // no class
                              10,                      // no main class digit
                              0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(*status, std::string(reinterpret_cast<const char*>(record), 40) +
                         BuildBlankStatusBlock(0).substr(40));
  std::optional<std::string> ebase = t.d().FileBytes(u"D:\\KURAVELDAT\\Ebase41");
  ASSERT_TRUE(ebase);
  EXPECT_EQ(*ebase, std::string("\1\0\0\0\1\0\0\0\0\0\0\0", 12) + std::string(116, '\0'));
  // No lock is left behind: not the number's, not a block's.
  EXPECT_TRUE(LockFiles(t).empty());
  EXPECT_EQ(t.d().Text("Llastzn"), u"1");
  EXPECT_EQ(t.d().Text("Ltotalzn"), u"1");

  // The same number again: the record comes back into the form.
  ASSERT_TRUE(t.d().Type("Eznum", u"0012000001\n"));
  EXPECT_EQ(t.d().Text("Eznum"), u"000001");
  EXPECT_EQ(t.d().Text("EbookN"), u"夏の庭");
  EXPECT_EQ(t.d().Text("Eukey"), u"2026/4/1");
  EXPECT_EQ(t.p().record.existingRecordFlag, 1);
  EXPECT_EQ(t.p().record.recordModified, 1);
  EXPECT_EQ(LockFiles(t), std::vector<std::u16string>{u"ZN1_H.txt"});

  // A correction saved under the same number does not count again.
  ASSERT_TRUE(t.d().Focus("EbookN"));
  ASSERT_TRUE(t.d().Type("EbookN", u"（新装版）"));
  ASSERT_TRUE(t.d().Click("N3"));
  std::u16string text;
  ASSERT_EQ(ReadBsyosiRecord(t.p().store, 1, text), 1);
  EXPECT_EQ(text, u"00,000001,$v000001,$T1夏の庭（新装版）,$$\r\n");
  ebase = t.d().FileBytes(u"D:\\KURAVELDAT\\Ebase41");
  ASSERT_TRUE(ebase);
  EXPECT_EQ(ebase->substr(0, 12), std::string("\1\0\0\0\1\0\0\0\0\0\0\0", 12));
  EXPECT_TRUE(LockFiles(t).empty());
  ExpectWaitingForNumber(t);
  EXPECT_TRUE(t.d().BoxesShown().empty());
}

TEST(CommitCommandsEndToEnd, RegisterAndCloseEndsTheRun) {
  Terminal t;
  ASSERT_TRUE(t.d().Start());
  ASSERT_TRUE(t.d().Type("Eznum", u"0012000007\n"));
  ASSERT_TRUE(t.d().Click("Bopaccan"));
  ASSERT_TRUE(t.d().Type("EbookN", u"西の魔女が死んだ"));
  ASSERT_TRUE(t.d().Type("Eszei", u"10"));
  ASSERT_TRUE(t.d().Type("Eukey", u"2026/4/1"));
  ASSERT_TRUE(t.d().Click("N10"));

  EXPECT_EQ(t.d().State(), RunState::kClosed);
  EXPECT_TRUE(t.d().BoxesShown().empty());  // nothing left to offer for saving
  std::u16string text;
  ASSERT_EQ(ReadBsyosiRecord(t.p().store, 7, text), 1);
  EXPECT_NE(text.find(u"$T1西の魔女が死んだ"), std::u16string::npos);
  EXPECT_TRUE(LockFiles(t).empty());
  // The close steps ran: this program's running-programs line is gone and
  // the end is logged.
  const std::optional<std::vector<std::u16string>> log = t.d().FileLines(kDemoLog);
  ASSERT_TRUE(log);
  ASSERT_FALSE(log->empty());
  EXPECT_NE(log->back().find(u",117,003,メニュー終了,"), std::u16string::npos) << ToUtf8(log->back());
}

// Two terminals on one shared drive open the same number: the second is
// warned and asked, takes the lock over, and its release leaves no lock;
// the first one's cancel then finds no lock of its own to delete.
TEST(CommitCommandsEndToEnd, TwoTerminalsOpenTheSameNumber) {
  kvtest::TempDir dir("kv-two-terminals");
  const std::string& root = dir.path();
  namespace fs = std::filesystem;
  fs::copy(KV_SOURCE_DIR "/demo/dosdevices/d", root + "/shared", fs::copy_options::recursive);
  for (const char* term : {"a", "b"}) {
    fs::create_directories(root + "/" + term + "/dosdevices");
    fs::create_directory_symlink(root + "/shared", root + "/" + term + "/dosdevices/d:");
  }
  fs::copy(KV_SOURCE_DIR "/demo/dosdevices/c", root + "/a/dosdevices/c:",
           fs::copy_options::recursive);
  fs::copy(KV_TEST_FIXTURES "/trees/second_terminal/c", root + "/b/dosdevices/c:",
           fs::copy_options::recursive);

  Terminal a(root + "/a/dosdevices");
  Terminal b(root + "/b/dosdevices");
  ASSERT_TRUE(a.d().Start());
  ASSERT_TRUE(b.d().Start());
  EXPECT_EQ(a.p().store.terminalNumber, 1);
  EXPECT_EQ(b.p().store.terminalNumber, 2);

  ASSERT_TRUE(a.d().Type("Eznum", u"0012000003\n"));
  EXPECT_EQ(a.d().FileLines(u"D:\\KURAVELGYO\\HAITA41\\ZN3_H.txt"),
            std::vector<std::u16string>{u"1"});

  b.d().Boxes().Answer(MsgAnswer::kYes);
  ASSERT_TRUE(b.d().Type("Eznum", u"0012000003\n"));
  ASSERT_EQ(b.d().BoxesShown().size(), 2u);
  EXPECT_EQ(b.d().BoxesShown()[0].kind, MsgKind::kInfo);
  EXPECT_EQ(b.d().BoxesShown()[0].text,
            u"この資料は、他の端末で登録・修正中の可能性があります。\n"
            u"他の端末を確認して作業の重複があれば、\n登録（修正）を中止して下さい。");
  EXPECT_EQ(b.d().BoxesShown()[1].kind, MsgKind::kConfirm);
  EXPECT_EQ(b.d().BoxesShown()[1].text, u"作業を継続しますか?");
  EXPECT_EQ(b.d().BoxesShown()[1].caption, u"登録（修正）の継続確認");
  EXPECT_EQ(b.p().record.tourokuNumber, 3);
  EXPECT_EQ(b.d().FileLines(u"D:\\KURAVELGYO\\HAITA41\\ZN3_H.txt"),
            std::vector<std::u16string>{u"2"});

  // The second terminal registers the book and lets the number go.
  ASSERT_TRUE(b.d().Click("Bopaccan"));
  ASSERT_TRUE(b.d().Type("EbookN", u"ぐりとぐら"));
  ASSERT_TRUE(b.d().Type("Eszei", u"10"));
  ASSERT_TRUE(b.d().Type("Eukey", u"2026/4/1"));
  ASSERT_TRUE(b.d().Click("Btouroku"));
  EXPECT_EQ(b.d().BoxesShown().size(), 2u);
  EXPECT_TRUE(LockFiles(b).empty());

  // The first one gives up: nothing of its own is left to release.
  ASSERT_TRUE(a.d().Click("Bcancel"));
  EXPECT_TRUE(a.d().BoxesShown().empty());
  EXPECT_TRUE(LockFiles(a).empty());
  std::u16string text;
  ASSERT_EQ(ReadBsyosiRecord(a.p().store, 3, text), 1);
  EXPECT_NE(text.find(u"$T1ぐりとぐら"), std::u16string::npos);
  ExpectWaitingForNumber(a);
  ExpectWaitingForNumber(b);
}

// A thousand books in a row on one tree, across a block boundary.
TEST(CommitCommandsEndToEnd, AThousandBooksInARow) {
  Terminal t;
  ASSERT_TRUE(t.d().Start());
  for (int n = 501; n <= 1500; ++n) {
    RegisterBook(t, IntText(n), u"本" + IntText(n));
    if (HasFatalFailure()) return;
  }
  EXPECT_TRUE(t.d().BoxesShown().empty());
  ExpectWaitingForNumber(t);
  EXPECT_TRUE(LockFiles(t).empty());

  const std::optional<std::string> ebase = t.d().FileBytes(u"D:\\KURAVELDAT\\Ebase41");
  ASSERT_TRUE(ebase);
  const EbaseCounters counters = EbaseCounters::Decode(*ebase);
  EXPECT_EQ(counters.totalRegistrations, 1000);
  EXPECT_EQ(counters.highestAccession, 1500);
  EXPECT_EQ(counters.highestBlock, 1);
  EXPECT_EQ(t.d().Text("Ltotalzn"), u"1000");

  for (int n : {501, 777, 1000, 1001, 1500}) {
    SCOPED_TRACE(n);
    const std::u16string number = AccessionText(n);
    std::u16string text;
    ASSERT_EQ(ReadBsyosiRecord(t.p().store, n, text), 1);
    EXPECT_EQ(text, u"00," + number + u",$v" + number + u",$T1本" + IntText(n) + u",$$\r\n");
    TourokuStatusEffects effects;
    EXPECT_EQ(ReadTourokuStatus(t.p().store, t.p().storeState, n, effects), 1);
  }
  for (int n : {500, 1501}) {
    TourokuStatusEffects effects;
    EXPECT_EQ(ReadTourokuStatus(t.p().store, t.p().storeState, n, effects), 0) << n;
  }
}

}  // namespace
}  // namespace kv
