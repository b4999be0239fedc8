#pragma once
// The temporary files of whole-file writes and exclusive creates, named so
// that their owner can be told:
//
//   "." + target name (cut) + ".kvtmp_" + computer + "_" + machine and boot
//   ids (8 + 8 hex digits) + "_" + process id + "_" + process start time +
//   "_" + counter
//
// e.g. ".BSYOSIn24.kvtmp_PC-07_3fa2b1c94e0d7a12_4711_982334_0". The computer
// is the host name (letters, digits and "-" kept, anything else made "-"),
// the machine id that of /etc/machine-id, the boot id that of the running
// kernel, the start time the process's own (in clock ticks since boot), so
// that a process id used again by a later process is not taken for the
// owner.
//
// A writer killed between its temporary file and the rename or link leaves
// that file behind (never a cut or half-written target). The first write
// into a folder in a run of the program sweeps the folder's leftovers of
// this computer whose owner is gone: made before the last boot, or by a
// process that no longer runs. Temporaries of other computers are left
// alone: whether their writer still runs cannot be told from here. So are
// the temporaries of the older form "." + name + ".kvtmp" + pid + "_" +
// counter, which name no computer.
#include <string>
#include <string_view>

namespace kv {

// A fresh temporary name for a file about to be written as TARGET.
std::string TemporaryFileName(std::string_view target);

// True for a name of either form above.
bool IsTemporaryFileName(std::string_view name);

// True for a temporary file of this computer whose writer no longer runs.
bool IsAbandonedTemporary(std::string_view name);

// Removes from the folder DIRFD the temporaries IsAbandonedTemporary finds;
// how many were removed.
int SweepAbandonedTemporaries(int dirfd);

}  // namespace kv
