// The process entry of the program core.
#include "startup/program_entry.h"

#include <exception>
#include <memory>

#include "platform/services.h"
#include "platform/text.h"
#include "program/app_state.h"
#include "program/program.h"
#include "startup/startup.h"

namespace kv {
namespace {

// The error display for what escaped a handler: its text, or an empty
// message for a thrown object that is no exception.
void ShowEscapedError(Program* program, const Services& services, std::u16string_view text) {
  if (program != nullptr) {
    program->application().ShowMessageBox(MsgKind::kError, text);
  } else {
    services.messages->Show(MsgKind::kError, text);
  }
}

}  // namespace

bool RefusedAsSecondCopy(const Services& services) {
  if (services.instance->Acquire(kInstanceName) != InstanceGuard::Result::kAlreadyRunning) {
    return false;
  }
  services.messages->Show(MsgKind::kError, kAlreadyRunningMessage, kAlreadyRunningCaption);
  return true;
}

int RunProgramCore(const Services& services, const std::vector<std::u16string>& args,
                   const EntryHooks& hooks) {
  if (RefusedAsSecondCopy(services)) return kExitAlreadyRunning;

  std::unique_ptr<Program> program;
  try {
    program = std::make_unique<Program>(services);
    InstallProgramSteps(*program);
    InstallFormHandlers(*program);
    if (hooks.beforeCreate) hooks.beforeCreate(*program);
    FormCreate(*program, args);
    if (!program->form().Closed() && !program->EndedByOverlay()) {
      if (hooks.messageLoop) {
        hooks.messageLoop(*program);
      } else {
        program->application().UserActivateWindow();
      }
    }
  } catch (const std::exception& e) {
    ShowEscapedError(program.get(), services, FromUtf8(e.what()));
  } catch (...) {
    ShowEscapedError(program.get(), services, u"");
  }
  if (program == nullptr) return kExitOk;
  // A launcher that cannot end the process (a test's) ends the run here,
  // where the process's own launcher has exited with code 0.
  if (program->EndedByOverlay()) return kExitOk;
  return program->app.exitCode;
}

std::vector<std::u16string> CommandLineArgs(int argc, const char* const* argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(FromUtf8(argv[i] != nullptr ? argv[i] : ""));
  return args;
}

}  // namespace kv
