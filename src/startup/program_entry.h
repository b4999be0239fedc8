#pragma once
// The process entry without the window: the single-instance guard, the one
// program with its form, the start-up, the message loop the caller runs,
// and the exit code. The window's main() fills in the platform services and
// the loop; tests run it with the test services.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Program;
struct Services;

inline constexpr std::u16string_view kAlreadyRunningMessage =
    u"既に起動しています！\nタスクバーを確認して下さい。";
inline constexpr std::u16string_view kAlreadyRunningCaption = u"確認";

// Exit codes: another copy is running (status 255 to the shell), or the
// program ended (also through an overlay launch).
inline constexpr int kExitAlreadyRunning = -1;
inline constexpr int kExitOk = 0;

struct EntryHooks {
  // Runs once the program is made, before its form is created: the window
  // puts the desktop size into program.app here. May be empty.
  std::function<void(Program& program)> beforeCreate;
  // Shows the window and runs the message loop until the form is closed
  // (the window's activation runs FormActivate through the form's
  // OnActivate). Not called when the start-up has already ended the
  // program. May be empty: the headless entry then only activates the
  // window once.
  std::function<void(Program& program)> messageLoop;
};

// The single-instance guard of the entry: true when the guard names another
// running copy; the "already running" box has then been shown and the
// program ends with kExitAlreadyRunning. False (go on) when this is the
// first copy or the guard cannot be used.
bool RefusedAsSecondCopy(const Services& services);

// The entry. SERVICES must stay live for the call; ARGS are the arguments
// after the program's path. Returns the exit code: kExitAlreadyRunning
// after the "already running" box when the guard names another copy; else
// kExitOk. When the guard cannot be used the program runs without it. An
// error that escapes the loop is shown as an error box and the program
// ends with kExitOk.
int RunProgramCore(const Services& services, const std::vector<std::u16string>& args,
                   const EntryHooks& hooks = {});

// The arguments after the program's path, from main's argv (UTF-8).
std::vector<std::u16string> CommandLineArgs(int argc, const char* const* argv);

}  // namespace kv
