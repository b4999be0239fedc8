#include "registration/hand_over.h"

#include "controls/controls.h"
#include "formats/haita_lock.h"
#include "formats/kidou_menu_list.h"
#include "program/program.h"
#include "registration/touroku_opening.h"

namespace kv {
namespace {

void RunStep(Program& p, const StartupSteps::Step& step) {
  if (step) p.log.lastResult = step(p);
}

}  // namespace

bool ReleaseHeldRecordLock(Program& p) {
  if (p.store.lockLevel < 3 || p.record.recordLockHeld != kHaitaHeld) return false;
  ReleaseRecordLock(p);
  return true;
}

HandOver HandOverBeforeLaunch(Program& p, bool savePending) {
  // Also keys queued before delayed writing was switched off. Written, the
  // queue is emptied: a launch that fails leaves the program running, and
  // its close must not write the same keys again.
  if (p.form().LBtienIndex->Items().Count() > 0) {
    RunStep(p, p.steps.writeTienIndexKeys);
    p.form().LBtienIndex->Items().Clear();
  }
  if (savePending && p.websyozou.pendingListLoaded != 0) {
    RunStep(p, p.steps.saveWebsyozouPendingList);
  }
  HandOver done;
  done.recordLockReleased = ReleaseHeldRecordLock(p);
  return done;
}

void UpdateRunningProgramsLine(Program& p, int mode) {
  if (p.steps.updateKidouMenuList) p.log.lastResult = p.steps.updateKidouMenuList(p, mode);
}

void ResumeAfterFailedLaunch(Program& p, const HandOver& handOver) {
  if (handOver.recordLockReleased) TakeRecordLock(p, p.record.tourokuNumber);
  UpdateRunningProgramsLine(p, kKidouMenuEnter);
}

}  // namespace kv
