/*
 * Runs the menu commands that give way to another program, open a document or show the version.
 * The sibling commands share one path: HandOverBeforeLaunch puts the program's state away,
 * LaunchAfterHandOver logs, removes the running-programs line and starts the sibling, and the
 * HandOver value serves to resume if the start fails. What differs between them stands in the
 * SiblingLaunch constants. N29Click goes through the same steps itself, adding a question and a
 * message before the start and closing the window after a failed one.
 */
#include "registration/menu_launches.h"

#include <optional>
#include <string>

#include "controls/controls.h"
#include "environment/kidou_menu_list.h"
#include "environment/suite_launch.h"
#include "formats/kidou_menu_list.h"
#include "formats/operation_log.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "program/program.h"
#include "registration/hand_over.h"

namespace kv {
namespace {

// The views own nothing, so their text must outlive the line; the constants below point at
// literals.
struct LogLine {
  int level;
  std::u16string_view site, event, message, detail;
};

// A sibling program started from the menu, with the log lines written
// before the running-programs line goes and after it has gone.
struct SiblingLaunch {
  std::u16string_view file;
  std::u16string_view args;
  std::optional<LogLine> before;
  LogLine after;
};

constexpr std::u16string_view kMenuEnd = u"メニュー終了";
constexpr std::u16string_view kNoDetail = u"－";
constexpr std::u16string_view kCall = u"コール";

const SiblingLaunch kIndexBuilder{
    u"kv41mkindex.exe", u"28 14", LogLine{0, u"129", u"003", kMenuEnd, kNoDetail},
    LogLine{0, u"130", u"004", u"Kuravelメニューコール", u"kv41mkindex.exe 28 14"}};
// No line is logged before the running-programs line goes, only the one after it.
const SiblingLaunch kWebHoldings{
    u"kv41webhold.exe", u"55", std::nullopt,
    LogLine{2, u"131", u"201", u"Kuravelメニューコール", u"kv41webhold.exe 55"}};
const SiblingLaunch kDuplicateCopies{u"kv41copies.exe", u"21", std::nullopt,
                                     LogLine{1, u"132", u"005", u"複本管理", kCall}};
const SiblingLaunch kClassCheck{u"kv41chclass.exe", u"67",
                                LogLine{0, u"167", u"003", kMenuEnd, kNoDetail},
                                LogLine{1, u"168", u"003", u"分類記号：検査修正", kCall}};
const SiblingLaunch kBibCheck{u"kv41chbib.exe", u"68",
                              LogLine{0, u"169", u"003", kMenuEnd, kNoDetail},
                              LogLine{1, u"170", u"003", u"書誌：全般的な検査修正", kCall}};
const LogLine kUpdaterCall{2, u"143", u"215", u"メニューアップデート実行", u"kv41bibentry.exe"};

constexpr std::u16string_view kUpdaterArgs = u"6 1/19/0/0/0";
constexpr std::u16string_view kManualFolder = u"\\KV41\\マニュアル\\";
constexpr std::u16string_view kLocalManual = u"KuravelV41・書誌登録.pdf";
constexpr std::u16string_view kClassGuide = u"Kuravelの分類記号について.pdf";
constexpr std::string_view kWebManualPath = "/Manual41/kv41bibentry.pdf";

// Unpacks a LogLine for kv::Log, which takes the parts as separate arguments.
void Log(Program& p, const LogLine& l) {
  kv::Log(p, l.level, l.site, l.event, l.message, l.detail);
}

// The launch after the hand-over. When the sibling could not be started
// the program goes on as it was.
void LaunchAfterHandOver(Program& p, const SiblingLaunch& launch, const HandOver& handOver) {
  // Both log lines and the removal come before the start, because after a successful overlay this
  // program ends and could no longer do them.
  if (launch.before) Log(p, *launch.before);
  UpdateRunningProgramsLine(p, kKidouMenuRemove);
  Log(p, launch.after);
  const int r = OverlaySuiteProgram(p, launch.file, launch.args);
  // The sibling is taking over: resuming here would take back the lock and the running-programs
  // line for a program that is about to end.
  if (r == kOverlayEndsNow) return;
  // Only a negative result is reported to the user; any other result that does not end the program
  // resumes without a message.
  if (r < 0) ReportLaunchFailure(p, {{SuiteProgramPath(p, launch.file), launch.args}}, false);
  ResumeAfterFailedLaunch(p, handOver);
}

void OpenManualDocument(Program& p, std::u16string_view file) {
  p.services().launcher->OpenDocument(p.drives.systemDrive + std::u16string(kManualFolder) +
                                      std::u16string(file));
}

}  // namespace

// The hand-over is evaluated as an argument, so it is complete before the first step of
// LaunchAfterHandOver.
void N22Click(Program& p) { LaunchAfterHandOver(p, kIndexBuilder, HandOverBeforeLaunch(p)); }

void WEB2Click(Program& p) {
  const HandOver handOver = HandOverBeforeLaunch(p, false);
  if (p.form().LBwebikkatu->Items().Count() == 0) {
    // An empty list is only announced; the launch below goes ahead all the same.
    Info(p, kNoPendingLinesMessage);
  } else if (p.websyozou.pendingListLoaded != 0 && p.steps.saveWebsyozouPendingList) {
    // Saved before the launch because the sibling works on that file. The step may be unset, hence
    // the test above, and its result is recorded without stopping the launch.
    p.log.lastResult = p.steps.saveWebsyozouPendingList(p);
  }
  LaunchAfterHandOver(p, kWebHoldings, handOver);
}

void N9Click(Program& p) { LaunchAfterHandOver(p, kDuplicateCopies, HandOverBeforeLaunch(p)); }

void N26Click(Program& p) { LaunchAfterHandOver(p, kClassCheck, HandOverBeforeLaunch(p)); }

void N27Click(Program& p) { LaunchAfterHandOver(p, kBibCheck, HandOverBeforeLaunch(p)); }

void N29Click(Program& p) {
  if (p.app.newerBuildResult == kNoNewerBuild) {
    if (!Confirm(p, kLatestVersionQuestion, kUpdateCaption)) return;
  }
  // Nothing has been put away until here, so a No to the question above can return without
  // resuming anything.
  const HandOver handOver = HandOverBeforeLaunch(p);
  UpdateRunningProgramsLine(p, kKidouMenuRemove);
  Log(p, kUpdaterCall);
  // Shown before the start, since a successful overlay leaves no chance for it.
  Info(p, kUpdateRunningMessage);
  const int r = OverlaySuiteProgram(p, kMenuUpdaterFile, kUpdaterArgs);
  if (r == kOverlayEndsNow) return;
  // As in LaunchAfterHandOver, only a negative result brings up the failure report; the resume and
  // the close below follow either way.
  if (r < 0) {
    ReportLaunchFailure(p, {{SuiteProgramPath(p, kMenuUpdaterFile), kUpdaterArgs}}, false);
  }
  // No updater: the window closes through its close query, which offers
  // to save the record; the lock and the running-programs line are back
  // first, so that a refused close leaves the program as it was.
  ResumeAfterFailedLaunch(p, handOver);
  p.form().Close();
}

void Web1Click(Program& p) {
  // Any value other than 1 leads to the web page.
  if (p.system.localManualFlag == 1) {
    OpenManualDocument(p, kLocalManual);
    return;
  }
  // The path constant begins with a slash, so the origin is expected without one at its end.
  const std::string origin = p.services().settings->manualPage.Origin();
  if (origin.empty()) return;
  p.services().launcher->OpenUrl(FromUtf8(origin + std::string(kWebManualPath)));
}

void N13Click(Program& p) { OpenManualDocument(p, kClassGuide); }

std::u16string VersionMessage() {
  return u"Bld." + IntText(kBuildNumber) + u" 2026/09/06 \nKuravelV4.1 kv41bibentry.exe\n"
         u"© Kuravel 開発元";
}

void N7Click(Program& p) { Info(p, VersionMessage()); }

void WireMenuLaunches(Program& program) {
  TMainForm& f = program.form();
  Program* p = &program;
  // Item handlers are plain functions. The pointer and the program are captured by value because
  // the parameters of this helper are gone by the time of a click.
  auto on = [p](Control* item, void (*handler)(Program&)) {
    item->OnClick = [p, handler] { handler(*p); };
  };
  on(f.N22, N22Click);
  on(f.WEB2, WEB2Click);
  on(f.N9, N9Click);
  on(f.N26, N26Click);
  on(f.N27, N27Click);
  on(f.N29, N29Click);
  on(f.Web1, Web1Click);
  on(f.N13, N13Click);
  on(f.N7, N7Click);
}

}  // namespace kv
