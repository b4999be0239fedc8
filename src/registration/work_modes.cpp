#include "registration/work_modes.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "environment/settings_lines.h"
#include "formats/hat_ukeire.h"
#include "formats/operation_log.h"
#include "formats/touroku_status.h"
#include "platform/file_errors.h"
#include "platform/text.h"
#include "program/program.h"
#include "program/registration_state.h"
#include "registration/commit_commands.h"
#include "registration/hand_over.h"
#include "registration/price_handlers.h"
#include "registration/touroku_opening.h"
#include "store/entry_form_reset.h"
#include "store/fetched_syosi_form.h"
#include "store/save_transaction.h"
#include "store/store_form.h"
#include "store/syosi_parser.h"
#include "store/record_memos.h"

namespace kv {
namespace {

// A hand-over line that stands for a missing value.
constexpr std::u16string_view kNoData = u"nodata";
// The web-search hand-over's last line that is read, and how many lines it
// needs at the least.
constexpr int kWebDataLastLine = 35;
constexpr int kWebDataMinLines = 29;

// A save of the open number by a work-mode button: kSaveDeclined stops the
// button at once, kSaveSlotFailed and kSaveGroupTaken (their messages have
// been shown and the typed record stays on the form) with the normal
// cursor. Any other result goes on.
bool SaveStops(Program& p, int result) {
  const bool kept = SaveKeepsRecordOpen(result);
  if (kept) NormalCursor(p);
  return result == kSaveDeclined || kept;
}

void LogSaveFailure(Program& p, std::u16string_view site) {
  p.log.logDetail = IntText(p.record.tourokuNumber);
  Log(p, 9, site, u"814", u"基本書誌不在", p.log.logDetail);
}

// A combo's item by the code of an order line: the item index is the code;
// a code with no such item leaves the combo without a selection.
void SelectItemByCode(ComboBox& combo, std::u16string_view field) {
  const int64_t code = LeadingInt(field);
  const int count = combo.Items().Count();
  combo.SetItemIndex(code >= 0 && code < count ? static_cast<int>(code) : -1);
}

// ---- Order receipt ----

// Steps 4 to 7 of the order panel's register and skip buttons.
void MoveToNextOrderLine(Program& p, std::u16string_view endSite, std::u16string_view callSite) {
  TMainForm& f = p.form();
  NormalCursor(p);
  if (f.LBhatkari->Items().Count() == 0) {
    f.Close();
    return;
  }
  ResetEntryForm(p, kResetAll);
  p.log.lastResult = FillFormFromHatLine(p, 1);
  if (p.log.lastResult < 0) {
    ReturnToOrderBook(p, endSite, callSite);
    return;
  }
  f.Lhatdatacount->SetCaption(IntText(f.LBhatkari->Items().Count()));
  Info(p, kHatNextItemMessage);
  f.Ejan->SetEnabled(false);
  f.Bjanenter->SetEnabled(false);
  SetAccessionControlsEnabled(f, true);
  f.Eznum->SetFocus();
}

// ---- Loan-list correction ----

// The buttons' steps after the save: the form cleared for the next item,
// which comes only from the list.
void ClearForNextKasiItem(Program& p) {
  TMainForm& f = p.form();
  ReleaseHeldRecordLock(p);
  ResetEntryForm(p, kResetAll);
  f.Ejan->SetEnabled(true);
  f.Bjanenter->SetEnabled(true);
  SetAccessionControlsEnabled(f, false);
}

void OpenNextKasiItemOrClose(Program& p) {
  p.log.lastResult = LoadNextKasiItem(p);
  if (p.log.lastResult == kKasiListEmpty) p.form().Close();
}

// What the end buttons of the panels do before they close the window.
void GiveUpRecord(Program& p) {
  p.record.recordModified = 0;
  p.registers.saitourokuMode = 0;
  p.form().BsaiOK->SetTag(-1);
}

// The end buttons of the order and web-search panels: a changed record is
// given up only after the librarian confirmed it; the close steps then run.
void EndWithoutSaving(Program& p) {
  NormalCursor(p);
  p.lookup.lookupBusy = 0;
  p.registration.cancelPending = 1;
  if (p.record.recordModified != 0 && !Confirm(p, kCancelQuestion, kCancelCaption)) return;
  GiveUpRecord(p);
  p.form().Close();
}

}  // namespace

int FillFormFromHatLine(Program& program, int drop) {
  TMainForm& f = program.form();
  ItemList& lines = f.LBhatkari->Items();
  program.record.numberOpen = 0;
  if (drop == 1 && lines.Count() > 0) lines.Delete(0);
  if (lines.Count() == 0) return kHatListEmpty;
  const std::vector<std::u16string> fields = SplitIntoSplter(f, lines.Get(0));
  if (fields.size() < static_cast<size_t>(kHatLineFields)) return kHatLineShort;

  f.Lhatnum->SetCaption(fields[0]);
  f.Ejan->SetText(fields[1]);
  f.Eisbn->SetText(fields[1]);
  SelectItemByCode(*f.CBmise, fields[2]);
  f.EbookN->SetText(fields[3]);
  f.EsrN->SetText(fields[4]);
  f.EwriterN->SetText(fields[5]);
  f.EpubN->SetText(fields[6]);
  f.EpubY->SetText(fields[7]);
  f.Eteika->SetText(fields[8]);
  RecalcPrices(program);
  SelectItemByCode(*f.CBhimoku, fields[9]);
  SelectItemByCode(*f.CBsiryou, fields[10]);
  f.Ebunrui->SetText(fields[11]);
  f.Ebunrui2->SetText(fields[11]);
  f.Ezenkoku->SetText(fields[12]);
  f.Lhatdate->SetCaption(fields[13]);
  f.Lukedate->SetCaption(fields[14]);
  return kHatLineFilled;
}

int AppendHatUkeireLine(Program& program) {
  TMainForm& f = program.form();
  const std::u16string line = HatUkeireLine(HatUkeireValues{
      f.Lhatnum->Caption(), f.Lhatdate->Caption(), f.Eukey->Text(), f.CBmise->Text(),
      f.CBhimoku->Text(), f.CBsiryou->Text()});
  f.LBhatukeire->Items().Clear();
  f.LBhatukeire->Items().Add(line);
  const std::u16string path = program.drives.dataDrive + std::u16string(kHatUkeireFile);
  if (AppendLineInPlace(*program.services().files, path, line) == FileStatus::kOk) {
    return kHatUkeireWritten;
  }
  // The acceptance is not recorded: the order book would show the item as
  // still on order, so the librarian must know.
  program.services().messages->Show(MsgKind::kError, FileOpenErrorText(path));
  program.log.logDetail = line;
  Log(program, 9, u"971", u"965", u"受入データ記録失敗", program.log.logDetail);
  return kHatUkeireFailed;
}

void BhatsaveClick(Program& program) {
  TMainForm& f = program.form();
  // Right after activation or after an item was handled no number is open:
  // there is nothing to register, only a number to scan.
  if (program.record.numberOpen == 0) {
    f.Eznum->SetFocus();
    return;
  }
  program.log.logDetail = IntText(program.record.tourokuNumber);
  const int r = SaveTourokuRecord(program, program.record.tourokuNumber, kSaveKeepForm);
  program.log.lastResult = r;
  if (SaveStops(program, r)) return;
  ReleaseHeldRecordLock(program);
  if (r != kSaveDone) {
    LogSaveFailure(program, u"162");
  } else {
    AppendHatUkeireLine(program);
  }
  MoveToNextOrderLine(program, u"163", u"164");
}

void BhatcanClick(Program& program) {
  ReleaseHeldRecordLock(program);
  MoveToNextOrderLine(program, u"165", u"166");
}

void BhatcloseClick(Program& program) { EndWithoutSaving(program); }

int ApplyWebSearchHandover(TMainForm& f) {
  const ItemList& lines = f.LBwebdata->Items();
  if (lines.Count() < kWebDataMinLines) return kWebHandoverShort;
  Control* const fields[] = {
      f.EbookN,    f.Ebook2N,   f.EbookY,    f.Ebook2Y,   f.EwriterN, f.Ewriter2N,
      f.Ewriter3N, f.Ewriter4N, f.EwriterY,  f.Ewriter2Y, f.Ewriter3Y, f.Ewriter4Y,
      f.EsrN,      f.EsrY,      nullptr,     nullptr,     f.EkenmeiN, f.EkenmeiY,
      f.EpubN,     f.EpubY,     f.Epage,     f.Esize,     f.Ehanb,    f.Egensyo,
      f.Eteika,    f.Ebunrui,   f.Ekanzi,    f.Eisbn,     f.Ljan,     f.Ezenkoku,
      f.EsyosiID,  f.Mnaiyou,   f.Msyuuroku, f.Mmokuzi,   f.Mtyuuki,  f.Msankou,
  };
  static_assert(std::size(fields) == kWebDataLastLine + 1);
  // Lines 14 and 15 are the two parts of the related works.
  std::u16string kanren;
  const int last = std::min(lines.Count() - 1, kWebDataLastLine);
  for (int i = 0; i <= last; ++i) {
    const std::u16string& value = lines.Get(i);
    if (value == kNoData) continue;
    if (i == 14) {
      kanren = value;
    } else if (i == 15) {
      kanren = kanren.empty() ? value : kanren + u"//" + value;
    } else {
      fields[i]->SetText(value);
    }
  }
  if (!kanren.empty()) f.Ekanren->SetText(kanren);
  return kWebHandoverApplied;
}

void BwktourokuClick(Program& program) {
  program.log.logDetail = IntText(program.record.tourokuNumber);
  const int r = SaveTourokuRecord(program, program.record.tourokuNumber, kSaveKeepForm);
  program.log.lastResult = r;
  if (SaveStops(program, r)) return;
  ReleaseHeldRecordLock(program);
  if (r < 0) LogSaveFailure(program, u"156");
  NormalCursor(program);
  // The hand-over is given up only with the record saved: a failed save has
  // reset the form, and the file is then all that is left of the data.
  Files& files = *program.services().files;
  if (r == kSaveDone && files.Exists(kWebKensakuHandoverPath)) {
    files.Delete(kWebKensakuHandoverPath);
  }
  program.form().Close();
}

void Button3Click(Program& program) { EndWithoutSaving(program); }

int LoadNextKasiItem(Program& program) {
  TMainForm& f = program.form();
  AppState& a = program.app;
  ItemList& list = f.LBkasidata->Items();
  // Whatever ends this item leaves no number open: the panel's buttons save
  // and release only an item that was opened.
  program.record.tourokuNumber = 0;
  if (list.Count() == 0) return kKasiListEmpty;
  const int n = LeadingIntInRange(list.Get(0), 0, INT32_MAX, 0);
  list.Delete(0);
  if (n < 1) return kKasiNoNumber;

  // What the previous item left in the working values must not leak into
  // this one.
  ResetFetchedSyosi(f, program.record, program.lookup, program.syosi, program.storeState,
                    program.bunrui);
  TourokuStatusTargets targets{a.zyosekiMode, a.webDisplayLevel};
  int r = ReadTourokuStatusToForm(program.store, program.storeState, f, n, targets);
  program.log.lastResult = r;
  if (r < 0) return kKasiStatusUnusable;
  // The reader tells only "in use": the status byte tells registered from
  // withdrawn, missing and the value 4 that other programs write.
  const int status = program.storeState.tourokuStatusBuffer[kTourokuStatusCodeByte];
  if (status == kStatusFree) {
    Info(program, kKasiUnregisteredMessage);
    return kKasiUnregistered;
  }
  if (status != kStatusRegistered) return kKasiStatusUnusable;

  bool failed = false;
  r = ReadBsyosiRecordToMemo(program.store, n, *f.Mbsyosi);
  program.log.lastResult = r;
  if (r == kRecordRead) {
    ClearSyosiRecordControls(f);
    LoadSyosiMemoToForm(program);
    r = ReadLsyosiRecordToMemo(program.store, n, *f.Mlsyosi);
    program.log.lastResult = r;
    if (r == kRecordRead) {
      LoadKobetuMemoToForm(program);
    } else if (r != kRecordNone) {
      failed = true;
    }
  } else if (r != kRecordNone) {
    failed = true;
  }
  if (failed) {
    program.record.recordModified = 0;
    Info(program, kCannotCorrectMessage);
    return kKasiUnreadable;
  }

  program.record.tourokuNumber = n;
  f.Lznum->SetCaption(IntText(n));
  program.record.indexAccessionText = IntText(n);
  program.record.tourokuNumberText = AccessionText(n);
  program.record.existingRecordFlag = 1;
  f.Psyosi->SetEnabled(true);
  f.Eznum->SetText(IntText(n));
  f.EbookN->SetFocus();
  return kKasiItemOpened;
}

void BkasitourokuClick(Program& program) {
  TMainForm& f = program.form();
  // With no item open there is nothing to save: the button only moves on.
  if (program.record.tourokuNumber != 0) {
    const int r = SaveTourokuRecord(program, program.record.tourokuNumber, kSaveKeepForm);
    program.log.lastResult = r;
    if (SaveStops(program, r)) return;
    ReleaseHeldRecordLock(program);
    if (r < 0) LogSaveFailure(program, u"159");
  }
  NormalCursor(program);
  if (f.LBkasidata->Items().Count() == 0) {
    f.Close();
    return;
  }
  ClearForNextKasiItem(program);
  OpenNextKasiItemOrClose(program);
}

void BkasicanClick(Program& program) {
  TMainForm& f = program.form();
  if (f.LBkasidata->Items().Count() == 0) {
    f.Close();
    return;
  }
  if (program.record.recordModified != 0) {
    if (Confirm(program, kSaveAtCloseQuestion, kSaveAtCloseCaption)) {
      const int r = SaveTourokuRecord(program, program.record.tourokuNumber, kSaveResetForm);
      program.log.lastResult = r;
      if (SaveStops(program, r)) return;
      if (r < 0) LogSaveFailure(program, u"160");
    }
    program.record.recordModified = 0;
  }
  ClearForNextKasiItem(program);
  OpenNextKasiItemOrClose(program);
}

void BkasitermClick(Program& program) {
  TMainForm& f = program.form();
  NormalCursor(program);
  program.lookup.lookupBusy = 0;
  program.registration.cancelPending = 1;
  if (f.LBkasidata->Items().Count() > 0) {
    if (!Confirm(program, kKasiEndQuestion, kKasiEndCaption)) return;
  }
  GiveUpRecord(program);
  f.Close();
}

void WireWorkModes(Program& program) {
  TMainForm& f = program.form();
  Program* p = &program;
  auto on = [p](Control* c, void (*handler)(Program&)) {
    c->OnClick = [p, handler] { handler(*p); };
  };
  on(f.Bhatsave, BhatsaveClick);
  on(f.Bhatcan, BhatcanClick);
  on(f.Bhatclose, BhatcloseClick);
  on(f.Bwktouroku, BwktourokuClick);
  on(f.Button3, Button3Click);
  on(f.Bkasitouroku, BkasitourokuClick);
  on(f.Bkasican, BkasicanClick);
  on(f.Bkasiterm, BkasitermClick);
}

void InstallWorkModeSteps(Program& program) {
  StartupSteps& steps = program.steps;
  steps.fillFormFromHatLine = [](Program& p) { return FillFormFromHatLine(p, 0); };
  steps.resetFormAndApplyHandover = [](Program& p) {
    return ResetFormAndApplyHandover(p.form(), p.storeState.kobetu,
                                     EntryFormFlags{p.record.recordModified, p.app.zyosekiMode},
                                     [&p] { return ApplyWebSearchHandover(p.form()); },
                                     p.log.lastResult);
  };
  steps.loadNextKasiItem = [](Program& p) { return LoadNextKasiItem(p); };
}

}  // namespace kv
