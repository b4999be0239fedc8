#pragma once
// The registration work's module values that no other subsystem holds: the
// number the ▲ and ▼ searches start from, the cancel under way, and the
// school of the last barcode scanned. The open number itself, its lock and
// its flags are the program's OpenRecord. All of it is zero when the
// program starts.
namespace kv {

struct RegistrationState {
  // The number ▲ and ▼ search from: the last number opened or found.
  int lastTourokuNumber = 0;
  // 1 from the start of a cancel or close command until the accession field
  // gains the focus; meanwhile the opening of a number, the lookup, the exit
  // from the lookup field and the reference panel's cancel only clear it.
  int cancelPending = 0;
  // The school the last scanned item belongs to: 0 after a failed
  // conversion or a refused other school's item.
  int scanSchoolNumber = 0;
};

}  // namespace kv
