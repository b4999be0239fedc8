/*
 * Tries a plain take of the number's lock first and turns to the user only when that fails.
 */
#include "store/record_lock.h"

#include "formats/haita_lock.h"
#include "platform/services.h"

namespace kv {

int TakeTourokuNumberLock(StoreContext& ctx, int accession) {
  if (ctx.lockLevel < 3) return kHaitaHeld;
  // Any result other than kHaitaHeld leads to the question, whatever kept the lock from being
  // taken.
  if (LockTourokuNumber(ctx, accession, ctx.terminalNumber, kHaitaTake) == kHaitaHeld) {
    return kHaitaHeld;
  }
  MessageBoxes& messages = *ctx.services.messages;
  messages.Info(
      u"この資料は、他の端末で登録・修正中の可能性があります。\n"
      u"他の端末を確認して作業の重複があれば、\n登録（修正）を中止して下さい。");
  if (!messages.Confirm(u"作業を継続しますか?", u"登録（修正）の継続確認")) {
    return kHaitaDeclined;
  }
  return LockTourokuNumber(ctx, accession, ctx.terminalNumber, kHaitaTakeOver);
}

}  // namespace kv
