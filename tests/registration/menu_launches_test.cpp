// The menu launches run whole through the headless driver: the hand-over
// before each launch, the launch itself, and what a failed launch leaves.
#include "registration/menu_launches.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "environment/kidou_menu_list.h"
#include "environment/suite_launch.h"
#include "platform/cp932.h"
#include "program/program.h"
#include "startup/spine_fixture.h"

namespace kv {
namespace {

using Launch = kvtest::SpineFixture::Launch;
using Sites = std::vector<std::u16string>;

constexpr std::u16string_view kList = u"E:\\KURAVELGYO\\KIDOU41\\kidoumenu7.txt";

// Terminal 7 at lock level 3 with accession 5 open and locked, one queued
// index key and, in the manual-batch mode, one pending web-holdings line.
// The steps of the index and the web holdings note when they run and how
// many launches had been made by then.
class MenuLaunchTest : public kvtest::SpineFixture {
 protected:
  void StartWithOpenRecord(bool pendingLoaded = true) {
    WriteCleanTree();
    UseLockLevel3();
    Folder(u"E:\\KURAVELGYO\\KIDOU41");
    ASSERT_TRUE(d().WriteFileBytes(kList, EncodeCp932(u"5,カタログ\r\n")));
    configure = [this, pendingLoaded](Program& p) {
      p.steps.applyWebsyozouMode = [pendingLoaded](Program& q) {
        q.websyozou.websyozouMode = 3;
        q.websyozou.pendingListLoaded = pendingLoaded ? 1 : 0;
        return 0;
      };
      auto note = [this](std::string name) {
        return [this, name](Program&) {
          calls.push_back(name + "@" + std::to_string(d().Launches().size()));
          return 0;
        };
      };
      p.steps.writeTienIndexKeys = note("index");
      p.steps.saveWebsyozouPendingList = note("pending");
    };
    ASSERT_TRUE(d().Start({u"19"}));
    ASSERT_TRUE(d().Running());
    Write(LockFile(5), {u"7"});
    ASSERT_TRUE(d().Do([](Program& p) {
      p.record.tourokuNumber = 5;
      p.record.recordLockHeld = 1;
      p.record.lockedTourokuNumber = 5;
      p.form().LBtienIndex->Items().Add(u"000005,夏");
      p.form().LBwebikkatu->Items().Add(u"D:\\KV41DATA\\b.txt,k,000005,007,0001,30");
    }));
  }

