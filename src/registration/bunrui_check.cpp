/*
 * Turns an error result of a classification analysis into a visible warning with the focus put
 * back, and tells the caller whether the text was refused.
 */
#include "registration/bunrui_check.h"

#include <string>

#include "controls/controls.h"
#include "formats/bunrui_analyzer.h"

namespace kv {

void ShowBunruiWarning(Control& warning, std::u16string_view text) {
  warning.SetCaption(std::u16string(text));
  warning.Show();
}

bool RefuseBunrui(Edit& field, Control& warning, std::u16string_view result,
                  const BunruiWarnings& warnings) {
  if (result == kBunruiLoneK) {
    ShowBunruiWarning(warning, warnings.needsNumber);
    // Of the three errors only this one rewrites the field; the others leave the typed text for
    // correction.
    field.SetText(u"K***");
  } else if (result == kBunruiPointError) {
    ShowBunruiWarning(warning, warnings.point);
  } else if (result == kBunruiCharError) {
    ShowBunruiWarning(warning, warnings.chars);
  } else {
    return false;
  }
  field.SetFocus();
  return true;
}

}  // namespace kv
