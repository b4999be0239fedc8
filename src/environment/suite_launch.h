#pragma once
// Starting the suite's sibling programs (the launcher of platform/services.h:
// no shell, an argument list): a program of the suite's program folder
// systemDrive + "\KV41\Bin\", the argument text split at blanks ("28 14"
// gives the two arguments 28 and 14). An overlay launch ends this program
// when the program starts (kOverlayEndsNow: the caller returns at once);
// when the program could not be started the caller goes on.
#include <string>
#include <string_view>

#include "program/overlay_launch.h"

namespace kv {

class Launcher;
class Program;

// Overlay launch of FILE from the suite's program folder: kOverlayEndsNow
// when it started, else a negative code.
int OverlaySuiteProgram(Program& program, std::u16string_view file, std::u16string_view argText);

// The per-branch settings program "kv41branchenv.exe" "18 <LIST_KIND>" in
// wait mode (1 vendors, 2 acceptance kinds, 3 expense items, 4 separate
// locations, 5 shelves, 6 subjects, 8 material types): the window blocks
// until it ends; its exit code, or a negative code when it could not be
// started. The caller then reads the edited list again.
int RunBranchSettings(Launcher& launcher, std::u16string_view systemDrive, int listKind);
int RunBranchSettings(Program& program, int listKind);

}  // namespace kv
