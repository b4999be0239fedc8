/*
 * Builds the full path of a sibling program and hands it to the launcher; the overload taking a
 * Program only supplies its launcher and system drive to the other.
 */
#include "environment/suite_launch.h"

#include "platform/services.h"
#include "platform/text.h"
#include "program/program.h"

namespace kv {

int OverlaySuiteProgram(Program& p, std::u16string_view file, std::u16string_view argText) {
  return OverlayLaunch(p, SuiteProgramPath(p, file), argText);
}

int RunBranchSettings(Launcher& launcher, std::u16string_view systemDrive, int listKind) {
  // The two arguments are passed as separate list entries, so no text is split here.
  return launcher.RunAndWait(SuiteBinPath(systemDrive, u"kv41branchenv.exe"),
                              {u"18", IntText(listKind)});
}

int RunBranchSettings(Program& p, int listKind) {
  return RunBranchSettings(*p.services().launcher, p.drives.systemDrive, listKind);
}

}  // namespace kv