  std::string ListBytes() { return d().FileBytes(kList).value_or("(missing)"); }
  std::string OurLine() { return EncodeCp932(u"19,書誌登録\r\n"); }
  std::string OtherLine() { return EncodeCp932(u"5,カタログ\r\n"); }
};

TEST_F(MenuLaunchTest, EachLaunchHandsOverFirst) {
  struct Case {
    const char* item;
    std::u16string program;
    std::vector<std::u16string> args;
    Sites sites;  // after the start line 106
  };
  const std::vector<Case> cases = {
      {"N22", u"D:\\KV41\\Bin\\kv41mkindex.exe", {u"28", u"14"}, {u"129", u"130"}},
      {"WEB2", u"D:\\KV41\\Bin\\kv41webhold.exe", {u"55"}, {u"131"}},
      {"N9", u"D:\\KV41\\Bin\\kv41copies.exe", {u"21"}, {u"132"}},
      {"N26", u"D:\\KV41\\Bin\\kv41chclass.exe", {u"67"}, {u"167", u"168"}},
      {"N27", u"D:\\KV41\\Bin\\kv41chbib.exe", {u"68"}, {u"169", u"170"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Reset();
    StartWithOpenRecord();
    ASSERT_EQ(ListBytes(), OtherLine() + OurLine());

    ASSERT_TRUE(d().Click(c.item));
    EXPECT_EQ(d().State(), RunState::kOverlay);
    EXPECT_EQ(Overlays(), (std::vector<Launch>{{c.program, c.args}}));
    // Written, saved and released before the launch, without a question.
    EXPECT_EQ(calls, (std::vector<std::string>{"index@0", "pending@0"}));
    EXPECT_FALSE(d().FileBytes(LockFile(5)).has_value());
    EXPECT_EQ(ListBytes(), OtherLine());
    EXPECT_TRUE(d().BoxesShown().empty());
    Sites sites{u"106"};
    sites.insert(sites.end(), c.sites.begin(), c.sites.end());
    EXPECT_EQ(LogSites(), sites);
  }
  EXPECT_EQ(LogDetail(u"169"), u"－");
  EXPECT_EQ(LogDetail(u"170"), u"コール");
}

TEST_F(MenuLaunchTest, LogLinesOfTheIndexBuilderAndTheWebHoldings) {
  StartWithOpenRecord();
  ASSERT_TRUE(d().Click("N22"));
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1][3], u"003");
  EXPECT_EQ(lines[1][4], u"メニュー終了");
  EXPECT_EQ(lines[2][3], u"004");
  EXPECT_EQ(lines[2][4], u"Kuravelメニューコール");
  EXPECT_EQ(lines[2][5], u"kv41mkindex.exe 28 14");
}

// The sibling cannot be started: the program goes on with the record as
// it was, its lock taken again and its running-programs line back; the log
// lines written stay.
TEST_F(MenuLaunchTest, AFailedLaunchTakesTheLockAndTheLineAgain) {
  for (const char* item : {"N22", "WEB2", "N9", "N26", "N27"}) {
    SCOPED_TRACE(item);
    Reset();
    StartWithOpenRecord();
    d().Launcher().FailNextOverlay();
    ASSERT_TRUE(d().Click(item));
    EXPECT_TRUE(d().Running());
    EXPECT_EQ(d().FileLines(LockFile(5)), (std::vector<std::u16string>{u"7"}));
    EXPECT_EQ(record().recordLockHeld, 1);
    EXPECT_EQ(record().tourokuNumber, 5);
    EXPECT_EQ(ListBytes(), OtherLine() + OurLine());
    EXPECT_GE(LogSites().size(), 2u);
    // The queued keys were written: the close does not write them again.
    EXPECT_EQ(d().Form().LBtienIndex->Items().Count(), 0);
  }
}

// Another terminal took the record while the launch was tried: the lock
// is asked for as at an opening, with the take-over question. Declined, the
// other terminal keeps its lock and nothing of it is released later.
TEST_F(MenuLaunchTest, AFailedLaunchAsksBeforeTakingTheLockOver) {
  for (bool takeOver : {true, false}) {
    SCOPED_TRACE(takeOver);
    Reset();
    StartWithOpenRecord();
    ASSERT_TRUE(d().Do([this](Program& p) {
      auto real = p.steps.updateKidouMenuList;
      auto once = std::make_shared<bool>(true);
      p.steps.updateKidouMenuList = [this, real, once](Program& q, int mode) {
        if (mode == 0 && std::exchange(*once, false)) Write(LockFile(5), {u"3"});
        return real(q, mode);
      };
    }));
    d().Launcher().FailNextOverlay();
    d().Boxes().Answer(takeOver ? MsgAnswer::kYes : MsgAnswer::kNo);
    ASSERT_TRUE(d().Click("N26"));
    EXPECT_TRUE(d().Running());
    // The failed launch is told first, then the take-over is asked.
    ASSERT_EQ(Messages().size(), 3u);
    EXPECT_EQ(Messages()[0].rfind(u"次のプログラムを起動できませんでした！", 0), 0u);
    EXPECT_EQ(Messages()[2], u"作業を継続しますか?");
    EXPECT_EQ(d().FileLines(LockFile(5)),
              (std::vector<std::u16string>{takeOver ? u"7" : u"3"}));
    EXPECT_EQ(record().recordLockHeld > 0, takeOver);
    EXPECT_EQ(ListBytes(), OtherLine() + OurLine());
    ASSERT_TRUE(d().Close());
    EXPECT_EQ(d().FileBytes(LockFile(5)).has_value(), !takeOver);
  }
}

// Without a lock held before, none is taken after a failed launch.
TEST_F(MenuLaunchTest, AFailedLaunchTakesNoLockThatWasNotHeld) {
  StartWithOpenRecord();
  ASSERT_TRUE(d().Do([](Program& p) { p.record.recordLockHeld = 0; }));
  Remove(LockFile(5));
  d().Launcher().FailNextOverlay();
  ASSERT_TRUE(d().Click("N9"));
  EXPECT_TRUE(d().Running());
  EXPECT_FALSE(d().FileBytes(LockFile(5)).has_value());
  EXPECT_EQ(ListBytes(), OtherLine() + OurLine());
}

TEST_F(MenuLaunchTest, WebHoldingsSavesThePendingListItsOwnWay) {
  // Lines pending: saved once, also after the mode was switched off.
  StartWithOpenRecord();
  ASSERT_TRUE(d().Do([](Program& p) { p.websyozou.websyozouMode = 0; }));
  ASSERT_TRUE(d().Click("WEB2"));
  EXPECT_EQ(calls, (std::vector<std::string>{"index@0", "pending@0"}));
  EXPECT_TRUE(d().BoxesShown().empty());

  // Nothing pending: the message, nothing saved, the launch all the same.
  Reset();
  StartWithOpenRecord();
  ASSERT_TRUE(d().Do([](Program& p) { p.form().LBwebikkatu->Items().Clear(); }));
  ASSERT_TRUE(d().Click("WEB2"));
  EXPECT_EQ(calls, (std::vector<std::string>{"index@0"}));
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{std::u16string(kNoPendingLinesMessage)}));
  EXPECT_EQ(Overlays().size(), 1u);
}

