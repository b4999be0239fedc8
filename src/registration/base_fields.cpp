/*
 * Runs the keyboard, focus and change events of the base-record fields. WireBaseFields installs
 * the handlers by field name: Enter first runs BeforeEnterMove and then moves the focus, and
 * leaving a name field runs the reading capture before FieldExit picks that field's own work. The
 * steps pass values to one another through the texts of the form's controls, so their order
 * matters. EbunruiExit also leaves its result in program.bunrui and in the field's Tag.
 */
#include "registration/base_fields.h"

#include <functional>
#include <string>

#include "controls/controls.h"
#include "formats/bunrui_analyzer.h"
#include "formats/entry_text.h"
#include "formats/tosyo_kigou.h"
#include "platform/text.h"
#include "program/program.h"
#include "registration/bunrui_check.h"
#include "registration/entry_order.h"
#include "registration/price_handlers.h"
#include "registration/reading_capture.h"

namespace kv {
namespace {

// Fields with no key handler: typing in them leaves the record unmodified
// and Enter stays.
bool HasKeyPressHandler(std::string_view field) {
  return field != "Ekanzi" && field != "Ewriter4N" && field != "Ewriter4Y" &&
         field != "EpubYomi";
}

// Without a separator both fields stay untouched; with one, TO is overwritten whatever it held, so
// callers that must keep its text test it first.
void SplitInto(Edit& from, Edit& to, char16_t separator, size_t capacity) {
  if (auto parts = SplitAtSeparator(from.Text(), separator, capacity)) {
    to.SetText(std::move(parts->after));
    from.SetText(std::move(parts->before));
  }
}

void RewriteSeparators(Edit& field, std::u16string_view kinds, char16_t replacement) {
  if (field.Text().empty()) return;
  field.SetText(RewriteFirstSeparator(field.Text(), kinds, replacement));
}

// The work of each field's Exit after the reading capture.
void FieldExit(Program& p, std::string_view field) {
  TMainForm& f = p.form();
  if (field == "EbookN") {
    SplitInto(*f.EbookN, *f.Ebook2N, kPartSeparator, kBuffer999);
  } else if (field == "EbookY") {
    // Composes from the reading as it stands, before the split below takes away the part behind
    // the separator.
    ComposeTosyoKigou(p);
    SplitInto(*f.EbookY, *f.Ebook2Y, kPartSeparator, kBuffer999);
  } else if (field == "EwriterN") {
    SplitInto(*f.EwriterN, *f.Ewriter2N, kPartSeparator, kBuffer499);
    // Runs after the second author has been split off, so only the first author's text is searched
    // for a reading. A reading already present is kept.
    if (f.EwriterY->Text().empty()) {
      SplitInto(*f.EwriterN, *f.EwriterY, kReadingSeparator, kBuffer499);
    }
  } else if (field == "EwriterY") {
    ComposeTosyoKigou(p);
    SplitInto(*f.EwriterY, *f.Ewriter2Y, kPartSeparator, kBuffer499);
  } else if (field == "EpubN") {
    SplitInto(*f.EpubN, *f.EpubYomi, kReadingSeparator, kBuffer499);
  } else if (field == "Ewriter2N") {
    if (f.Ewriter2Y->Text().empty()) {
      SplitInto(*f.Ewriter2N, *f.Ewriter2Y, kReadingSeparator, kBuffer499);
    }
  } else if (field == "Ewriter3N") {
    if (f.Ewriter3Y->Text().empty()) {
      SplitInto(*f.Ewriter3N, *f.Ewriter3Y, kReadingSeparator, kBuffer499);
    }
  } else if (field == "EpubY") {
    RewriteSeparators(*f.EpubY, kPubYearSeparators, u'.');
  } else if (field == "Epage") {
    RewriteSeparators(*f.Epage, kPageSeparators, u'+');
  } else if (field == "Esize") {
    RewriteSeparators(*f.Esize, kSizeSeparators, u'X');
  } else if (field == "Ebunrui") {
    EbunruiExit(p);
  } else if (field == "Eteika") {
    RecalcPrices(p);
  }
}

// Enter's own work before the move.
void BeforeEnterMove(Program& p, std::string_view field) {
  TMainForm& f = p.form();
  if (field == "Ebunrui") {
    // Hidden before the move: the Exit that the move sets off may show a new warning, which a
    // later Hide would wipe out.
    f.Lbun1Keikoku->Hide();
  } else if (field == "EwriterY") {
    SplitInto(*f.EwriterY, *f.Ewriter2Y, kPartSeparator, kBuffer499);
  }
}

}  // namespace

// Uses both readings whichever field was left, and replaces the whole of Etosyo, including a mark
// typed by hand.
void ComposeTosyoKigou(Program& program) {
  TMainForm& f = program.form();
  const int rule = f.CBtosyoauto->ItemIndex();
  if (!TosyoKigouRuleComposes(rule)) return;
  f.Etosyo->SetText(BuildTosyoKigou(rule, f.EwriterY->Text(), f.EbookY->Text()));
}

void EbunruiExit(Program& program) {
  TMainForm& f = program.form();
  BunruiAnalyzer& a = program.bunrui;
  // Reset before the empty test, so an emptied field does not leave the previous digit behind.
  a.bunruiMainDigit = kNoBunruiDigit;
  if (f.Ebunrui->Text().empty()) {
    ShowBunruiWarning(*f.Lbun1Keikoku, kBunruiEmptyWarning);
    return;
  }
  const std::u16string r = a.AnalyzeBunrui(f.Ebunrui->Text(), kBunruiBasic);
  // Set before the refusal test, so the Tag follows the analysis even when the text is refused.
  f.Ebunrui->SetTag(a.bunruiMainDigit);
  constexpr BunruiWarnings kWarnings{kBunruiNeedsNumberWarning, kBunruiPointWarning,
                                     kBunruiCharWarning};
  if (RefuseBunrui(*f.Ebunrui, *f.Lbun1Keikoku, r, kWarnings)) return;
  f.Ebunrui->SetText(r);
  // Only fills a gap: a second classification already entered is kept.
  if (f.Ebunrui2->Text().empty()) f.Ebunrui2->SetText(a.basicBunruiText);
  f.Pbun2Keikoku->SetCaption(u"");
  f.Pbun2Keikoku->Hide();
}

void WireBaseFields(Program& program) {
  TMainForm& f = program.form();
  Program* p = &program;
  for (const FieldOrder& row : BaseFieldOrder()) {
    Control* c = f.FindControl(row.field);
    if (c == nullptr) continue;
    // The handlers keep this pointer into the table, so the rows behind BaseFieldOrder must live
    // as long as the wiring.
    const FieldOrder* order = &row;
    c->OnKeyDown = [p, order](int& vk, ShiftState) { MoveByArrowKey(p->form(), *order, vk); };
    if (HasKeyPressHandler(row.field)) {
      c->OnKeyPress = [p, order](char16_t& key) {
        // Set before the test for Enter, so Enter alone also marks the record modified.
        p->record.recordModified = 1;
        if (key != 13) return;
        BeforeEnterMove(*p, order->field);
        MoveEntryFocus(p->form(), order->enter);
      };
    }
  }
  for (const NameReadingPair& pair : kNameReadingPairs) {
    Control* name = f.FindControl(pair.nameField);
    Edit* reading = f.Find<Edit>(pair.readingField);
    if (name == nullptr || reading == nullptr) continue;
    const std::string_view field = pair.nameField;
    name->OnEnter = [p] { NameFieldEnter(*p); };
    name->OnExit = [p, reading, field] {
      // The capture comes first, so the splits that test for an empty reading see what it left
      // there.
      NameFieldExit(*p, *reading);
      FieldExit(*p, field);
    };
  }
  for (std::string_view field : {"EbookY", "EwriterY", "EpubY", "Epage", "Esize", "Ebunrui",
                                 "Eteika"}) {
    if (Control* c = f.FindControl(field)) c->OnExit = [p, field] { FieldExit(*p, field); };
  }
  f.Eisbn->OnChange = [p] {
    TMainForm& form = p->form();
    // Counts characters, hyphens included: 9 hide the button, 10 show it.
    form.Bndlagain->SetVisible(form.Eisbn->Text().size() > 9);
  };
}

}  // namespace kv
