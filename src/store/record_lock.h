#pragma once
// The per-record lock at the opening of a number, with the librarian's
// take-over question. The lock files themselves are formats/haita_lock.h.
#include "formats/store_context.h"

namespace kv {

// Takes the per-record lock of ACCESSION. When the lock is held elsewhere,
// tells the user that another terminal may be working on the item and asks
// "作業を継続しますか?" through CTX.services.messages; Yes takes the lock
// over. Returns the new `recordLockHeld`: kHaitaHeld (also when lockLevel is
// below 3 and no lock is taken), kHaitaDeclined when the user declined (the
// opening then fails), kHaitaRefused when even the take-over was refused.
int TakeTourokuNumberLock(StoreContext& ctx, int accession);

}  // namespace kv
