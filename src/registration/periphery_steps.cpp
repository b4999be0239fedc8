/*
 * Fills the start-up step slots with small adapters to the suite and window-layout functions, then
 * wires menus, gestures and panels. The adapters receive the Program at each call and capture
 * nothing.
 */
#include "registration/periphery_steps.h"

#include "environment/kidou_menu_list.h"
#include "environment/window_layout.h"
#include "program/program.h"
#include "registration/gestures.h"
#include "registration/menu_launches.h"

namespace kv {

void InstallPeripherySteps(Program& program) {
  StartupSteps& s = program.steps;
  s.checkMenuUpdate = [](Program& p) { return CheckMenuUpdate(p.services(), p.drives.systemDrive); };
  s.updateKidouMenuList = [](Program& p, int mode) {
    return UpdateKidouMenuList(p.store, kProgramNumber, mode);
  };
  // The step has to return a number, so it reports 0 whatever LoadWindowLayout met.
  s.loadWindowLayout = [](Program& p) {
    LoadWindowLayout(p);
    return 0;
  };
  s.activateWindowLayout = [](Program& p) { return ActivateWindowLayout(p); };
  s.saveWindowLayout = [](Program& p) {
    SaveWindowLayout(p, 0);
    return 0;
  };
  WireMenuLaunches(program);
  WireWindowLayoutMenu(program);
  WireGesturesAndPanels(program);
}

}  // namespace kv
