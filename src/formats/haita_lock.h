#pragma once
// Exclusive-use lock files (HaitaLock) in the shared lock folder
// gyoumuDrive + "\KURAVELGYO\HAITA41\": one file per guarded resource, named
// after the lock + "_H.txt", holding one line "<terminalNumber>" CR LF in
// code page 932. The per-record lock of accession n is named "ZN" + n.
//
// A lock is free when its file is missing, has no lines, or names the asking
// terminal. A look starts with the exclusive create of the lock file (the
// file appears whole or not at all, and a file that appeared meanwhile is
// never replaced), so two terminals looking at the same moment never both
// take a missing lock; only when the file is there is it read. Lock files
// are never flushed (Files::CreateLockFile). A lock held
// elsewhere is looked at again after each one-second wait: 6 looks for a
// per-record lock, lockRetryCount + 1 for a named lock, and one more wait
// after the last look before the refusal. A release deletes the file only when
// it is empty or names this terminal; another terminal's lock goes only
// through the user-confirmed take-over.
//
// Form effects: the waiting sign `Lhaitawait` through StoreContext::haitaWait;
// a lock file that cannot be read or written is reported once per request
// through StoreContext::fileError and the request is refused. A named lock
// still held elsewhere after its last look is handed to
// StoreContext::lockRefused, unless the caller tells of the failed write
// itself (LockRefusalToldByCaller). These routines show no box and ask
// nothing: the take-over question is the opening's (store/record_lock.h).
// Callers keep the result of LockHaita in `lockResult` and that of
// LockTourokuNumber in `recordLockHeld`.
#include <string>
#include <string_view>

#include "formats/store_context.h"

namespace kv {

// The third argument of both lock routines.
enum HaitaLockType : int {
  kHaitaTake = 1,
  kHaitaTakeOver = 2,  // per-record lock only
  kHaitaRelease = 9,
};

// Results: held, refused (or the lock file could not be read or written),
// and after a release; the take-over question's No (store/record_lock.h).
inline constexpr int kHaitaHeld = 1;
inline constexpr int kHaitaRefused = -1;
inline constexpr int kHaitaReleased = 0;
inline constexpr int kHaitaDeclined = 0;

// gyoumuDrive + "\KURAVELGYO\HAITA41\" + NAME + "_H.txt".
std::u16string HaitaLockPath(const StoreContext& ctx, std::u16string_view name);
// "ZN" + the accession number in decimal.
std::u16string TourokuNumberLockName(int accession);

// Named lock; TYPE 1 take or 9 release. Any other type is refused.
int LockHaita(StoreContext& ctx, std::u16string_view name, int owner, int type);

// Per-record lock of ACCESSION (1 to 999,999; any other number is refused,
// and its release does nothing); TYPE 1 take, 2 take over, 9 release.
int LockTourokuNumber(StoreContext& ctx, int accession, int owner, int type);

// Within its lifetime the caller tells the librarian itself, in its own
// box, when a write fails: a named lock refused meanwhile is not told
// again through StoreContext::lockRefused.
class LockRefusalToldByCaller final {
 public:
  explicit LockRefusalToldByCaller(StoreContext& ctx) : ctx_(ctx) { ++ctx_.refusalToldByCaller; }
  ~LockRefusalToldByCaller() { --ctx_.refusalToldByCaller; }
  LockRefusalToldByCaller(const LockRefusalToldByCaller&) = delete;
  LockRefusalToldByCaller& operator=(const LockRefusalToldByCaller&) = delete;

 private:
  StoreContext& ctx_;
};

// The named lock of one guarded write, released on every path. Take() runs
// the calling order of a guarded write: the lock is taken only when
// lockLevel is at least MIN_LEVEL, and the result is the writer's
// `lockResult`: kHaitaHeld go on, kHaitaRefused (write nothing). A lock taken, or one the
// level did not ask for, is released when the guard ends (the release only
// deletes this terminal's own or an empty lock file); a refused lock is not.
class HaitaLock final {
 public:
  HaitaLock(StoreContext& ctx, std::u16string name) : ctx_(ctx), name_(std::move(name)) {}
  ~HaitaLock() { Release(); }
  HaitaLock(const HaitaLock&) = delete;
  HaitaLock& operator=(const HaitaLock&) = delete;

  int Take(int minLevel);
  void Release();
  const std::u16string& Name() const { return name_; }

 private:
  StoreContext& ctx_;
  std::u16string name_;
  bool releaseDue_ = false;
};

}  // namespace kv
