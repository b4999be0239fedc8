/*
 * Carries values between the store routines and the controls of TMainForm, so that neither side
 * handles the other directly. The read wrappers call the store routine with a local result, then
 * copy that result into a memo, labels or the caller's variables; the write wrapper gathers the
 * control values first and passes them on. The caller gets the store routine's result code back in
 * each case. The last part works the other way round: it installs callbacks in the context,
 * through which waits, file errors and refused locks reach the form.
 */
#include "store/store_form.h"

#include <memory>
#include <string>

#include "form/main_form.h"
#include "formats/block_file.h"
#include "formats/record_slot.h"
#include "formats/store_state.h"
#include "platform/text.h"

namespace kv {
namespace {

// The text comes by reference, so the callers may run the read inside the same argument list: the
// read has ended before this body looks at slotText, whatever order the arguments are evaluated
// in.
int ReadSlotToMemo(int result, std::u16string& slotText, Memo& memo) {
  if (result == kRecordRead) memo.SetText(std::move(slotText));
  return result;
}

}  // namespace

int ReadBsyosiRecordToMemo(StoreContext& ctx, int accession, Memo& memo) {
  std::u16string slotText;
  return ReadSlotToMemo(ReadBsyosiRecord(ctx, accession, slotText), slotText, memo);
}

int ReadLsyosiRecordToMemo(StoreContext& ctx, int accession, Memo& memo) {
  std::u16string slotText;
  return ReadSlotToMemo(ReadLsyosiRecord(ctx, accession, slotText), slotText, memo);
}

void ApplyTourokuStatusToForm(TMainForm& form, int accession,
                              const TourokuStatusEffects& effects,
                              const TourokuStatusTargets& targets) {
  // The number alone decides these two captions, not the outcome of a read. A number outside the
  // store's range leaves the captions of the previous record standing.
  if (IsStoreAccession(accession)) {
    if (form.Lzfni) form.Lzfni->SetCaption(u"Zfni=" + IntText(BlockOfAccession(accession)));
    if (form.Lzdni) form.Lzdni->SetCaption(u"Zdni=" + IntText(IndexInBlock(accession)));
  }
  // The test asks whether a value is present, not whether it is non-zero: a present 0 is copied
  // and resets the mode, while an absent value keeps the old one.
  if (effects.zyosekiMode) targets.zyosekiMode = *effects.zyosekiMode;
  if (effects.showKaritouroku && form.Lkaritouroku) {
    form.Lkaritouroku->Show();
    form.Lkaritouroku->SetHint(effects.karitourokuHint);
  }
  if (effects.webDisplayLevel) targets.webDisplayLevel = *effects.webDisplayLevel;
}

int ReadTourokuStatusToForm(StoreContext& ctx, StoreState& state, TMainForm& form,
                            int accession, const TourokuStatusTargets& targets) {
  TourokuStatusEffects effects;
  const int result = ReadTourokuStatus(ctx, state, accession, effects);
  // Applied whatever the result is, so the block and index captions follow the requested number
  // even when the read failed.
  ApplyTourokuStatusToForm(form, accession, effects, targets);
  return result;
}

TourokuStatusFormValues TourokuStatusValuesFromForm(const TMainForm& form,
                                                    int webDisplayLevel) {
  TourokuStatusFormValues values;
  // A null control leaves the field at the default that TourokuStatusFormValues gives it.
  if (form.CBzyoseki) values.zyosekiTag = form.CBzyoseki->Tag();
  if (form.Ebunrui2) values.bunrui2Text = form.Ebunrui2->Text();
  if (form.Esize) values.sizeText = form.Esize->Text();
  values.webDisplayLevel = webDisplayLevel;
  if (form.Lwebsyozou) values.websyozouTag = form.Lwebsyozou->Tag();
  return values;
}

int WriteTourokuStatusFromForm(StoreContext& ctx, StoreState& state, const TMainForm& form,
                               int accession, int webDisplayLevel) {
  return WriteTourokuStatus(ctx, state, accession,
                            TourokuStatusValuesFromForm(form, webDisplayLevel));
}

void ShowEbaseLabels(TMainForm& form, const EbaseLabelTexts& labels) {
  if (form.Llastzn) form.Llastzn->SetCaption(labels.llastzn);
  if (form.Ltotalzn) form.Ltotalzn->SetCaption(labels.ltotalzn);
}

int LoadEbaseCountersToForm(StoreContext& ctx, StoreState& state, TMainForm& form) {
  EbaseLabelTexts labels;
  const int result = LoadEbaseCounters(ctx, state, labels);
  if (result == kEbaseDone) ShowEbaseLabels(form, labels);
  return result;
}

int UpdateEbaseCountersOnForm(StoreContext& ctx, StoreState& state, TMainForm& form,
                              int accession, bool existingRecord) {
  EbaseLabelTexts labels;
  const int result = UpdateEbaseCounters(ctx, state, accession, existingRecord, labels);
  if (result == kEbaseDone) ShowEbaseLabels(form, labels);
  return result;
}

void WireHaitaWaitSign(StoreContext& ctx, TMainForm& form) {
  // The callbacks are kept in ctx after this call returns, so they capture the form's address by
  // value.
  TMainForm* f = &form;
  // The window is not serviced during the one-second waits; the model's
  // change notice is what lets the window repaint the sign at once.
  ctx.haitaWait = [f](bool shown) {
    if (f->Lhaitawait) f->Lhaitawait->SetVisible(shown);
  };
  ctx.fileError = [f](std::u16string_view text) {
    f->App().ShowMessageBox(MsgKind::kError, text);
  };
  // A lock left by a terminal that stopped stays until someone removes it;
  // every later save of this run would wait and be refused the same way,
  // so the librarian hears of it once.
  auto told = std::make_shared<bool>(false);
  // The flag lives in a shared_ptr, so copies of this callback share it and the box does not come
  // back through a copy.
  ctx.lockRefused = [f, told](std::u16string_view lockFile, std::u16string_view holder) {
    // The flag is set before the box opens; a second refusal that arrives while the box is up
    // returns here.
    if (*told) return;
    *told = true;
    f->App().ShowMessageBox(MsgKind::kWarning, LockRefusedMessage(lockFile, holder),
                            kLockRefusedCaption);
  };
}

std::u16string LockRefusedMessage(std::u16string_view lockFile, std::u16string_view holder) {
  return u"他の端末が使用中のため、共有ファイルを更新できませんでした。\n\n"
         u"ロックファイル：" + std::u16string(lockFile) + u"\n"
         u"使用中の端末：" + (holder.empty() ? std::u16string(u"不明") :
                               u"端末番号 " + std::u16string(holder)) + u"\n\n"
         u"その端末が停止したままの場合は、その端末でこのメニューを起動して終了するか、"
         u"管理者に連絡してロックファイルを確認して下さい。"
         u"それまでは登録数などが更新されないことがあります。\n"
         u"（このお知らせは、このメニューを終了するまで再び表示しません。）";
}

}  // namespace kv
