#pragma once
// Opening a path that may not leave a folder: every component, link and ".."
// is resolved beneath ROOT, so that a symbolic link inside a shared drive can
// never make a write land outside it.
#include <sys/types.h>

#include <string>

namespace kv {

// Opens REL (components separated by "/", "." for ROOT itself) beneath the
// folder descriptor ROOT, as openat(ROOT, REL, FLAGS, MODE) would, except that
// resolution never leaves ROOT: a ".." above it, an absolute link, or a
// relative link that climbs out fails with EXDEV; more than 40 links, ELOOP.
// Links that stay beneath are followed (the last component too, unless FLAGS
// hold O_NOFOLLOW or O_CREAT | O_EXCL). O_CLOEXEC is always added. The
// descriptor, or -1 with errno set.
//
// Uses openat2 with RESOLVE_BENEATH; where the kernel (or a sandbox) lacks
// it, the same rules are applied one component at a time.
int OpenBeneath(int root, const std::string& rel, int flags, mode_t mode = 0);

// For tests: resolve one component at a time even where openat2 exists.
void UseBeneathWalkForTest(bool walk);

}  // namespace kv
