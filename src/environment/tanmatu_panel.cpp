/*
 * Runs the terminal settings panel. An option's click handler puts the choice into effect at once,
 * writes it as text into that option's row of SGtanmatu and, except for the web data range, sets
 * tanmatuSettingsModified. N31Click and PtanmatucloseClick read this mark to decide whether to ask
 * about saving; BsavetanmatuClick saves without asking. All three save through SaveFromPanel,
 * which reports and logs the outcome. WireTanmatuPanel has to run before any control reacts.
 */
#include "environment/tanmatu_panel.h"

#include "environment/tanmatu_settings.h"
#include "form/main_form.h"
#include "formats/haita_lock.h"
#include "formats/operation_log.h"
#include "formats/store_context.h"
#include "platform/services.h"
#include "platform/text.h"

namespace kv {
namespace {

// Column 0 holds the row's own number and column 1 the value. The row numbers passed by the
// handlers are fixed per option, 1 to 11, and two options must not share one by accident.
void WriteRow(TMainForm& form, int row, std::u16string value) {
  form.SGtanmatu->SetCell(0, row, IntText(row));
  form.SGtanmatu->SetCell(1, row, std::move(value));
}

// A changed option: its row in the grid and the panel's changed mark.
void OptionChanged(TMainForm& form, const TanmatuPanel& panel, int row, std::u16string value) {
  WriteRow(form, row, std::move(value));
  // The panel is const, but its state belongs to the program, so the mark is seen by every
  // handler.
  panel.state.tanmatuSettingsModified = 1;
}

void WriteItemIndexRow(TMainForm& form, const TanmatuPanel& panel, const ComboBox& combo,
                       int row) {
  OptionChanged(form, panel, row, IntText(combo.ItemIndex()));
}

bool AskToSave(const TanmatuPanel& panel) {
  return panel.store.services.messages->Confirm(kTanmatuSaveQuestion, kTanmatuSaveCaption);
}

void Inform(const TanmatuPanel& panel, std::u16string_view text) {
  panel.store.services.messages->Info(text);
}

// The save of the panel's commands; each command logs under its own sites.
void SaveFromPanel(TMainForm& form, const TanmatuPanel& panel, std::u16string_view okSite,
                   std::u16string_view failSite) {
  Services& s = panel.store.services;
  LogState& log = panel.log;
  // Declared outside the block because the block exists to end the life of the guard object before
  // the messages and log lines below.
  int result;
  {
    // A refused lock is told by the failure box below, and by it alone.
    const LockRefusalToldByCaller told(panel.store);
    result = SaveZousyoTanmatuSettings(panel.store, form);
  }
  log.lastResult = result;
  if (result == kTanmatuOk) {
    Inform(panel, kTanmatuSavedMessage);
    WriteLogLine(s, log, 0, okSite, u"065", u"書誌登録の端末設定", u"変更完了");
    return;
  }
  Inform(panel, kTanmatuSaveFailedMessage);
  log.logDetail = IntText(result);
  // A copy of its own, so the text handed over does not depend on the log state that WriteLogLine
  // also receives.
  const std::u16string detail = log.logDetail;
  WriteLogLine(s, log, 6, failSite, u"654", u"書誌登録の端末設定・更新失敗", detail);
}

void HidePanels(TMainForm& form) {
  form.Pbarcodeformat->Hide();
  form.Ptanmatu->Hide();
}

void FocusAccessionField(TMainForm& form) {
  // A disabled field cannot take the focus, so the focus is then left where it is.
  if (form.Eznum->Enabled()) form.Eznum->SetFocus();
}

}  // namespace

std::u16string BunShortcutFlags(const TMainForm& form) {
  std::u16string flags = u"1111";
  // One character per box in the order E, C, P, K, starting from all on: with only CBbunC
  // unchecked the result is "1011". Order and length are part of the value written to row 8.
  const CheckBox* boxes[] = {form.CBbunE, form.CBbunC, form.CBbunP, form.CBbunK};
  for (size_t n = 0; n < 4; ++n) {
    if (!boxes[n]->Checked()) flags[n] = u'0';
  }
  return flags;
}

// One command for both directions: a hidden panel is placed and shown, a visible one is closed
// after the save question. Answering No keeps the changes in effect but clears the mark at the
// end, whereas PtanmatucloseClick keeps it set.
void N31Click(TMainForm& form, const TanmatuPanel& panel) {
  if (!form.Ptanmatu->Visible()) {
    form.Ptanmatu->SetBounds({10, 7, form.Ptanmatu->Width(), form.Ptanmatu->Height()});
    form.Ptanmatu->Show();
  } else {
    // The mark is tested first, so the question appears only when an option has changed.
    if (panel.state.tanmatuSettingsModified == 1 && AskToSave(panel)) {
      SaveFromPanel(form, panel, u"126", u"127");
    }
    HidePanels(form);
  }
  // Opening clears the mark, so the clicks the loader caused at start-up
  // never lead to the save question.
  panel.state.tanmatuSettingsModified = 0;
}

void BsavetanmatuClick(TMainForm& form, const TanmatuPanel& panel) {
  // Saves even when nothing is marked as changed, since the user asked for it directly.
  SaveFromPanel(form, panel, u"122", u"123");
  panel.state.tanmatuSettingsModified = 0;
  HidePanels(form);
  FocusAccessionField(form);
}

void PtanmatucloseClick(TMainForm& form, const TanmatuPanel& panel) {
  // On No the changes stay in effect for this run and the mark stays set.
  if (panel.state.tanmatuSettingsModified == 1 && AskToSave(panel)) {
    SaveFromPanel(form, panel, u"124", u"125");
    panel.state.tanmatuSettingsModified = 0;
  }
  HidePanels(form);
  FocusAccessionField(form);
}

void CBautoloadClick(TMainForm& form, const TanmatuPanel& panel) {
  // Only index 1 means on. The check box and its tag follow the combo, and row 1 gets the tag as
  // "1" or "0".
  const bool on = form.CBautoload->ItemIndex() == 1;
  form.CBautokobetuload->SetChecked(on);
  form.CBautokobetuload->SetTag(on ? 1 : 0);
  OptionChanged(form, panel, 1, IntText(form.CBautokobetuload->Tag()));
}

void CBndlkenClick(TMainForm& form, const TanmatuPanel& panel) {
  const bool on = form.CBndlken->ItemIndex() == 1;
  form.Popac->SetVisible(on);
  form.Popac->SetTag(on ? 1 : 0);
  OptionChanged(form, panel, 2, IntText(form.Popac->Tag()));
}

void CBschoolClick(TMainForm& form, const TanmatuPanel& panel) {
  WriteItemIndexRow(form, panel, *form.CBschool, 3);
}

void CBsintyakuClick(TMainForm& form, const TanmatuPanel& panel) {
  // Any index other than 0 counts as on here, unlike CBautoload, where only 1 does: index 2 writes
  // "1" to row 4.
  const bool on = form.CBsintyaku->ItemIndex() != 0;
  form.CBsintyakuN->SetChecked(on);
  panel.state.sintyakuFlag = on ? 1 : 0;
  OptionChanged(form, panel, 4, IntText(panel.state.sintyakuFlag));
}

void CBkobetuminyuuClick(TMainForm& form, const TanmatuPanel& panel) {
  WriteItemIndexRow(form, panel, *form.CBkobetuminyuu, 5);
}

void CBkobetukanhokanClick(TMainForm& form, const TanmatuPanel& panel) {
  WriteItemIndexRow(form, panel, *form.CBkobetukanhokan, 6);
}

void CBhuriganaClick(TMainForm& form, const TanmatuPanel& panel) {
  // Flag and row can differ: index 2 leaves the flag at 0 while row 7 gets "2".
  panel.state.autoYomiFlag = form.CBhurigana->ItemIndex() == 1 ? 1 : 0;
  WriteItemIndexRow(form, panel, *form.CBhurigana, 7);
}

// Shared by the four shortcut boxes. It rebuilds all four flags on each click, so it need not know
// which box was clicked. Row 8 is also written by CBbunALClick, and the later click decides its
// content.
void CBbunEClick(TMainForm& form, const TanmatuPanel& panel) {
  OptionChanged(form, panel, 8, BunShortcutFlags(form));
}

void CBbunALClick(TMainForm& form, const TanmatuPanel& panel) {
  // While bunALClicked is 0 the box can be checked without a question; that first click sets it to
  // 1 at the end, and from then on each checking click asks.
  if (form.CBbunAL->Checked() && panel.state.bunALClicked != 0) {
    if (!panel.store.services.messages->Confirm(kBunALCaution, kBunALCautionCaption)) {
      // A change made inside the box's own click fires no second click, so
      // the unchecking click runs here: row 8 gets the shortcut flags.
      form.CBbunAL->SetChecked(false);
      // This goes just one level deep: the box is now unchecked, so the inner call skips the
      // question and goes straight to writing the flags.
      CBbunALClick(form, panel);
      Inform(panel, kBunALResetMessage);
      return;
    }
  }
  // The single "9" takes the place of the four flags while the box is checked.
  OptionChanged(form, panel, 8, form.CBbunAL->Checked() ? u"9" : BunShortcutFlags(form));
  panel.state.bunALClicked = 1;
}

void CBwebdatahaniClick(TMainForm& form, const TanmatuPanel& panel) {
  const int index = form.CBwebdatahani->ItemIndex();
  // The target is optional; with a null pointer only the label and the grid row are updated.
  if (panel.webDataRange != nullptr) *panel.webDataRange = index;
  // Characters 3 to 22: the range's name without its number and comma.
  const std::u16string& text = form.CBwebdatahani->Text();
  // For the text "3,ABC" the caption becomes "ABC". The length test keeps substr from being given
  // a start beyond the end of a shorter text, which would throw.
  form.Lndltype->SetCaption(text.size() > 2 ? text.substr(2, 20) : std::u16string());
  // The range is not a change the save question asks about.
  WriteRow(form, 9, IntText(index));
}

void CBtosyoautoClick(TMainForm& form, const TanmatuPanel& panel) {
  WriteItemIndexRow(form, panel, *form.CBtosyoauto, 10);
}

void CBchuwagakiClick(TMainForm& form, const TanmatuPanel& panel) {
  OptionChanged(form, panel, 11, form.CBchuwagaki->Checked() ? u"1" : u"0");
}

void BbarmodeClick(TMainForm& form) {
  form.Pbarcodeformat->SetVisible(!form.Pbarcodeformat->Visible());
}

void BbfcloseClick(TMainForm& form) { form.Pbarcodeformat->Hide(); }

void saveopacuseClick(TMainForm& form) {
  if (form.PopacExp->Visible()) {
    form.PopacExp->Hide();
    return;
  }
  form.PopacExp->SetBounds({211, 46, form.PopacExp->Width(), form.PopacExp->Height()});
  form.PopacExp->Show();
}

void LclosePopacClick(TMainForm& form) { form.PopacExp->Hide(); }

void WireTanmatuPanel(TMainForm& form, const TanmatuPanel& panel) {
  TMainForm* f = &form;
  // Each handler keeps its own copy of the panel, so the caller's object may go out of scope after
  // wiring. The form and the state, log and store the panel refers to are not copied and have to
  // outlive the clicks.
  auto bind = [f, panel](void (*handler)(TMainForm&, const TanmatuPanel&)) {
    return [f, panel, handler] { handler(*f, panel); };
  };
  form.N31->OnClick = bind(N31Click);
  form.Bsavetanmatu->OnClick = bind(BsavetanmatuClick);
  form.Ptanmatuclose->OnClick = bind(PtanmatucloseClick);

  form.CBautoload->OnClick = bind(CBautoloadClick);
  form.CBndlken->OnClick = bind(CBndlkenClick);
  form.CBschool->OnClick = bind(CBschoolClick);
  form.CBsintyaku->OnClick = bind(CBsintyakuClick);
  form.CBkobetuminyuu->OnClick = bind(CBkobetuminyuuClick);
  form.CBkobetukanhokan->OnClick = bind(CBkobetukanhokanClick);
  form.CBhurigana->OnClick = bind(CBhuriganaClick);
  for (CheckBox* box : {form.CBbunE, form.CBbunC, form.CBbunP, form.CBbunK}) {
    box->OnClick = bind(CBbunEClick);
  }
  form.CBbunAL->OnClick = bind(CBbunALClick);
  form.CBwebdatahani->OnClick = bind(CBwebdatahaniClick);
  form.CBtosyoauto->OnClick = bind(CBtosyoautoClick);
  form.CBchuwagaki->OnClick = bind(CBchuwagakiClick);

  // These four only show or hide panels and change no option, so they take the form alone and
  // never set the mark.
  form.Bbarmode->OnClick = [f] { BbarmodeClick(*f); };
  form.Bbfclose->OnClick = [f] { BbfcloseClick(*f); };
  form.saveopacuse->OnClick = [f] { saveopacuseClick(*f); };
  form.LclosePopac->OnClick = [f] { LclosePopacClick(*f); };
}

}  // namespace kv
