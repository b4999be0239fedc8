/*
 * Reads whole files as bytes and leaves their formats to the helpers; the running-programs list is
 * rewritten under a lock, while the build list is only read.
 */
#include "environment/kidou_menu_list.h"

#include <string>

#include "formats/build_list.h"
#include "formats/haita_lock.h"
#include "formats/kidou_menu_list.h"
#include "platform/files.h"
#include "program/app_state.h"

namespace kv {

int UpdateKidouMenuList(StoreContext& ctx, int program, int mode) {
  // The lock object lives until the function returns, so the read and the replacement below happen
  // under one hold of the lock.
  HaitaLock lock(ctx, std::u16string(kKidouMenuLockName));
  if (lock.Take(1) != kHaitaHeld) return kKidouMenuLockRefused;
  Files& files = *ctx.services.files;
  const std::u16string path = KidouMenuListPath(ctx.gyoumuDrive, ctx.terminalNumber);
  std::string bytes;
  const FileStatus read = files.ReadWhole(path, bytes);
  // A list that exists but cannot be read is not replaced by a shorter one.
  if (read != FileStatus::kOk && read != FileStatus::kNotFound) return kKidouMenuDone;
  // A missing list counts as an empty one, so the rewrite starts from nothing.
  if (read == FileStatus::kNotFound) bytes.clear();
  files.ReplaceWhole(path, RewriteKidouMenuList(bytes, program, kProgramTitle, mode));
  return kKidouMenuDone;
}

int CheckMenuUpdate(Services& services, std::u16string_view systemDrive) {
  std::string bytes;
  if (services.files->ReadWhole(BuildListPath(systemDrive), bytes) != FileStatus::kOk) {
    return kNoBuildList;
  }
  return NewerBuildListed(bytes, kProgramNumber, kBuildNumber) == 1 ? kNewerBuildListed
                                                                    : kNoNewerBuild;
}

}  // namespace kv
