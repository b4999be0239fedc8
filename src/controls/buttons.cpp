/*
 * Turns keys and clicks on push buttons, check boxes and radio buttons into OnClick and state
 * changes. For the two checkable kinds, user actions end in the same SetChecked that program code
 * calls, so observers hear of the new state before OnClick runs.
 */
#include "controls/buttons.h"

namespace kv {

void Button::DefaultKey(char16_t key) {
  if (key == u'\r' || key == u' ') Click();
}

void CheckBox::Click() {
  ++clickDepth_;
  // Restores the depth even when OnClick throws; a count left above zero would silence later
  // SetChecked calls.
  ScopeExit done([this] { --clickDepth_; });
  Control::Click();
}

void CheckBox::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  Changed(ControlProperty::kChecked);
  if (clickDepth_ == 0) Click();
}

bool CheckBox::UserClick() {
  if (!AcceptsUserInput() || !FocusForUserAction()) return false;
  SetChecked(!checked_);
  return true;
}

void CheckBox::DefaultKey(char16_t key) {
  if (key == u' ') SetChecked(!checked_);
}

void RadioButton::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  Changed(ControlProperty::kChecked);
  if (!checked) return;
  // Needs a parent. This button is already marked checked, so observers can briefly see two
  // checked in one group.
  for (Control* sibling : Parent()->Children()) {
    if (sibling == this || sibling->Kind() != ControlKind::kRadioButton) continue;
    auto* radio = static_cast<RadioButton*>(sibling);
    if (!radio->checked_) continue;
    radio->checked_ = false;
    radio->Changed(ControlProperty::kChecked);
  }
  Click();
}

bool RadioButton::UserClick() {
  if (!AcceptsUserInput() || !FocusForUserAction()) return false;
  SetChecked(true);
  return true;
}

void RadioButton::DefaultKey(char16_t key) {
  if (key == u' ') SetChecked(true);
}

}  // namespace kv
