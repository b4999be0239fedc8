#pragma once
// The drive list at the start-up: read as formats/drive_list.h reads it,
// with the librarian told what was wrong.
#include "formats/drive_list.h"

namespace kv {

struct Services;

// Reads the drive list through S.files into DRIVES (ReadDriveList, with its
// results) and shows its notice, when it has one, as a plain message.
int LoadDriveList(Services& s, DriveState& drives);

}  // namespace kv
