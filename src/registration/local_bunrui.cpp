/*
 * Analyses the classification when its field is left and writes the completed form back only if no
 * warning stopped it on the way. The accepted number also fills Ebunrui when that is empty. The
 * labels merely set the field's text, so what they enter is checked at the next exit.
 */
#include "registration/local_bunrui.h"

#include <string>

#include "controls/controls.h"
#include "formats/bunrui_analyzer.h"
#include "program/program.h"
#include "registration/bunrui_check.h"

namespace kv {
void Ebunrui2Exit(Program& program) {
  TMainForm& f = program.form();
  BunruiAnalyzer& a = program.bunrui;
  // Reset ahead of the empty check, so an emptied field leaves no digit of the previous text in
  // the analyzer.
  a.bunruiMainDigit = kNoBunruiDigit;
  const std::u16string text = f.Ebunrui2->Text();
  if (text.empty()) {
    ShowBunruiWarning(*f.Pbun2Keikoku, kLocalBunruiEmptyWarning);
    return;
  }
  const bool local = f.CBbunAL->Checked() && IsKobetuBunruiLetter(text.front());
  const std::u16string r =
      local ? a.AnalyzeKobetuBunrui(text) : a.AnalyzeBunrui(text, kBunruiKobetu);
  // Set before the result is judged, so a refused text updates the Tag too.
  f.Ebunrui2->SetTag(a.bunruiMainDigit);
  if (r.empty()) {
    ShowBunruiWarning(*f.Pbun2Keikoku, kLocalBunruiEmptyWarning);
    return;
  }
  constexpr BunruiWarnings kWarnings{kLocalBunruiNeedsNumberWarning, kLocalBunruiPointWarning,
                                     kLocalBunruiCharWarning};
  if (RefuseBunrui(*f.Ebunrui2, *f.Pbun2Keikoku, r, kWarnings)) return;
  f.Ebunrui2->SetText(r);
  if (f.Ebunrui->Text().empty()) {
    f.Ebunrui->SetText(a.kobetuBunruiNumberText);
    f.Lbun1Keikoku->SetCaption(u"");
    f.Lbun1Keikoku->Hide();
  }
}

void WireLocalBunrui(Program& program) {
  TMainForm& f = program.form();
  Program* p = &program;
  f.Ebunrui2->OnExit = [p] { Ebunrui2Exit(*p); };
  f.Lbun2E->OnClick = [p] { p->form().Ebunrui2->SetText(u"E726.6"); };
  f.Lbun2C->OnClick = [p] { p->form().Ebunrui2->SetText(u"C726.1"); };
  f.Lbun2P->OnClick = [p] { p->form().Ebunrui2->SetText(u"P779.8"); };
  f.Lbun2K->OnClick = [p] {
    Edit& field = *p->form().Ebunrui2;
    field.SetText(u"K" + field.Text());
  };
}

}  // namespace kv
