#include "store/entry_form_reset.h"

#include <initializer_list>

#include "form/main_form.h"
#include "formats/kobetu_values.h"
#include "program/program.h"
#include "store/kobetu_parser.h"

namespace kv {
namespace {

void EmptyTexts(std::initializer_list<Control*> controls) {
  for (Control* control : controls) {
    control->SetText(u"");
  }
}

// The items stay: they are loaded only at start-up and by "設定", and the
// order-receipt mode selects codes by item index right after a reset.
void EmptyCodeCombos(std::initializer_list<ComboBox*> combos) {
  for (ComboBox* combo : combos) {
    combo->SetItemIndex(-1);
    // With no item selected already, the index change keeps typed text.
    combo->SetText(u"");
  }
}

void Hide(std::initializer_list<Control*> controls) {
  for (Control* control : controls) {
    control->SetVisible(false);
  }
}

void Disable(std::initializer_list<Control*> controls) {
  for (Control* control : controls) {
    control->SetEnabled(false);
  }
}

// Unchecking from code runs the box's click rule as a user's click would;
// with the Tag at 2 ("不明資料") that rule's next state is the normal one.
// The normal state is then put directly, so the box ends in it whatever
// handler (or none) is installed.
void ResetZyosekiBox(CheckBox* box, int& zyosekiMode) {
  if (box->Checked()) {
    box->SetTag(2);
    box->SetChecked(false);
  }
  zyosekiMode = 0;
  PutZyosekiState(*box, zyosekiMode);
}

void ResetCommon(TMainForm& form, const EntryFormFlags& flags) {
  flags.recordModified = 0;
  Hide({form.PnoKobetukan});
  ShowFirstPages(form);
  Hide({form.Lkaritouroku, form.Lbun1Keikoku, form.Pbun2Keikoku, form.Loverflow});
  form.Ebunrui->SetTag(10);
  form.Ebunrui2->SetTag(10);
  for (Label* mark : {form.Lndl_OK, form.Lbooks_OK, form.Lother_OK}) {
    mark->SetCaption(u"--");
  }
  Disable({form.BndlWeb, form.Btenkyo_w1, form.Btenkyo_w2, form.Btenkyo_w3, form.Btenkyo_w4,
           form.Btenkyo_k});
}

void ResetHoldingsPart(TMainForm& form, KobetuValues& kobetu, const EntryFormFlags& flags) {
  flags.zyosekiMode = 0;
  kobetu.kobetuZyosekiMark = 0;
  ResetZyosekiBox(form.CBzyoseki, flags.zyosekiMode);
  EmptyTexts({form.Ebunrui2, form.Ekprice, form.Ezprice, form.Ewari, form.Eszei, form.Eukey,
              form.Egenbo, form.Ehukuref, form.Ehukuhon, form.Etosyo, form.Etuika});
  EmptyCodeCombos({form.CBmise, form.CBhimoku, form.CBsyubetu, form.CBsiryou, form.CBtana,
                   form.CBkyouka, form.CBbetu, form.CBkinka, form.CBhukuref, form.CBwsiki,
                   form.CBzsiki});
}

void ResetSyosiPart(TMainForm& form) {
  EmptyTexts({form.Ebunrui2,  form.EbookN,    form.EbookY,    form.Ebook2N,   form.Ebook2Y,
              form.EwriterN,  form.EwriterY,  form.Ewriter2N, form.Ewriter2Y, form.Ewriter3N,
              form.Ewriter3Y, form.Ewriter4N, form.Ewriter4Y, form.EsrN,      form.EsrY,
              form.EkenmeiN,  form.EkenmeiY,  form.EpubN,     form.EpubYomi,  form.Ebunrui,
              form.Eteika,    form.Eisbn,     form.Ljan,      form.Ezenkoku,  form.EsyosiID,
              form.Egensyo,   form.Epage,     form.Esize,     form.Ehanb,     form.Mtyuuki,
              form.Mnaiyou,   form.Msyuuroku, form.Mmokuzi,   form.Msankou,   form.EpubY,
              form.Ekanzi,    form.Ekanren,   form.Etokki});
}

void ResetCommonEnd(TMainForm& form, bool dropHukuGroup) {
  EmptyTexts({form.Mbsyosi, form.Mlsyosi});
  for (Label* size : {form.Lkihonsize, form.Lkihonsize2, form.Lkobetusize, form.Lkobetusize2}) {
    size->SetCaption(u"0");
  }
  if (dropHukuGroup) {
    for (ListBox* list : {form.LBhukubase, form.LBhukuhon}) {
      list->Items().Clear();
    }
    EmptyTexts({form.Lhukubasefnm, form.Lhukuhonfnm, form.Lhukuhondata});
  }
  Hide({form.CBtenkyokenmei});
}

}  // namespace

void ResetEntryForm(TMainForm& form, KobetuValues& kobetu, const EntryFormFlags& flags,
                    int mode) {
  if (mode < kResetHoldings || mode > kResetAllKeepNumber) return;
  const bool holdings = mode != kResetSyosi;
  const bool syosi = mode != kResetHoldings;
  const bool number = mode == kResetHoldings || mode == kResetAll;

  ResetCommon(form, flags);
  if (holdings) ResetHoldingsPart(form, kobetu, flags);
  if (syosi) ResetSyosiPart(form);
  if (number) EmptyTexts({form.Eznum, form.Ejan});
  ResetCommonEnd(form, holdings);
  // The handlers fired on the way (the withdrawal box's click, the change
  // handlers) may have marked the record changed; an empty form is not.
  flags.recordModified = 0;
}

void ResetEntryForm(Program& program, int mode) {
  ResetEntryForm(program.form(), program.storeState.kobetu,
                 EntryFormFlags{program.record.recordModified, program.app.zyosekiMode}, mode);
}

void ShowFirstPages(TMainForm& form) {
  form.PCbase->SetActivePage(form.TSbasekihon);
  form.PCkobetu->SetActivePage(form.TSkobetukihon);
}

int ResetFormAndApplyHandover(TMainForm& form, KobetuValues& kobetu,
                              const EntryFormFlags& flags,
                              const std::function<int()>& applyHandover, int& lastResult) {
  ResetEntryForm(form, kobetu, flags, kResetAll);
  lastResult = applyHandover ? applyHandover() : -1;
  return lastResult;
}

}  // namespace kv
