#pragma once
// The start-up of the program as the headless driver (and the window) run
// it: what runs when the form is created, when the window is activated and
// when it is asked to close. The driver calls each hook that is set.
#include <functional>
#include <string>
#include <vector>

namespace kv {

class Program;

struct ProgramHooks {
  // The form's creation handler, with the command line (the arguments after
  // the program's name). Runs once, right after the program is made, before
  // the window is activated. The driver has already set the form's
  // OnActivate and OnCloseQuery to the two hooks below (when they are set);
  // onCreate may install handlers of its own instead.
  std::function<void(Program& program, const std::vector<std::u16string>& args)> onCreate;
  // The form's OnActivate: runs at every activation of the window.
  std::function<void(Program& program)> onActivate;
  // The form's OnCloseQuery: true lets the window close.
  std::function<bool(Program& program)> onCloseQuery;
};

// The program's own start-up: FormCreate, FormActivate, FormCloseQuery.
ProgramHooks DefaultProgramHooks();

}  // namespace kv
