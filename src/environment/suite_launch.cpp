#include "environment/suite_launch.h"

#include "platform/services.h"
#include "platform/text.h"
#include "program/program.h"

namespace kv {

std::u16string SuiteBinPath(std::u16string_view systemDrive, std::u16string_view file) {
  return std::u16string(systemDrive) + u"\\KV41\\Bin\\" + std::u16string(file);
}

int OverlaySuiteProgram(Program& p, std::u16string_view file, std::u16string_view argText) {
  Launcher* launcher = p.services().launcher;
  if (launcher == nullptr) return -1;
  return launcher->Overlay(SuiteBinPath(p.drives.systemDrive, file), SplitLaunchArgs(argText));
}

int RunBranchSettings(Launcher* launcher, std::u16string_view systemDrive, int listKind) {
  if (launcher == nullptr) return -1;
  return launcher->RunAndWait(SuiteBinPath(systemDrive, u"kv41branchenv.exe"),
                              {u"18", IntText(listKind)});
}

int RunBranchSettings(Program& p, int listKind) {
  return RunBranchSettings(p.services().launcher, p.drives.systemDrive, listKind);
}

}  // namespace kv
