#pragma once
// Null-safe access to a control of the form: a table built without some
// control leaves its typed member null, and routines then read an empty text
// and write nowhere.
#include <string>
#include <string_view>

#include "form/control.h"

namespace kv {

inline const std::u16string& TextOf(const Control* control) {
  static const std::u16string kNone;
  return control != nullptr ? control->Text() : kNone;
}

inline void SetTextOf(Control* control, std::u16string_view text) {
  if (control != nullptr) control->SetText(std::u16string(text));
}

inline void Enable(Control* control, bool enabled) {
  if (control != nullptr) control->SetEnabled(enabled);
}

inline void Focus(Control* control) {
  if (control != nullptr) control->SetFocus();
}

}  // namespace kv