// A pending list never loaded (the start-up did not get that far, or the
// mode was off then) must not replace the pending file.
TEST_F(MenuLaunchTest, APendingListNeverLoadedIsNotSaved) {
  StartWithOpenRecord(/*pendingLoaded=*/false);
  ASSERT_TRUE(d().Click("N22"));
  EXPECT_EQ(calls, (std::vector<std::string>{"index@0"}));
}

TEST_F(MenuLaunchTest, UpdateCommandAsksOnlyWhenNoNewerBuildIsKnown) {
  // Answered No: nothing is handed over.
  StartWithOpenRecord();
  ASSERT_EQ(app().newerBuildResult, -1);  // no build list on this tree
  ASSERT_TRUE(d().Do([](Program& p) { p.app.newerBuildResult = 0; }));
  d().Boxes().Answer(MsgAnswer::kNo);
  ASSERT_TRUE(d().Click("N29"));
  EXPECT_TRUE(d().Running());
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(d().Launches().empty());
  EXPECT_EQ(d().FileLines(LockFile(5)), (std::vector<std::u16string>{u"7"}));
  EXPECT_EQ(ListBytes(), OtherLine() + OurLine());
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{std::u16string(kLatestVersionQuestion)}));
  EXPECT_EQ(d().BoxesShown()[0].caption, kUpdateCaption);

  // Yes, and with a newer build or no build list known no question.
  for (int known : {0, 1, -1}) {
    SCOPED_TRACE(known);
    Reset();
    StartWithOpenRecord();
    ASSERT_TRUE(d().Do([known](Program& p) { p.app.newerBuildResult = known; }));
    if (known == 0) d().Boxes().Answer(MsgAnswer::kYes);
    ASSERT_TRUE(d().Click("N29"));
    EXPECT_EQ(d().State(), RunState::kOverlay);
    EXPECT_EQ(Overlays(), (std::vector<Launch>{{u"D:\\KV41\\Bin\\kv41autoupdate.exe",
                                                {u"6", u"1/19/0/0/0"}}}));
    std::vector<std::u16string> shown;
    if (known == 0) shown.emplace_back(kLatestVersionQuestion);
    shown.emplace_back(kUpdateRunningMessage);
    EXPECT_EQ(Messages(), shown);
    EXPECT_EQ(calls, (std::vector<std::string>{"index@0", "pending@0"}));
    EXPECT_FALSE(d().FileBytes(LockFile(5)).has_value());
    EXPECT_EQ(ListBytes(), OtherLine());
    EXPECT_EQ(LogSites(), (Sites{u"106", u"143"}));
    EXPECT_EQ(LogDetail(u"143"), u"kv41bibentry.exe");
  }
}

