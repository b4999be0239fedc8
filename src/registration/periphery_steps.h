#pragma once
// The application shell's exchanges with the rest of the suite, wired into
// the program: the running-programs line and the update check of the
// start-up and the close, the window layout of the start-up, the first
// activation and the close, the menu launches, the layout commands, the
// gestures and the draggable panels.
namespace kv {

class Program;

// Fills checkMenuUpdate, updateKidouMenuList, loadWindowLayout,
// activateWindowLayout and saveWindowLayout in PROGRAM's start-up steps and
// points the menu items, the gestures and the panels' mouse events at their
// handlers.
void InstallPeripherySteps(Program& program);

}  // namespace kv
