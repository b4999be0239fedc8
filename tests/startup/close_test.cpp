// The close query: its steps in their order, the save offered at close, the
// pending web-holdings lines, and the programs started at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "program/program.h"
#include "startup/program_entry.h"
#include "startup/spine_fixture.h"
#include "startup/startup.h"

namespace kv {
namespace {

using Sites = std::vector<std::u16string>;
using Launch = kvtest::SpineFixture::Launch;
using CloseTest = kvtest::SpineFixture;

// Both halves of the stored record carry $v123, matching the accession number passed to
// RegisterRecord. The title sits in the first half after $T, which is the part the real-save test
// edits and looks for again.
constexpr std::u16string_view kSyosi = u",$v123,$T1夏の庭,$$";
constexpr std::u16string_view kKobetu = u",$v123,$G原簿7,$$";

// A launcher whose every launch fails, as when no program of the suite is
// installed.
class FailingLauncher final : public Launcher {
 public:
  // Each attempt is noted before the failure is returned, so a test can compare which programs
  // were tried, in what order and with which arguments.
  int Overlay(std::u16string_view program, const std::vector<std::u16string>& args) override {
    launches.push_back({std::u16string(program), args});
    return -1;
  }
  // This and the next two launches fail without being noted, so the launches list holds Overlay
  // attempts alone.
  int RunAndWait(std::u16string_view, const std::vector<std::u16string>&) override { return -1; }
  int OpenDocument(std::u16string_view) override { return -1; }
  int OpenUrl(std::u16string_view) override { return -1; }
  std::vector<Launch> launches;
};

// A correction run of number 123 under lock level 3, with two queued index
// keys and three pending web-holdings lines of the automatic batch.
class CloseWithRecordTest : public CloseTest {
 protected:
  // The record has to be registered before Start, because the third start argument, 123, asks for
  // it. The websyozou step is assigned after RecordSteps, so this version is in force whichever
  // steps RecordSteps replaces. It returns void because the ASSERT macros leave the function with
  // a plain return.
  void StartWithOpenRecord() {
    WriteCleanTree();
    UseLockLevel3();
    RegisterRecord(123, kSyosi, kKobetu);
    configure = [this](Program& p) {
      RecordSteps(p);
      p.steps.applyWebsyozouMode = [](Program& q) {
        q.websyozou.websyozouMode = 2;
        q.websyozou.pendingListLoaded = 1;
        q.form().LBwebikkatu->Items().Assign({u"a", u"b", u"c"});
        return 0;
      };
    };
    ASSERT_TRUE(d().Start({u"19", u"sk", u"123"}));
    ASSERT_TRUE(d().Running());
    // The keys are queued after the start, so nothing at start-up can consume them. Clearing calls
    // then limits later comparisons to what the close itself runs; the log is not cleared and
    // still holds the entries of the start.
    d().Form().LBtienIndex->Items().Assign({u"key1", u"key2"});
    calls.clear();
  }
};

TEST_F(CloseWithRecordTest, StepsRunInTheirOrder) {
  StartWithOpenRecord();
  // Each probe starts at the opposite of its expected value, so a step that is skipped fails the
  // test just as one that runs at the wrong moment does.
  bool lockHeldAtSave = false, lockHeldAtIndex = true;
  CursorShape cursorAtFlush = CursorShape::kNormal;
  // The replaced steps sample the lock and the cursor while the close is under way. Afterwards the
  // lock is gone and the cursor is normal again, so checks made after Close could not tell when
  // either changed.
  program().steps.saveTourokuRecord = [&](Program&, int accession, int mode) {
    calls.push_back("save " + std::to_string(accession) + "," + std::to_string(mode));
    lockHeldAtSave = d().FileExists(LockFile(123));
    return 0;
  };
  program().steps.writeTienIndexKeys = [&](Program&) {
    calls.push_back("writeTienIndexKeys");
    lockHeldAtIndex = d().FileExists(LockFile(123));
    return 0;
  };
  program().steps.flushWebsyozouQueue = [&](Program& p) {
    calls.push_back("flushWebsyozouQueue");
    cursorAtFlush = p.application().Cursor();
    return 0;
  };
  // The answer is queued beforehand because the question comes up inside Close.
  d().Boxes().Answer(MsgAnswer::kYes);

  ASSERT_TRUE(d().Close());
  EXPECT_EQ(d().State(), RunState::kClosed);
  // The order matters together with the two lock probes: the save runs while the lock file exists,
  // and the lock is released before the index keys are written.
  EXPECT_EQ(calls, (std::vector<std::string>{"save 123,0", "writeTienIndexKeys",
                                             "flushWebsyozouQueue", "saveWebsyozouPendingList",
                                             "closeWebsyozouHandles", "saveWindowLayout",
                                             "updateKidouMenuList0"}));
  ASSERT_EQ(d().BoxesShown().size(), 1u);
  EXPECT_EQ(d().BoxesShown()[0].text, kSaveAtCloseQuestion);
  EXPECT_EQ(d().BoxesShown()[0].caption, kSaveAtCloseCaption);
  EXPECT_EQ(d().BoxesShown()[0].kind, MsgKind::kConfirm);
  EXPECT_TRUE(lockHeldAtSave);
  EXPECT_FALSE(lockHeldAtIndex);
  EXPECT_EQ(cursorAtFlush, CursorShape::kHourglass);
  EXPECT_EQ(d().Cursor(), CursorShape::kNormal);
  EXPECT_TRUE(d().Form().Ptien->Visible());
  EXPECT_TRUE(d().Form().LtienIndexNum->Visible());
  // The 2 is the number of keys queued in LBtienIndex by the helper.
  EXPECT_EQ(d().Form().LtienIndexNum->Caption(), u"2 件のインデックスを書き込み中・・");
  // The sites cover the whole run. 117 marks a close that goes through: it is absent from the next
  // test's declined case, where the program keeps running.
  EXPECT_EQ(LogSites(), (Sites{u"104", u"106", u"117"}));
  EXPECT_EQ(record().recordModified, 0);
  EXPECT_TRUE(d().Launches().empty());
  EXPECT_EQ(app().exitCode, 0);
}

// Of the save results tried, -9 alone stops the close. -2 and -4 are logged at site 116 as
// number/result, for example 123/-2, and the close goes on. A missing save routine counts as
// result -1, hence 123/-1.
TEST_F(CloseWithRecordTest, SaveOfferedAtClose) {
  const struct {
    const char* name;
    MsgAnswer answer;
    std::optional<int> saveResult;  // none: no save routine
    bool closed;
    Sites sites;
    std::u16string detail116;
  } cases[] = {
      {"No", MsgAnswer::kNo, 0, true, {u"104", u"106", u"117"}, u""},
      {"Yes, saved", MsgAnswer::kYes, 0, true, {u"104", u"106", u"117"}, u""},
      {"Yes, slot write failed", MsgAnswer::kYes, -2, true, {u"104", u"106", u"116", u"117"},
       u"123/-2"},
      {"Yes, lock refused", MsgAnswer::kYes, -4, true, {u"104", u"106", u"116", u"117"},
       u"123/-4"},
      {"Yes, no save routine", MsgAnswer::kYes, std::nullopt, true,
       {u"104", u"106", u"116", u"117"}, u"123/-1"},
      {"Yes, then declined inside the save", MsgAnswer::kYes, -9, false, {u"104", u"106"}, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    StartWithOpenRecord();
    // An empty optional removes the step itself, which differs from a step returning 0.
    if (c.saveResult) {
      results["saveTourokuRecord"] = *c.saveResult;
    } else {
      program().steps.saveTourokuRecord = nullptr;
    }
    d().Boxes().Answer(c.answer);

    // Close returns true in the declined case as well, so whether the program really ended has to
    // be read from State.
    ASSERT_TRUE(d().Close());
    EXPECT_EQ(d().State(), c.closed ? RunState::kClosed : RunState::kRunning);
    // In this condition the optional tests for presence, not value: a stored 0 still counts as
    // true, so the successful save is expected to be called, and the missing routine is not.
    EXPECT_EQ(Called("saveTourokuRecord123,0"), c.answer == MsgAnswer::kYes && c.saveResult);
    EXPECT_EQ(LogSites(), c.sites);
    if (!c.detail116.empty()) {
      EXPECT_EQ(LogDetail(u"116"), c.detail116);
    }
    if (c.closed) {
      // The modified mark is cleared on every close that goes through, also after the answer No or
      // a failed save.
      EXPECT_EQ(record().recordModified, 0);
      EXPECT_FALSE(d().FileExists(LockFile(123)));
      EXPECT_EQ(record().recordLockHeld, 0);
      EXPECT_TRUE(Called("updateKidouMenuList0"));
    } else {
      // Nothing of the close ran: the record, its lock and the queues stay.
      EXPECT_EQ(record().recordModified, 1);
      EXPECT_TRUE(d().FileExists(LockFile(123)));
      EXPECT_EQ(record().recordLockHeld, 1);
      // The save is the sole recorded step, which shows that declining inside it stops the close
      // before the queues are touched.
      EXPECT_EQ(calls, std::vector<std::string>{"saveTourokuRecord123,0"});
      EXPECT_EQ(d().Form().LBtienIndex->Items().Count(), 2);
      EXPECT_FALSE(d().Form().Ptien->Visible());
      // A second close can still be answered.
      d().Boxes().Answer(MsgAnswer::kNo);
      ASSERT_TRUE(d().Close());
      EXPECT_EQ(d().State(), RunState::kClosed);
      EXPECT_FALSE(d().FileExists(LockFile(123)));
    }
  }
}

// Without a replaced step the close saves through the real save.
TEST_F(CloseTest, YesSavesTheOpenRecord) {
  WriteCleanTree();
  UseLockLevel3();
  RegisterRecord(123, kSyosi, kKobetu);
  ASSERT_TRUE(d().Start({u"19", u"sk", u"123"}));
  // The edit gives the stored title a text the registered record lacks, so finding it later proves
  // that the save wrote it.
  d().Form().EbookN->SetText(u"1夏の庭　新版");
  d().Boxes().Answer(MsgAnswer::kYes);  // save at close
  d().Boxes().Answer(MsgAnswer::kYes);  // the save's missing-input question, if asked
  ASSERT_TRUE(d().Close());
  EXPECT_EQ(d().State(), RunState::kClosed);
  const Sites sites = LogSites();
  EXPECT_EQ(std::count(sites.begin(), sites.end(), u"116"), 0);
  std::u16string slot;
  kv::Services services;
  services.files = &d().Files();
  // The record is read back through a separate store context over the same files, so the check
  // rests on what was written and not on the program's state in memory.
  kv::StoreContext ctx{services, u"D:", u"E:", 0, 5, 0, {}, {}, {}};
  ASSERT_EQ(ReadBsyosiRecord(ctx, 123, slot), 1);
  EXPECT_NE(slot.find(u"夏の庭　新版"), std::u16string::npos);
  EXPECT_FALSE(d().FileExists(LockFile(123)));
  EXPECT_EQ(d().Cursor(), CursorShape::kNormal);
}

// Saving the list depends on the loaded mark alone. Flushing also needs mode 1 or 2 and at least
// one line: mode 3 with three lines is saved but not flushed, and mode 2 with no lines likewise.
TEST_F(CloseTest, PendingListActedOnOnlyWhenLoadedAtStart) {
  const struct {
    const char* name;
    int loaded;
    int modeAtClose;
    int lines;
    bool flushed, saved;
  } cases[] = {
      {"never loaded", 0, 2, 3, false, false},
      {"automatic batch", 1, 2, 3, true, true},
      {"real time", 1, 1, 3, true, true},
      {"nothing pending", 1, 2, 0, false, true},
      {"manual batch", 1, 3, 3, false, true},
      {"switched off during the run", 1, 0, 3, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    WriteCleanTree();
    configure = [this](Program& p) { RecordSteps(p); };
    ASSERT_TRUE(d().Start({u"19"}));
    // These values are set after Start so that they replace whatever the start left there.
    program().websyozou.pendingListLoaded = c.loaded;
    program().websyozou.websyozouMode = c.modeAtClose;
    for (int i = 0; i < c.lines; ++i) d().Form().LBwebikkatu->Items().Add(u"line");
    ASSERT_TRUE(d().Close());
    EXPECT_EQ(Called("flushWebsyozouQueue"), c.flushed);
    EXPECT_EQ(Called("saveWebsyozouPendingList"), c.saved);
  }
}

TEST_F(CloseTest, WorkModesReturnToTheirPrograms) {
  const struct {
    std::vector<std::u16string> args;
    std::u16string handover;
    Sites sites;
    Launch launch;
  } cases[] = {
      {{u"19", u"ha"}, std::u16string(kHatHandoverFile), {u"106", u"117", u"118"},
       Launch{u"kv41order.exe", {u"37", u"zt"}}},
      {{u"19", u"ti"}, std::u16string(kKasiHandoverFile), {u"106", u"117", u"119"},
       Launch{u"kv41overdue.exe", {u"31", u"zt"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.args[1]));
    Reset();
    WriteCleanTree();
    // The handover list must be in place before Start, as the work mode reads its lines from it.
    Write(c.handover, {u"line"});
    configure = [this](Program& p) { RecordSteps(p); };
    ASSERT_TRUE(d().Start(c.args));
    d().Boxes().Clear();
    ASSERT_TRUE(d().Close());
    // A successful launch of the return program ends in kOverlay, where an ordinary close ends in
    // kClosed.
    EXPECT_EQ(d().State(), RunState::kOverlay);
    EXPECT_EQ(LogSites(), c.sites);
    EXPECT_EQ(Overlays(), std::vector<Launch>{c.launch});
    if (c.args[1] == u"ha") {
      EXPECT_EQ(LogDetail(u"118"), u"kv41order.exe");
    }
  }
}

// With none of the suite's programs there, each launch falls through to
// the next step.
TEST_F(CloseTest, FailedReturnLaunchesFallThrough) {
  // Site 970 appears once per failed launch, so two attempts give two entries. Where site 120 is
  // logged, its detail names the return program with its arguments, even when the update program
  // was tried after it.
  const struct {
    std::vector<std::u16string> args;
    std::function<void(CloseTest&)> change;
    Sites sites;
    std::vector<Launch> launches;
    std::u16string detail120;
  } cases[] = {
      {{u"19", u"ti"},
       [](CloseTest& t) { t.Write(std::u16string(kKasiHandoverFile), {u"1"}); },
       {u"106", u"117", u"119", u"970", u"970", u"120"},
       {Launch{u"kv41overdue.exe", {u"31", u"zt"}},
        Launch{u"D:\\KV41\\Bin\\kv41autoupdate.exe", {u"6", u"1/19"}}},
       u"kv41overdue.exe 31 zt"},
      {{u"19", u"ha"},
       [](CloseTest& t) { t.Write(std::u16string(kHatHandoverFile), {u"1"}); },
       {u"106", u"117", u"118", u"970", u"970"},
       {Launch{u"kv41order.exe", {u"37", u"zt"}},
        Launch{u"D:\\KV41\\Bin\\kv41autoupdate.exe", {u"6", u"1/19"}}},
       u""},
      {{u"19"},
       [](CloseTest& t) { t.Remove(u"E:\\KURAVELGYO\\KVI\\ksysenv41.txt"); },
       {u"110", u"117", u"120", u"970"},
       {Launch{u"D:\\KV41\\Bin\\kv41system.exe", {u"15", u"zt"}}},
       u"kv41system.exe 15 zt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.args.back()));
    Reset();
    WriteCleanTree();
    // The change follows WriteCleanTree because one case removes a settings file from the finished
    // tree.
    c.change(*this);
    FailingLauncher launcher;
    Services services = DirectServices(launcher);
    EntryHooks hooks;
    hooks.beforeCreate = [this](Program& p) {
      RecordSteps(p);
      // Result 0 lets the order list count as usable, so the run reaches the close; the next test
      // uses -1 to end it earlier.
      results["fillFormFromHatLine"] = 0;
    };
    hooks.messageLoop = [](Program& p) {
      p.application().UserActivateWindow();
      // Activation may already have closed the form, so the user's close is sent just to a form
      // still open.
      if (!p.form().Closed()) p.form().UserClose();
    };
    EXPECT_EQ(RunProgramCore(services, c.args, hooks), kExitOk);
    EXPECT_EQ(LogSites(), c.sites);
    EXPECT_EQ(launcher.launches, c.launches);
    if (!c.detail120.empty()) {
      EXPECT_EQ(LogDetail(u"120"), c.detail120);
    }
    // One error box names every program that could not be started, with
    // the folder it was looked for in (a bare name: the working folder).
    std::u16string named;
    // The expected text is built from the attempted launches: D:\KV41\Bin\kv41autoupdate.exe is
    // cut after its last backslash to kv41autoupdate.exe, while a bare name is kept whole. Both
    // get the same folder.
    for (const Launch& l : c.launches) {
      const size_t slash = l.program.rfind(u'\\');
      named += u"\n" + (slash == std::u16string::npos ? l.program : l.program.substr(slash + 1)) +
               u"（フォルダ：D:\\KV41\\Bin）";
    }
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), u"次のプログラムを起動できませんでした！\n" + named +
                                     u"\n\nプログラムが所定のフォルダにあるかを確認して下さい。"
                                     u"このメニューを終了します。");
    EXPECT_EQ(d().BoxesShown().back().kind, MsgKind::kError);
  }
}

// The order list cannot be used and no program takes over: the program
// ends at once, without the close steps (which would try the order book a
// second time).
TEST_F(CloseTest, UnusableOrderListEndsWithoutTheCloseSteps) {
  WriteCleanTree();
  Write(std::u16string(kHatHandoverFile), {u"1"});
  FailingLauncher launcher;
  Services services = DirectServices(launcher);
  bool closedByActivation = false;
  EntryHooks hooks;
  hooks.beforeCreate = [this](Program& p) {
    RecordSteps(p);
    results["fillFormFromHatLine"] = -1;
  };
  hooks.messageLoop = [&](Program& p) {
    p.application().UserActivateWindow();
    // No UserClose is sent here, so a closed form can only come from the activation.
    closedByActivation = p.form().Closed();
  };
  EXPECT_EQ(RunProgramCore(services, {u"19", u"ha"}, hooks), kExitOk);
  EXPECT_TRUE(closedByActivation);
  EXPECT_EQ(LogSites(), (Sites{u"106", u"114", u"115", u"970", u"970"}));
  EXPECT_EQ(launcher.launches,
            (std::vector<Launch>{Launch{u"kv41order.exe", {u"37", u"zt"}},
                                 Launch{u"D:\\KV41\\Bin\\kv41autoupdate.exe", {u"6", u"1/19"}}}));
  // The menu list is still updated once on this path, whereas the window layout, saved by the
  // ordinary close, is not.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "updateKidouMenuList0"), 1);
  EXPECT_FALSE(Called("saveWindowLayout"));
}

TEST_F(CloseTest, ClosingTwiceRunsTheStepsOnce) {
  WriteCleanTree();
  configure = [this](Program& p) { RecordSteps(p); };
  ASSERT_TRUE(d().Start({u"19"}));
  ASSERT_TRUE(d().Close());
  // The second close goes straight to the form. It reports success, yet adds neither another menu
  // update nor a second 117 to the log.
  EXPECT_TRUE(program().form().Close());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "updateKidouMenuList0"), 1);
  EXPECT_EQ(LogSites(), (Sites{u"106", u"117"}));
}

}  // namespace
}  // namespace kv
