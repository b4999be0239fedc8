/*
 * Turns typed codes into combo selections and moves the focus from one holdings field to the next.
 * WireHoldingsFields binds a lambda to Enter and, for several combos, the same lambda to the
 * click. For a coded combo the lambda runs a selector, which reads the combo's text, sets its item
 * and returns a result that also goes to log.lastResult; the result decides whether the focus
 * stays or moves on. The vendor selector also writes discount and rounding to the controls and to
 * priceRates before it has the prices recalculated.
 */
#include "registration/holdings_fields.h"

#include <string>

#include "controls/controls.h"
#include "environment/code_lists.h"
#include "platform/text.h"
#include "program/program.h"
#include "registration/entry_order.h"
#include "registration/price_handlers.h"
#include "store/entry_form_reset.h"
#include "store/kobetu_record.h"

namespace kv {
namespace {

// The code typed into COMBO; -1 for a number outside the int range (no
// item has it).
int64_t TypedCode(const ComboBox& combo) { return LeadingInt(combo.Text()); }

// Selects item INDEX, its text shown even when the item was selected
// before and its text typed over.
void SelectItem(ComboBox& combo, int index) {
  // Setting the index the combo already has would be no change and could leave the typed text
  // standing; going through -1 makes the next assignment a real one.
  if (combo.ItemIndex() == index) combo.SetItemIndex(-1);
  combo.SetItemIndex(index);
}

// Compares in 64 bits, before a caller narrows the code to int, so -1 and numbers past the list
// both fail here. With 5 items the codes 0 to 4 pass; the selectors deal with 0 before they ask.
bool NamesItem(const ComboBox& combo, int64_t code) {
  return code >= 0 && code < combo.Items().Count();
}

// The Enter and pick rule of a combo whose selector can stay: an invalid
// code empties the text and keeps the focus; code 0 of the kinds empties
// it and moves on.
void AfterSelection(Program& p, ComboBox& combo, int result, std::string_view next) {
  if (result == kCodeInvalid) {
    combo.SetText(u"");
    return;
  }
  // The selector has only deselected the item, so the typed 0 may still stand in the text.
  if (result == kCodeNone) combo.SetText(u"");
  MoveEntryFocus(p.form(), next);
}

// Replaces whatever key-press handler the control had. With marksModified set, any key sets
// recordModified, not only Enter. The action is moved into the handler and lives as long as it,
// while the program is held by plain pointer.
void OnEnterKey(Control& c, std::function<void()> action, bool marksModified, Program* p) {
  c.OnKeyPress = [action = std::move(action), marksModified, p](char16_t& key) {
    if (marksModified) p->record.recordModified = 1;
    if (key == 13) action();
  };
}

// The list number is fixed at wiring time, but the drives are read from the program at each click,
// so a later change of them takes effect.
void WireBranchEnvButton(Program& program, Control& button, int listNumber) {
  Program* p = &program;
  button.OnClick = [p, listNumber] {
    RunBranchEnvAndReload(p->services(), p->form(), p->log, p->mise, p->drives.systemDrive,
                          p->drives.gyoumuDrive, listNumber);
  };
}

}  // namespace

int SelectKindCode(ComboBox& combo) {
  const int64_t n = TypedCode(combo);
  // Zero has to be tested before NamesItem: item 0 exists in a filled list and would otherwise be
  // selected.
  if (n == 0) {
    combo.SetItemIndex(-1);
    return kCodeNone;
  }
  // With 4 items, code 3 is the last one accepted; 4 returns here with the combo untouched.
  if (!NamesItem(combo, n)) return kCodeInvalid;
  SelectItem(combo, static_cast<int>(n));
  return kCodeSelected;
}

int SelectSyubetuCode(Program& program) {
  return program.log.lastResult = SelectKindCode(*program.form().CBsyubetu);
}

int SelectHimokuCode(Program& program) {
  return program.log.lastResult = SelectKindCode(*program.form().CBhimoku);
}

// Unlike SelectKindCode, code 0 empties the text here and counts as kCodeSelected, so the caller
// needs no separate case for it and simply moves on.
int SelectBetuCode(Program& program) {
  ComboBox& combo = *program.form().CBbetu;
  const int64_t n = TypedCode(combo);
  int result = kCodeSelected;
  if (n == 0) {
    combo.SetItemIndex(-1);
    combo.SetText(u"");
  } else if (NamesItem(combo, n)) {
    SelectItem(combo, static_cast<int>(n));
  } else {
    result = kCodeInvalid;
  }
  return program.log.lastResult = result;
}

int SelectMiseCode(Program& program) {
  TMainForm& f = program.form();
  ComboBox& combo = *f.CBmise;
  const int64_t n = TypedCode(combo);
  if (n == 0) {
    combo.SetItemIndex(-1);
    combo.SetText(u"");
    // The field is set as well as priceRates because RecalcPrices reads the discount from Ewari's
    // text, not from priceRates.
    f.Ewari->SetText(u"0");
    f.UDwari->SetPosition(0);
    program.priceRates.discountRate = 0;
    RecalcPrices(program);
    return program.log.lastResult = kCodeSelected;
  }
  // An unknown code returns before any rate is written, so the former vendor's discount and
  // rounding stay in force and no price changes.
  if (!NamesItem(combo, n)) return program.log.lastResult = kCodeInvalid;
  SelectItem(combo, static_cast<int>(n));
  const MiseValues vendor = program.mise.At(n);
  // Moving the up-down can put its clamped position into Ewari, so the field's text is written
  // second. That text and the indexes of the two rounding combos are what RecalcPrices reads, so
  // they must all be set before it runs.
  f.UDwari->SetPosition(vendor.discount);
  f.Ewari->SetText(IntText(vendor.discount));
  program.priceRates.discountRate = static_cast<int16_t>(vendor.discount);
  f.CBwsiki->SetItemIndex(vendor.discountRounding);
  f.CBzsiki->SetItemIndex(vendor.taxRounding);
  program.priceRates.discountRounding = static_cast<int16_t>(vendor.discountRounding);
  program.priceRates.taxRounding = static_cast<int16_t>(vendor.taxRounding);
  RecalcPrices(program);
  return program.log.lastResult = kCodeSelected;
}

void CBzyosekiClick(Program& program) {
  TMainForm& f = program.form();
  CheckBox& box = *f.CBzyoseki;
  // The Tag holds the state and the modulo closes the circle. From 0 the box goes to 1 (checked,
  // 除籍資料), then 2 (checked, 不明資料), then (2 + 1) % 3 = 0, unchecked with the caption 除籍資料 again.
  const int next = (box.Tag() + 1) % 3;
  // Inside its own click a change of Checked fires nothing.
  box.SetChecked(next != 0);
  box.SetCaption(next == 2 ? u"不明資料" : u"除籍資料");
  box.SetTag(next);
  program.app.zyosekiMode = next;
}

void WireHoldingsFields(Program& program) {
  TMainForm& f = program.form();
  Program* p = &program;

  // The code combos: Enter and a pick run the selector.
  auto mise = [p] {
    // The selector has already emptied the text for code 0 and reports kCodeSelected, so only the
    // invalid code needs handling here.
    const int r = SelectMiseCode(*p);
    if (r == kCodeInvalid) {
      p->form().CBmise->SetText(u"");
      return;
    }
    MoveEntryFocus(p->form(), "Ekprice");
  };
  OnEnterKey(*f.CBmise, mise, false, p);
  // A pick goes through the same text as Enter: the code is read from the start of the picked
  // line, which therefore has to begin with its own index.
  f.CBmise->OnClick = mise;
  auto syubetu = [p] { AfterSelection(*p, *p->form().CBsyubetu, SelectSyubetuCode(*p), "CBhimoku"); };
  OnEnterKey(*f.CBsyubetu, syubetu, false, p);
  f.CBsyubetu->OnClick = syubetu;
  auto himoku = [p] { AfterSelection(*p, *p->form().CBhimoku, SelectHimokuCode(*p), "Eukey"); };
  OnEnterKey(*f.CBhimoku, himoku, false, p);
  f.CBhimoku->OnClick = himoku;
  // This combo has no selector of its own, so the lambda stores the result in log.lastResult
  // itself.
  OnEnterKey(*f.CBsiryou, [p] {
    ComboBox& combo = *p->form().CBsiryou;
    p->log.lastResult = SelectKindCode(combo);
    AfterSelection(*p, combo, p->log.lastResult, "CBhimoku");
  }, false, p);
  auto betu = [p] {
    const int r = SelectBetuCode(*p);
    if (r == kCodeInvalid) {
      p->form().CBbetu->SetText(u"");
      return;
    }
    MoveEntryFocus(p->form(), "CBtana");
  };
  OnEnterKey(*f.CBbetu, betu, true, p);
  f.CBbetu->OnClick = betu;
  OnEnterKey(*f.CBtana, [p] { MoveEntryFocus(p->form(), "CBkyouka"); }, true, p);
  OnEnterKey(*f.CBkyouka, [p] {
    ComboBox& combo = *p->form().CBkyouka;
    const std::u16string& text = combo.Text();
    // Only texts beginning with 0a or 0b select an item; anything else stays as typed, and the
    // focus moves on in every case.
    if (text.starts_with(u"0a")) {
      SelectItem(combo, 0);
    } else if (text.starts_with(u"0b")) {
      SelectItem(combo, 1);
    }
    MoveEntryFocus(p->form(), "CBsyozou");
  }, true, p);
  OnEnterKey(*f.CBsyozou, [p] { MoveEntryFocus(p->form(), "Egenbo"); }, true, p);
  OnEnterKey(*f.Egenbo, [p] { MoveEntryFocus(p->form(), "Ehukuhon"); }, true, p);

  // The price edits keep the key handlers of the price arithmetic where
  // they have them; these fields have none.
  OnEnterKey(*f.Ekprice, [p] { MoveEntryFocus(p->form(), "Ezprice"); }, false, p);
  OnEnterKey(*f.Ezprice, [p] { MoveEntryFocus(p->form(), "CBsyubetu"); }, false, p);
  OnEnterKey(*f.Eukey, [p] { MoveEntryFocus(p->form(), "Ebunrui2"); }, false, p);
  OnEnterKey(*f.Ebunrui2, [p] {
    // Hidden before the focus moves, so that a warning raised by leaving the field is not wiped
    // out again.
    p->form().Pbun2Keikoku->Hide();
    MoveEntryFocus(p->form(), "CBsiryou");
  }, false, p);
  for (std::string_view field : {"Ekprice", "Ezprice", "Ebunrui2", "Etosyo"}) {
    const FieldOrder* order = FindFieldOrder(field);
    Control* c = f.FindControl(field);
    // A field without an entry in the order table, or without a control on the form, simply gets
    // no arrow-key handler.
    if (order == nullptr || c == nullptr) continue;
    // The handler keeps the pointer, so the entry that FindFieldOrder returned must stay valid as
    // long as the form is in use.
    c->OnKeyDown = [p, order](int& vk, ShiftState) { MoveByArrowKey(p->form(), *order, vk); };
  }

  f.Btoday->OnClick = [p] { p->form().Eukey->SetText(p->log.todayText); };
  f.CBzyoseki->OnClick = [p] { CBzyosekiClick(*p); };
  f.CBsintyakuN->OnClick = [p] {
    const bool on = p->form().CBsintyakuN->Checked();
    p->form().CBsintyaku->SetItemIndex(on ? 1 : 0);
    p->tanmatu.sintyakuFlag = on ? 1 : 0;
  };
  f.Bkobetuclear->OnClick = [p] {
    ResetEntryForm(*p, kResetHoldings);
    p->form().CBmise->SetFocus();
  };
  f.Bkobetuset->OnClick = [p] {
    BuildKobetuRecord(p->form(), p->storeState.kobetu, p->bunrui);
  };

  WireBranchEnvButton(program, *f.Bmise, kBranchEnvMise);
  WireBranchEnvButton(program, *f.Bsyubetu, kBranchEnvSyubetu);
  WireBranchEnvButton(program, *f.Bhimoku, kBranchEnvHimoku);
  WireBranchEnvButton(program, *f.Bbetu, kBranchEnvBetu);
  WireBranchEnvButton(program, *f.Btana, kBranchEnvTana);
  WireBranchEnvButton(program, *f.Bkyouka, kBranchEnvKyouka);
  WireBranchEnvButton(program, *f.Bsiryou, kBranchEnvSiryou);
}

}  // namespace kv
