#include "registration/commit_commands.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "controls/controls.h"
#include "environment/suite_launch.h"
#include "formats/kidou_menu_list.h"
#include "formats/operation_log.h"
#include "platform/text.h"
#include "program/overlay_launch.h"
#include "program/program.h"
#include "program/registration_state.h"
#include "registration/hand_over.h"
#include "registration/kobetu_defaults.h"
#include "registration/touroku_opening.h"
#include "registration/work_modes.h"
#include "store/entry_form_reset.h"
#include "store/save_transaction.h"

namespace kv {
namespace {

// The dash the suite's log uses for "no detail".
constexpr std::u16string_view kNoDetail = u"－";
// The order book that the order-receipt mode returns to.
constexpr std::u16string_view kOrderBookArgs = u"37 zt";
constexpr std::u16string_view kOrderBookCallDetail = u"kv41order.exe 37 zt";

// How a register command leaves the form after its save.
enum class AfterSave { kReset, kKeepSyosi, kClose };

void Register(Program& p, std::u16string_view site, int mode, AfterSave after) {
  p.log.logDetail = IntText(p.record.tourokuNumber);
  const int r = SaveTourokuRecord(p, p.record.tourokuNumber, mode);
  p.log.lastResult = r;
  if (r == kSaveDeclined) return;
  // The bibliographic slot could not be written, or the new duplicate-copy
  // group was taken: the typed record, its lock and the window stay, so the
  // librarian can try again.
  if (SaveKeepsRecordOpen(r)) {
    NormalCursor(p);
    return;
  }

  ReleaseHeldRecordLock(p);
  if (r < 0) {
    p.log.logDetail = IntText(p.record.tourokuNumber);
    Log(p, 9, site, u"814", u"基本書誌不在", p.log.logDetail);
  }
  NormalCursor(p);

  TMainForm& f = p.form();
  if (after == AfterSave::kClose) {
    p.record.recordModified = 0;
    // A return launch of the close query ends the program there.
    if (f.Close() || p.EndedByOverlay()) return;
    // The close was refused: the lock is gone, so the record must not stay
    // open for editing.
    ResetEntryForm(p, kResetAll);
  } else if (after == AfterSave::kReset) {
    ResetEntryForm(p, kResetAll);
    ShowFirstPages(f);
  } else {
    ShowFirstPages(f);
    ResetEntryForm(p, kResetHoldings);
  }
  SetWaitingForNumber(p);
}

void RemoveRunningProgramsLine(Program& p) { UpdateRunningProgramsLine(p, kKidouMenuRemove); }

void LaunchOrderBook(Program& p) {
  if (OverlayLaunchOrReport(p, {{SuiteProgramPath(p, kOrderBookFile), kOrderBookArgs}})) return;
  EndProgramWithoutClose(p);
}

// The cancel button's return to the order book: the running-programs line
// goes first.
void ReturnToOrderBookFromButton(Program& p) {
  p.record.recordModified = 0;
  RemoveRunningProgramsLine(p);
  Log(p, 0, u"144", u"003", u"メニュー終了", kNoDetail);
  HandOverBeforeLaunch(p);
  Log(p, 0, u"145", u"004", u"Kuravelメニューコール", kOrderBookCallDetail);
  LaunchOrderBook(p);
}

void Cancel(Program& p, bool fromButton) {
  AppState& a = p.app;
  TMainForm& f = p.form();
  NormalCursor(p);
  p.registration.cancelPending = 1;

  if (p.record.recordModified != 0) {
    if (!Confirm(p, kCancelQuestion, kCancelCaption)) return;
    p.record.recordModified = 0;
  }

  // Leave the re-registration of a queued item: its line stays unmarked.
  p.registers.saitourokuMode = 0;
  f.BsaiOK->SetTag(-1);
  ReleaseHeldRecordLock(p);
  ResetEntryForm(p, kResetAll);
  p.record.numberOpen = 0;

  if (a.hatMode != 0) {
    const int r = p.steps.fillFormFromHatLine ? p.steps.fillFormFromHatLine(p) : kHatListEmpty;
    p.log.lastResult = r;
    if (r < 0) {
      if (fromButton) {
        ReturnToOrderBookFromButton(p);
      } else {
        ReturnToOrderBook(p, u"141", u"142");
      }
      return;
    }
    SetAccessionControlsEnabled(f, true);
    f.Eznum->SetText(u"");
    f.Eznum->SetFocus();
    return;
  }
  SetWaitingForNumber(p);
}

// After a lookup or the exit from the lookup field: the record can be
// committed now.
void OpenCommitCommands(Program& p) {
  SetCommitCommandsByMode(p);
  (p.form().Bwebtouroku)->SetEnabled(true);
}

void RunLookup(Program& p, const CommitCommandSteps& steps) {
  if (steps.searchWebSyosi) steps.searchWebSyosi(p, 0, p.system.webDataRange);
}

}  // namespace

void ReturnToOrderBook(Program& program, std::u16string_view endSite,
                       std::u16string_view callSite) {
  program.record.recordModified = 0;
  Log(program, 0, endSite, u"003", u"メニュー終了", kNoDetail);
  HandOverBeforeLaunch(program);
  RemoveRunningProgramsLine(program);
  Log(program, 0, callSite, u"004", u"Kuravelメニューコール", kOrderBookCallDetail);
  LaunchOrderBook(program);
}

void SetCommitCommandsByMode(Program& program) {
  TMainForm& f = program.form();
  const bool on = !InWorkMode(program.app);
  for (Control* c : std::initializer_list<Control*>{f.N3, f.N4, f.N10, f.N30, f.N5, f.WEB2,
                                                    f.N9, f.N2, f.Btouroku}) {
    c->SetEnabled(on);
  }
}

void SetWaitingForNumber(Program& program) {
  TMainForm& f = program.form();
  // Off first: a focused control that goes off loses the focus without its
  // Exit, so the lookup field's exit does not open the commands again.
  for (Control* c : std::initializer_list<Control*>{
           f.Psyosi, f.PbaseData, f.Ejan, f.Bjanenter, f.Bopaccan, f.N3, f.N4, f.N10, f.N30,
           f.N5, f.Btouroku, f.Bcancel, f.Bwebtouroku}) {
    c->SetEnabled(false);
  }
  SetAccessionControlsEnabled(f, true);
  f.Eznum->SetFocus();
}

void N3Click(Program& program) {
  Register(program, u"138", kSaveResetForm, AfterSave::kReset);
}

void BtourokuClick(Program& program) {
  Register(program, u"147", kSaveResetForm, AfterSave::kReset);
}

void N4Click(Program& program) {
  Register(program, u"140", kSaveKeepForm, AfterSave::kKeepSyosi);
}

void N10Click(Program& program) {
  Register(program, u"136", kSaveResetForm, AfterSave::kClose);
}

void N5Click(Program& program) { Cancel(program, false); }

void BcancelClick(Program& program) { Cancel(program, true); }

void N2Click(Program& program) { program.form().Close(); }

void BBcloseClick(Program& program) { N2Click(program); }

void EjanClick(Program& program) {
  (program.form().Bjanenter)->SetEnabled(true);
}

void EjanKeyPress(Program& program, char16_t& key, const CommitCommandSteps& steps) {
  TMainForm& f = program.form();
  if (key != 13) return;
  // A shorter code is no ISBN or JAN code yet (a scan still arriving).
  if (f.Ejan->Text().size() < 10) return;
  RunLookup(program, steps);
  OpenCommitCommands(program);
  f.Bjanenter->SetEnabled(false);
  f.Bopaccan->SetEnabled(false);
  NormalCursor(program);
  // A record too long to store stays where its warning left the focus.
  if (program.syosi.recordOverflowFlag == 0) f.EbookN->SetFocus();
}

void EjanExit(Program& program) {
  if (program.app.webKensakuMode != 0) return;
  RegistrationState& reg = program.registration;
  // A cancel is taking the focus away: the record is being given up.
  if (reg.cancelPending >= 1) {
    reg.cancelPending = 0;
    return;
  }
  OpenCommitCommands(program);
  NormalCursor(program);
}

void BjanenterClick(Program& program, const CommitCommandSteps& steps) {
  TMainForm& f = program.form();
  RunLookup(program, steps);
  f.Bjanenter->SetEnabled(false);
  f.Bopaccan->SetEnabled(false);
  f.EbookN->SetFocus();
}

void BopaccanClick(Program& program) {
  TMainForm& f = program.form();
  program.record.recordModified = 1;
  ApplyDefaultsOrSavedTaxRate(program);
  f.Bjanenter->SetEnabled(false);
  f.Bopaccan->SetEnabled(false);
  NormalCursor(program);
  f.EbookN->SetFocus();
}

void WireCommitCommands(Program& program) {
  // The lookup is a later subsystem: its step is looked up when the field
  // is used, so a step installed or replaced after the wiring counts.
  CommitCommandSteps steps;
  steps.searchWebSyosi = [](Program& p, int source, int range) {
    if (p.lookupSteps.searchWebSyosi) p.lookupSteps.searchWebSyosi(p, source, range);
  };
  WireCommitCommands(program, std::move(steps));
}

void WireCommitCommands(Program& program, CommitCommandSteps steps) {
  TMainForm& f = program.form();
  Program* p = &program;
  auto on = [p](Control* c, void (*handler)(Program&)) {
    c->OnClick = [p, handler] { handler(*p); };
  };
  on(f.N3, N3Click);
  on(f.N4, N4Click);
  on(f.N10, N10Click);
  on(f.N5, N5Click);
  on(f.N2, N2Click);
  on(f.BBclose, BBcloseClick);
  on(f.Btouroku, BtourokuClick);
  on(f.Bcancel, BcancelClick);
  on(f.Ejan, EjanClick);
  on(f.Bopaccan, BopaccanClick);
  f.Ejan->OnKeyPress = [p, steps](char16_t& key) { EjanKeyPress(*p, key, steps); };
  f.Ejan->OnExit = [p] { EjanExit(*p); };
  f.Bjanenter->OnClick = [p, steps] { BjanenterClick(*p, steps); };
}

}  // namespace kv
