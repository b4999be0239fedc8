#pragma once
// The record store as the form sees it: one wrapper per store routine that
// puts the routine's results into the controls, so that the opening of a
// number, the reference panel, the save and the start-up do not repeat the
// form effects. The store routines themselves touch no control.
//
// Every wrapper returns the store routine's own result unchanged. The form
// is built from the whole control table: a missing control is a programming
// error that fails loudly, never a value written nowhere.
#include <string_view>

#include "formats/ebase_counters.h"
#include "formats/store_context.h"
#include "formats/touroku_status.h"

namespace kv {

class Memo;
class TMainForm;
struct StoreState;

// ---- Slots ----

// Reads the bibliographic slot of ACCESSION into MEMO. The caller chooses the
// memo: `Mbsyosi` for every opening of a number, `Mbsansyou` only for the
// reference to another record (never by which panel is visible). On 1 the
// memo holds the slot text with its "00," and number prefix and its line end;
// on any other result it is left untouched.
int ReadBsyosiRecordToMemo(StoreContext& ctx, int accession, Memo& memo);
// The same for the holdings slot; the caller passes `Mlsyosi`.
int ReadLsyosiRecordToMemo(StoreContext& ctx, int accession, Memo& memo);

// ---- Registration status ----

// The form-side values a status read sets: they live with the form's
// handlers, not in the store.
struct TourokuStatusTargets {
  int& zyosekiMode;      // 0 normal, 1 withdrawn, 2 missing
  int& webDisplayLevel;  // 0, 10, 20 or 30
};

// Puts what a status read of ACCESSION gave into the form: `Lzfni` and
// `Lzdni` show the block and the record index of ACCESSION ("Zfni=" + block,
// "Zdni=" + index) for a number 1 to 999,999; EFFECTS set `zyosekiMode`
// (withdrawn or missing), show `Lkaritouroku` with its hint (provisional)
// and set `webDisplayLevel`. Whatever EFFECTS leave unset stays as it was.
void ApplyTourokuStatusToForm(TMainForm& form, int accession,
                              const TourokuStatusEffects& effects,
                              const TourokuStatusTargets& targets);

// ReadTourokuStatus of ACCESSION (it clears kariTourokuFlag), then its
// effects applied to the form as above; returns the reader's result.
int ReadTourokuStatusToForm(StoreContext& ctx, StoreState& state, TMainForm& form,
                            int accession, const TourokuStatusTargets& targets);

// The form values a status write stores: the Tag of `CBzyoseki`, the texts of
// `Ebunrui2` and `Esize`, WEB_DISPLAY_LEVEL and the Tag of `Lwebsyozou`.
TourokuStatusFormValues TourokuStatusValuesFromForm(const TMainForm& form,
                                                    int webDisplayLevel);

// WriteTourokuStatus of ACCESSION with the values gathered from the form.
int WriteTourokuStatusFromForm(StoreContext& ctx, StoreState& state, const TMainForm& form,
                               int accession, int webDisplayLevel);

// ---- Counters ----

// `Llastzn` gets the highest accession number, `Ltotalzn` the total.
void ShowEbaseLabels(TMainForm& form, const EbaseLabelTexts& labels);

// LoadEbaseCounters (start-up) and UpdateEbaseCounters (end of a save); on
// success (0) the two captions are shown, on a failure both labels keep
// theirs.
int LoadEbaseCountersToForm(StoreContext& ctx, StoreState& state, TMainForm& form);
int UpdateEbaseCountersOnForm(StoreContext& ctx, StoreState& state, TMainForm& form,
                              int accession, bool existingRecord);

// ---- Lock waits and file errors ----

// Points the context's waiting sign at `Lhaitawait` (shown while a lock held
// elsewhere is waited for, hidden when the wait ends) and its file errors at
// the error display of the form's application, so that the model knows a
// modal box is open; a named lock held by another terminal is told of once
// (LockRefusedMessage). FORM must outlive every later use of CTX's lock
// routines; the start-up wires them once the form exists.
void WireHaitaWaitSign(StoreContext& ctx, TMainForm& form);

// The warning shown, once per run, when a named lock whose refusal no box
// of its caller tells (the counters', an index bucket's, the running-programs
// list's) is refused because another terminal holds it; WireHaitaWaitSign
// wires it. HOLDER empty: unknown.
inline constexpr std::u16string_view kLockRefusedCaption = u"排他制御の確認";
std::u16string LockRefusedMessage(std::u16string_view lockFile, std::u16string_view holder);

}  // namespace kv
