#include "formats/haita_lock.h"

#include <vector>

#include "formats/record_slot.h"
#include "platform/cp932.h"
#include "platform/file_errors.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kv {
namespace {

// A per-record lock waits five times after its first look, whatever the
// retry count says.
constexpr int kTourokuNumberWaits = 5;
constexpr int kMaxRetryCount = 30;
constexpr int kDefaultRetryCount = 5;
constexpr int64_t kLookIntervalMs = 1000;

std::string LockContent(int owner) { return EncodeCp932(IntText(owner) + u"\r\n"); }

// Only the first line is ever read; a first line that is not a number reads
// as owner 0. The owner is compared in 64 bits, so a huge number in a
// damaged file never wraps onto a real terminal number.
bool IsFreeFor(std::string_view bytes, int owner) {
  std::vector<std::u16string> lines = SplitLines(DecodeCp932(bytes));
  return lines.empty() || LeadingInt(lines[0]) == owner;
}

void ReportFileError(StoreContext& ctx, const std::u16string& text) {
  if (ctx.fileError) ctx.fileError(text);
}

void ShowWaitSign(StoreContext& ctx, bool shown) {
  if (ctx.haitaWait) ctx.haitaWait(shown);
}

enum class Look { kTaken, kHeld, kFileError };

// One look at the lock, taking it when it is free. The exclusive create
// decides, with no look before it: on a network share an existence test may
// be answered from a cache, and a free lock then costs one create.
Look LookAndTake(StoreContext& ctx, const std::u16string& path, int owner,
                 std::u16string& error) {
  Files& files = *ctx.services.files;
  // A lock released between our create and our read is looked at again at
  // once; one that keeps coming and going counts as held.
  for (int attempt = 0; attempt < 3; ++attempt) {
    FileStatus created = files.CreateLockFile(path, LockContent(owner));
    if (created == FileStatus::kOk) return Look::kTaken;
    if (created != FileStatus::kExists) {
      error = FileCreateErrorText(path);
      return Look::kFileError;
    }
    std::string bytes;
    FileStatus read = files.ReadWhole(path, bytes);
    if (read == FileStatus::kNotFound) continue;
    if (read != FileStatus::kOk) {
      error = FileOpenErrorText(path);
      return Look::kFileError;
    }
    if (!IsFreeFor(bytes, owner)) return Look::kHeld;
    if (files.ReplaceLockFile(path, LockContent(owner)) != FileStatus::kOk) {
      error = FileCreateErrorText(path);
      return Look::kFileError;
    }
    return Look::kTaken;
  }
  return Look::kHeld;
}

// HELD_ELSEWHERE (when given) tells a refusal after every wait from one
// that met a file error.
int TakeLock(StoreContext& ctx, const std::u16string& path, int owner, int maxWaits,
             bool* heldElsewhere = nullptr) {
  int result = kHaitaRefused;
  int waits = 0;
  for (;;) {
    std::u16string error;
    Look look = LookAndTake(ctx, path, owner, error);
    if (look == Look::kTaken) {
      result = kHaitaHeld;
      break;
    }
    if (look == Look::kFileError) {
      ReportFileError(ctx, error);
      break;
    }
    ctx.services.clock->SleepMs(kLookIntervalMs);
    if (++waits > maxWaits) {
      if (heldElsewhere != nullptr) *heldElsewhere = true;
      break;
    }
    ShowWaitSign(ctx, true);
  }
  ShowWaitSign(ctx, false);
  return result;
}

int ReleaseLock(StoreContext& ctx, const std::u16string& path, int owner) {
  Files& files = *ctx.services.files;
  std::string bytes;
  if (files.ReadWhole(path, bytes) == FileStatus::kOk && IsFreeFor(bytes, owner)) {
    files.Delete(path);
  }
  return kHaitaReleased;
}

void CapRetryCount(StoreContext& ctx) {
  if (ctx.lockRetryCount > kMaxRetryCount) ctx.lockRetryCount = kMaxRetryCount;
}

}  // namespace

std::u16string HaitaLockPath(const StoreContext& ctx, std::u16string_view name) {
  return ctx.gyoumuDrive + u"\\KURAVELGYO\\HAITA41\\" + std::u16string(name) + u"_H.txt";
}

std::u16string TourokuNumberLockName(int accession) { return u"ZN" + IntText(accession); }

int LockHaita(StoreContext& ctx, std::u16string_view name, int owner, int type) {
  const std::u16string path = HaitaLockPath(ctx, name);
  if (type == kHaitaRelease) return ReleaseLock(ctx, path, owner);
  if (type != kHaitaTake) return kHaitaRefused;
  CapRetryCount(ctx);
  const int retries = ctx.lockRetryCount < 1 ? kDefaultRetryCount : ctx.lockRetryCount;
  bool heldElsewhere = false;
  const int result = TakeLock(ctx, path, owner, retries, &heldElsewhere);
  if (heldElsewhere && ctx.lockRefused && ctx.refusalToldByCaller == 0) {
    // Who holds it, as the file says now.
    std::string bytes;
    std::u16string holder;
    if (ctx.services.files->ReadWhole(path, bytes) == FileStatus::kOk) {
      std::vector<std::u16string> lines = SplitLines(DecodeCp932(bytes));
      if (!lines.empty()) holder = IntText(LeadingInt(lines[0]));
    }
    ctx.lockRefused(path, holder);
  }
  return result;
}

int LockTourokuNumber(StoreContext& ctx, int accession, int owner, int type) {
  if (!IsStoreAccession(accession)) return type == kHaitaRelease ? kHaitaReleased : kHaitaRefused;
  const std::u16string path = HaitaLockPath(ctx, TourokuNumberLockName(accession));
  switch (type) {
    case kHaitaRelease:
      return ReleaseLock(ctx, path, owner);
    case kHaitaTakeOver:
      // The user has confirmed: whoever holds the record loses the lock.
      ctx.services.files->Delete(path);
      [[fallthrough]];
    case kHaitaTake:
      CapRetryCount(ctx);
      return TakeLock(ctx, path, owner, kTourokuNumberWaits);
    default:
      return kHaitaRefused;
  }
}

int HaitaLock::Take(int minLevel) {
  if (ctx_.lockLevel < minLevel) {
    releaseDue_ = true;
    return kHaitaHeld;
  }
  const int result = LockHaita(ctx_, name_, ctx_.terminalNumber, kHaitaTake);
  releaseDue_ = result == kHaitaHeld;
  return result;
}

void HaitaLock::Release() {
  if (!releaseDue_) return;
  releaseDue_ = false;
  LockHaita(ctx_, name_, ctx_.terminalNumber, kHaitaRelease);
}

}  // namespace kv
