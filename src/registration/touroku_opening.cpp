#include "registration/touroku_opening.h"

#include <initializer_list>
#include <string>

#include "controls/controls.h"
#include "formats/haita_lock.h"
#include "formats/material_barcode.h"
#include "formats/operation_log.h"
#include "formats/touroku_status.h"
#include "platform/text.h"
#include "program/program.h"
#include "program/registration_state.h"
#include "registration/kobetu_defaults.h"
#include "registration/price_handlers.h"
#include "store/entry_form_reset.h"
#include "store/fetched_syosi_form.h"
#include "store/kobetu_parser.h"
#include "store/record_lock.h"
#include "store/store_form.h"
#include "store/syosi_parser.h"
#include "store/record_memos.h"

namespace kv {
namespace {

void EnablePanels(TMainForm& f, bool enabled) {
  f.Psyosi->SetEnabled(enabled);
  f.PbaseData->SetEnabled(enabled);
}

void EmptyAndFocusEznum(TMainForm& f) {
  f.Eznum->SetText(u"");
  f.Eznum->SetFocus();
}

// The barcode settings with the terminal's school-number option as the
// option box shows it now (the librarian may change it at any time).
BarcodeFormat CurrentBarcodeFormat(Program& p) {
  BarcodeFormat format = p.barcode;
  format.schoolOption = p.form().CBschool->ItemIndex();
  return format;
}

void LogFailure(Program& p, std::u16string_view message, int n, int result) {
  LogDetail(p, 9, u"121", u"004", message, IntText(n) + u"/" + IntText(result));
}

bool AnyRemarkMarker(const SyosiState& s) {
  return s.kinkanMarkPos > 0 || s.syosiNasiMarkPos > 0 || s.ndlResearchMarkPos > 0 ||
         s.opacResearchMarkPos > 0;
}

// Both stored records of a number in use into the form. False when the
// bibliographic slot cannot be read: the opening stops there.
bool LoadRegisteredRecord(Program& p, int n) {
  TMainForm& f = p.form();

  // Always the record memo, whatever panel is shown: the reference memo is
  // only for the reference to another record.
  const int b = ReadBsyosiRecordToMemo(p.store, n, *f.Mbsyosi);
  p.log.lastResult = b;
  if (b < 0) {
    f.Mbsyosi->SetText(std::u16string(kSyosiErrorMemoText));
    p.record.recordModified = 0;
    EnablePanels(f, false);
    return false;
  }
  if (b == kRecordRead) {
    // The parser fills only the fields the record has: whatever the form
    // held (a kept record, hand-over data) must not mix into this one.
    ClearSyosiRecordControls(f);
    LoadSyosiMemoToForm(p);
    if (AnyRemarkMarker(p.syosi) && !f.Eisbn->Text().empty()) {
      f.Ejan->SetText(f.Eisbn->Text());
    }

    const int h = ReadLsyosiRecordToMemo(p.store, n, *f.Mlsyosi);
    p.log.lastResult = h;
    if (h == kRecordRead) {
      LoadKobetuMemoToForm(p);
      p.record.recordModified = 1;
    } else {
      p.record.recordModified = 0;
      Info(p, kKobetuMissingMessage);
      LogFailure(p, u"個別館書誌データ不在！", n, h);
    }
    // A stored record without a book mark takes it from the author.
    if (f.Etosyo->Text().empty()) SetTosyoKigouFromAuthor(p);
  }
  // kRecordNone: no bibliographic block file; the number opens with nothing loaded.
  if (f.CBchuwagaki->Checked()) Info(p, kOverwriteNoticeMessage);
  p.record.existingRecordFlag = 1;
  return true;
}

void SetEditingControls(Program& p) {
  TMainForm& f = p.form();
  const AppState& a = p.app;
  SetAccessionControlsEnabled(f, false);
  EnablePanels(f, true);
  if (f.Popac->Visible()) {
    f.Bopaccan->SetEnabled(true);
    f.Ejan->SetEnabled(true);
    f.Bjanenter->SetEnabled(true);
    // The commit commands follow when the lookup field is left.
    f.Ejan->SetFocus();
  } else {
    f.EbookN->SetFocus();
    const bool ordinary = !InWorkMode(a);
    for (Control* c : std::initializer_list<Control*>{f.N3, f.N4, f.N10, f.N30, f.Btouroku}) {
      c->SetEnabled(ordinary);
    }
    f.Bwebtouroku->SetEnabled(true);
  }
  f.Bcancel->SetEnabled(true);
  f.N5->SetEnabled(true);
  if (a.webKensakuMode == 1) {
    f.Bwktouroku->SetEnabled(true);
    f.Bwktouroku->SetFocus();
  }
  // The correction mode of caller code "si" registers through this button.
  if (a.callerSubMode == 2) {
    f.Bhatsave->SetEnabled(true);
    f.Bhatsave->SetFocus();
  }
}

// The opening; EXPECTED is the number ▲ or ▼ found (0 for a scanned or
// typed text). A found number that the conversion reads as another one
// (the last-five-digits option turns 100001 into 1) is not opened.
void OpenTourokuNumber(Program& p, int expected) {
  TMainForm& f = p.form();
  AppState& a = p.app;
  RegistrationState& reg = p.registration;

  if (f.Eznum->Text().empty()) {
    f.Eznum->SetFocus();
    return;
  }
  if (reg.cancelPending >= 1) {
    reg.cancelPending = 0;
    return;
  }
  const BarcodeFormat format = CurrentBarcodeFormat(p);
  if (expected != 0 &&
      DecodeMaterialBarcode(f.Eznum->Text(), format).accession != expected) {
    f.Eznum->SetFocus();
    return;
  }

  // The form is about to take another number: a lock still held for the
  // previous one goes now (the accession field is off while a number is
  // open, so only a path that skipped that gets here holding one).
  if (p.record.recordLockHeld == kHaitaHeld) ReleaseRecordLock(p);
  ResetFetchedSyosi(f, p.record, p.lookup, p.syosi, p.storeState, p.bunrui);
  EnablePanels(f, true);

  ApplyDefaultsOrSavedTaxRate(p);

  ShowFirstPages(f);
  a.zyosekiMode = 0;
  PutZyosekiState(*f.CBzyoseki, a.zyosekiMode);

  const DecodedBarcode decoded = DecodeMaterialBarcode(f.Eznum->Text(), format);
  reg.scanSchoolNumber = decoded.scanSchoolNumber;
  const int n = decoded.accession;
  p.record.tourokuNumber = n;
  if (n == 0) {
    if (!decoded.message.empty()) Info(p, decoded.message);
    Info(p, kBarcodeFormatMessage);
    EmptyAndFocusEznum(f);
    return;
  }
  if (OtherSchoolRefused(format, decoded)) {
    reg.scanSchoolNumber = 0;
    // Never opened: a save at close must not write another school's number.
    p.record.tourokuNumber = 0;
    Info(p, kOtherSchoolItemMessage);
    EmptyAndFocusEznum(f);
    EnablePanels(f, false);
    return;
  }

  f.Lznum->SetCaption(IntText(n));
  p.record.indexAccessionText = IntText(n);
  p.record.tourokuNumberText = AccessionText(n);
  f.Eznum->SetText(p.record.tourokuNumberText);
  reg.lastTourokuNumber = n;

  // The take-over question comes with the lock.
  if (TakeRecordLock(p, n) == kHaitaDeclined) {
    p.record.tourokuNumber = 0;
    EmptyAndFocusEznum(f);
    return;
  }

  TourokuStatusTargets targets{a.zyosekiMode, a.webDisplayLevel};
  const int r = ReadTourokuStatusToForm(p.store, p.storeState, f, n, targets);
  p.log.lastResult = r;
  if (r < 0) {
    p.record.recordModified = 0;
    Info(p, kTourokuStatusErrorMessage);
    EnablePanels(f, false);
    LogFailure(p, u"書誌登録管理ファイル参照失敗！", n, r);
    ReleaseRecordLock(p);
    return;
  }
  if (r == kTourokuInUse && !LoadRegisteredRecord(p, n)) {
    ReleaseRecordLock(p);
    return;
  }
  SetEditingControls(p);
  p.record.numberOpen = 1;
}

// ▲ and ▼ after the search: FOUND is the result of FindFreeTourokuNumber.
void OpenFoundNumber(Program& p, int found) {
  TMainForm& f = p.form();
  if (found < 1) {
    f.Eznum->SetFocus();
    return;
  }
  f.Eznum->SetText(IntText(found));
  p.registration.lastTourokuNumber = found;
  OpenTourokuNumber(p, found);
}

}  // namespace

int TakeRecordLock(Program& program, int n) {
  OpenRecord& record = program.record;
  if (record.recordLockHeld == kHaitaHeld) ReleaseRecordLock(program);
  record.recordLockHeld = TakeTourokuNumberLock(program.store, n);
  record.lockedTourokuNumber = n;
  return record.recordLockHeld;
}

// An opening that stops once the lock is taken gives the lock back too:
// nobody edits the number, and other terminals must not be warned about it.
void ReleaseRecordLock(Program& program) {
  OpenRecord& record = program.record;
  if (program.store.lockLevel >= 3 && record.recordLockHeld == kHaitaHeld) {
    LockTourokuNumber(program.store, record.lockedTourokuNumber, program.store.terminalNumber,
                      kHaitaRelease);
  }
  record.recordLockHeld = kHaitaReleased;
  record.lockedTourokuNumber = 0;
}

void SetAccessionControlsEnabled(TMainForm& form, bool enabled) {
  for (Control* c :
       std::initializer_list<Control*>{form.Bzup, form.Bzdown, form.Bznumenter, form.Eznum}) {
    c->SetEnabled(enabled);
  }
}

void EnterTourokuNumber(Program& program) { OpenTourokuNumber(program, 0); }

void EznumKeyPress(Program& program, char16_t& key) {
  if (key != u'\r') return;
  // Enter is no text of the field.
  key = 0;
  EnterTourokuNumber(program);
}

void EznumEnter(Program& program) { program.registration.cancelPending = 0; }

void BznumenterClick(Program& program) { EnterTourokuNumber(program); }

void BzupClick(Program& program) {
  const int last = program.registration.lastTourokuNumber;
  ShowFirstPages(program.form());
  OpenFoundNumber(program, FindFreeTourokuNumber(program.store, last + 1, 0));
}

void BzdownClick(Program& program) {
  TMainForm& f = program.form();
  const int last = program.registration.lastTourokuNumber;
  if (last <= 1) {
    f.Eznum->SetFocus();
    return;
  }
  ShowFirstPages(f);
  OpenFoundNumber(program, FindFreeTourokuNumber(program.store, last - 1, 1));
}

void WireTourokuOpening(Program& program) {
  TMainForm& f = program.form();
  Program* p = &program;
  f.Eznum->OnKeyPress = [p](char16_t& key) { EznumKeyPress(*p, key); };
  f.Eznum->OnEnter = [p] { EznumEnter(*p); };
  f.Bznumenter->OnClick = [p] { BznumenterClick(*p); };
  f.Bzup->OnClick = [p] { BzupClick(*p); };
  f.Bzdown->OnClick = [p] { BzdownClick(*p); };
}

}  // namespace kv
