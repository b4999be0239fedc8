#pragma once
// The running program with its window: Qt, the program settings, the real
// platform services, the program object with its form, the window, the
// event loop. main() is only this call.
#include <functional>
#include <string>
#include <vector>

namespace kv {

class Program;

// Where the start-up hooks in. The form's own events need no hook: its
// activation (FormActivate) and close query (FormCloseQuery) are the
// form's OnActivate and OnCloseQuery, which the window fires on the first
// activation and on the close box; FORM_CREATE assigns them.
struct ProgramHooks {
  // The form's creation handler (FormCreate): runs once, after the form and
  // its window are made and before the window shows. ARGS is the command
  // line without the program's own name. Closing the form here (or
  // returning false) ends the program without showing the window.
  std::function<bool(Program& program, const std::vector<std::u16string>& args)> formCreate;
};

// Runs the program; returns its exit code.
int RunProgram(int argc, char** argv, const ProgramHooks& hooks = {});

}  // namespace kv
