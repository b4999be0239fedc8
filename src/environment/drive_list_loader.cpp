/*
 * Passes the notice from ReadDriveList to the user, whatever the result, and returns that result
 * unchanged.
 */
#include "environment/drive_list_loader.h"

#include <string>

#include "platform/services.h"

namespace kv {

int LoadDriveList(Services& s, DriveState& drives) {
  std::u16string notice;
  const int result = ReadDriveList(*s.files, drives, notice);
  if (!notice.empty()) s.messages->Info(notice);
  return result;
}

}  // namespace kv