// No updater: the window closes through its close query, which offers to
// save the modified record; the record is locked again for that save.
TEST_F(MenuLaunchTest, UpdateCommandWithoutUpdaterCloses) {
  StartWithOpenRecord();
  ASSERT_TRUE(d().Do([](Program& p) {
    p.app.newerBuildResult = 1;
    p.record.recordModified = 1;
  }));
  bool lockedAtSave = false;
  ASSERT_TRUE(d().Do([this, &lockedAtSave](Program& p) {
    p.steps.saveTourokuRecord = [this, &lockedAtSave](Program&, int, int) {
      lockedAtSave = d().FileBytes(LockFile(5)).has_value();
      return 0;
    };
  }));
  d().Launcher().FailNextOverlay();
  d().Boxes().Answer(MsgAnswer::kYes);
  ASSERT_TRUE(d().Click("N29"));
  EXPECT_EQ(d().State(), RunState::kClosed);
  ASSERT_EQ(Messages().size(), 3u);
  EXPECT_EQ(Messages()[0], kUpdateRunningMessage);
  // The updater that could not be started is named with its folder.
  EXPECT_NE(Messages()[1].find(u"kv41autoupdate.exe（フォルダ：D:\\KV41\\Bin）"),
            std::u16string::npos);
  EXPECT_EQ(Messages()[2], u"現在のデータを登録しますか?");
  EXPECT_TRUE(lockedAtSave);
  EXPECT_FALSE(d().FileBytes(LockFile(5)).has_value());
  EXPECT_EQ(ListBytes(), OtherLine());
  EXPECT_EQ(LogSites(), (Sites{u"106", u"143", u"970", u"117"}));
}

TEST_F(MenuLaunchTest, ManualGuideAndVersion) {
  WriteCleanTree();
  d().Settings().manualPage = ServiceHost{"https", "manual.example.jp", 0};
  ASSERT_TRUE(d().Start({u"19"}));
  ASSERT_TRUE(d().Click("Web1"));
  ASSERT_TRUE(d().Click("N13"));
  ASSERT_TRUE(d().Do([](Program& p) { p.system.localManualFlag = 1; }));
  ASSERT_TRUE(d().Click("Web1"));
  ASSERT_TRUE(d().Click("N7"));
  using Kind = RecordingLauncher::Kind;
  const auto& launches = d().Launches();
  ASSERT_EQ(launches.size(), 3u);
  EXPECT_EQ(launches[0].kind, Kind::kUrl);
  EXPECT_EQ(launches[0].program, u"https://manual.example.jp/Manual41/kv41bibentry.pdf");
  EXPECT_EQ(launches[1].kind, Kind::kDocument);
  EXPECT_EQ(launches[1].program, u"D:\\KV41\\マニュアル\\Kuravelの分類記号について.pdf");
  EXPECT_EQ(launches[2].kind, Kind::kDocument);
  EXPECT_EQ(launches[2].program, u"D:\\KV41\\マニュアル\\KuravelV41・書誌登録.pdf");
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{
                            u"Bld.128 2026/09/06 \nKuravelV4.1 kv41bibentry.exe\n© Kuravel 開発元"}));
  EXPECT_TRUE(d().Running());
}

// No manual host set: the web manual is not opened at all.
TEST_F(MenuLaunchTest, WebManualWithoutAHostOpensNothing) {
  WriteCleanTree();
  ASSERT_TRUE(d().Start({u"19"}));
  ASSERT_TRUE(d().Click("Web1"));
  EXPECT_TRUE(d().Launches().empty());
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The per-branch settings program blocks the window until it ends; its
// exit code comes back.
TEST_F(MenuLaunchTest, BranchSettingsProgramRunsInWaitMode) {
  WriteCleanTree();
  ASSERT_TRUE(d().Start({u"19"}));
  d().Launcher().SetWaitExitCode(3);
  int code = 0;
  ASSERT_TRUE(d().Do([&code](Program& p) { code = RunBranchSettings(p, 8); }));
  EXPECT_EQ(code, 3);
  ASSERT_EQ(d().Launches().size(), 1u);
  EXPECT_EQ(d().Launches()[0].kind, RecordingLauncher::Kind::kWait);
  EXPECT_EQ(d().Launches()[0].program, u"D:\\KV41\\Bin\\kv41branchenv.exe");
  EXPECT_EQ(d().Launches()[0].args, (std::vector<std::u16string>{u"18", u"8"}));
  EXPECT_TRUE(d().Running());
}

}  // namespace
}  // namespace kv
