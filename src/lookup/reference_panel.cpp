/*
 * Runs the panel that copies another registration's record into the open entry form, together with
 * buttons for web searches and pages. N30Click opens the panel and saves the web display level;
 * ReferOtherSyosi decodes the typed number and previews the record; BoksansyouClick then loads it,
 * or BcansansyouClick leaves and restores the level. These steps share lookup.sansyouNumber and
 * savedWebDisplayLevel, where -1 means nothing to restore.
 */
#include "lookup/reference_panel.h"

#include <string>

#include "controls/controls.h"
#include "formats/material_barcode.h"
#include "formats/ndl_search_page.h"
#include "formats/operation_log.h"
#include "lookup/web_lookup.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "program/program.h"
#include "store/entry_form_reset.h"
#include "store/store_form.h"
#include "store/record_memos.h"

namespace kv {
namespace {

void EnablePanels(TMainForm& f) {
  f.Psyosi->SetEnabled(true);
  f.PbaseData->SetEnabled(true);
}

// Takes a pointer to member, so the caller names the setting: &ProgramSettings::ndlId reads
// settings->ndlId.
ServiceHost HostOf(Program& p, ServiceHost ProgramSettings::*host) {
  return p.services().settings->*host;
}

}  // namespace

void ReferOtherSyosi(Program& p) {
  TMainForm& f = p.form();
  AppState& a = p.app;
  LookupState& lookup = p.lookup;
  // A reference that fails must not leave an earlier one's 参照する on:
  // it would load the failed number.
  f.Boksansyou->SetEnabled(false);

  // A copy, so the school chosen on the form applies to this decoding and p.barcode stays as it
  // was.
  BarcodeFormat format = p.barcode;
  format.schoolOption = f.CBschool->ItemIndex();
  const DecodedBarcode decoded = DecodeMaterialBarcode(f.Esansyounum->Text(), format);
  if (!decoded.message.empty()) Info(p, decoded.message);
  lookup.sansyouNumber = decoded.accession;
  p.registration.lastTourokuNumber = p.record.tourokuNumber;

  // Number 0 skips the status read; r then stays kTourokuFree and ends in the not-found message
  // below.
  int r = kTourokuFree;
  if (lookup.sansyouNumber != 0) {
    TourokuStatusTargets targets{a.zyosekiMode, a.webDisplayLevel};
    r = ReadTourokuStatusToForm(p.store, p.storeState, f, lookup.sansyouNumber, targets);
  }
  p.log.lastResult = r;
  if (r != kTourokuInUse) {
    Info(p, kReferenceNotFoundMessage);
    return;
  }
  const int b = ReadBsyosiRecordToMemo(p.store, lookup.sansyouNumber, *f.Mbsansyou);
  p.log.lastResult = b;
  if (b == kRecordRead) f.Boksansyou->SetEnabled(true);
}

void N30Click(Program& p) {
  TMainForm& f = p.form();
  f.Esansyounum->SetText(u"");
  f.Mbsansyou->SetText(u"");
  // The references read statuses, which set the web display level; leaving
  // without taking a record puts the open record's level back.
  p.lookup.savedWebDisplayLevel = p.app.webDisplayLevel;
  f.Psansyou->SetLeft(411);
  f.Psansyou->SetTop(5);
  f.Psansyou->Show();
  f.Esansyounum->SetFocus();
}

void EsansyounumKeyPress(Program& p, char16_t& key) {
  if (key != u'\r') return;
  // The zeroed key marks the Enter as used up; other keys pass through unchanged.
  key = 0;
  ReferOtherSyosi(p);
}

void BsanenterClick(Program& p) { ReferOtherSyosi(p); }

void BoksansyouClick(Program& p) {
  TMainForm& f = p.form();
  LookupState& lookup = p.lookup;
  f.Boksansyou->SetEnabled(false);
  f.Psansyou->Hide();
  // The referenced record's level goes with it.
  lookup.savedWebDisplayLevel = -1;
  ResetEntryForm(p, kResetAllKeepNumber);
  const int n = lookup.sansyouNumber;
  // Read again from the store, not taken from the preview. The holdings are tried only after the
  // bibliographic record was read, and the modified mark and log line need both.
  if (ReadBsyosiRecordToMemo(p.store, n, *f.Mbsyosi) == kRecordRead) {
    LoadSyosiMemoToForm(p);
    if (ReadLsyosiRecordToMemo(p.store, n, *f.Mlsyosi) == kRecordRead) {
      LoadKobetuMemoToForm(p);
      p.record.recordModified = 1;
      // With 120 open and 45 referenced, the detail reads "120→45".
      p.log.logDetail = IntText(p.record.tourokuNumber) + u"→" + IntText(n);
      WriteLogLine(p.services(), p.log, 0, u"128", u"064", u"書誌登録・他書誌参照",
                   p.log.logDetail);
    }
  }
  // Reached after a failed read as well, so the panels are enabled either way.
  EnablePanels(f);
  f.EbookN->SetFocus();
}

void BsanagainClick(Program& p) {
  TMainForm& f = p.form();
  f.Mbsansyou->SetText(u"");
  f.Esansyounum->SetText(u"");
  f.Esansyounum->SetFocus();
}

void BcansansyouClick(Program& p) {
  // A pending cancel uses up this click: the flag is cleared and the panel stays as it is.
  if (p.registration.cancelPending != 0) {
    p.registration.cancelPending = 0;
    return;
  }
  TMainForm& f = p.form();
  EnablePanels(f);
  f.Psansyou->Hide();
  // Restored once: the -1 keeps a later click from putting an old level back.
  if (p.lookup.savedWebDisplayLevel >= 0) {
    p.app.webDisplayLevel = p.lookup.savedWebDisplayLevel;
    p.lookup.savedWebDisplayLevel = -1;
  }
  f.EbookN->SetFocus();
}

void BndlagainClick(Program& p) { SearchWebSyosi(p, 1, 3); }

void BndlsaiClick(Program& p) {
  TMainForm& f = p.form();
  const std::u16string remarks = f.Etokki->Text();
  // Remarks "A" become "A／NDL再検索"; a further click appends the mark again.
  f.Etokki->SetText(remarks.empty() ? std::u16string(u"NDL再検索") : remarks + u"／NDL再検索");
}

void OpenWebPage(Program& p, std::u16string_view url, std::u16string_view refusedMessage) {
  if (url.empty() || !IsOpenableWebUrl(url)) {
    Info(p, refusedMessage);
    return;
  }
  // The browser runs on its own; its result is not looked at.
  p.services().launcher->OpenUrl(url);
}

void OpenAuthorityPage(Program& p, std::u16string_view name) {
  // An empty name ends quietly, whereas a refused URL shows a message.
  if (name.empty()) return;
  OpenWebPage(p, NdlAuthoritySearchUrl(HostOf(p, &ProgramSettings::ndlId), name),
              kNoAuthorityPageMessage);
}

void BndlWebClick(Program& p) {
  OpenWebPage(p, p.lookup.fetchedSyosi.syosiUri, kNoWebPageMessage);
}

void WireReferencePanel(Program& program) {
  TMainForm& f = program.form();
  Program* p = &program;
  auto on = [p](Control* c, void (*handler)(Program&)) {
    // p and handler are captured by value, as both go out of scope once the wiring returns; the
    // Program itself must outlive these handlers.
    c->OnClick = [p, handler] { handler(*p); };
  };
  on(f.N30, N30Click);
  on(f.Bsanenter, BsanenterClick);
  on(f.Boksansyou, BoksansyouClick);
  on(f.Bsanagain, BsanagainClick);
  on(f.Bcansansyou, BcansansyouClick);
  on(f.Bndlagain, BndlagainClick);
  on(f.Bndlsai, BndlsaiClick);
  on(f.BndlWeb, BndlWebClick);
  f.Esansyounum->OnKeyPress = [p](char16_t& key) { EsansyounumKeyPress(*p, key); };
}

}  // namespace kv
