#include "controls/control.h"

#include "controls/application.h"
#include "controls/containers.h"
#include "controls/form.h"
#include "controls/lists.h"

namespace kv {

std::u16string_view ShortHint(std::u16string_view hint) {
  size_t bar = hint.find(u'|');
  return bar == std::u16string_view::npos ? hint : hint.substr(0, bar);
}

// Splits at the first bar only: "a|b|c" gives "a" as the short part and "b|c" as the long one.
// Both results are views into the argument, so its text must outlive them.
std::u16string_view LongHint(std::u16string_view hint) {
  size_t bar = hint.find(u'|');
  return bar == std::u16string_view::npos ? hint : hint.substr(bar + 1);
}

// Records the parent but does not enter the new control in the parent's child list.
Control::Control(const ControlInit& init)
    : form_(&init.form), kind_(init.kind), name_(init.name), parent_(init.parent) {}

Application& Control::App() const { return form_->App(); }

bool Control::IsInside(const Control& ancestor) const {
  for (const Control* c = this; c != nullptr; c = c->parent_) {
    if (c == &ancestor) return true;
  }
  return false;
}

void Control::SetBounds(const Rect& r) {
  if (bounds_ == r) return;
  bounds_ = r;
  Changed(ControlProperty::kBounds);
}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Changed(ControlProperty::kVisible);
  // Comes after the flag is stored, because hiding this control or a parent of the focused one can
  // leave the focus where it may no longer stay.
  App().RecheckFocus();
}

void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Changed(ControlProperty::kEnabled);
  App().RecheckFocus();
}

bool Control::EffectiveVisible() const {
  for (const Control* c = this; c != nullptr; c = c->parent_) {
    if (!c->visible_) return false;
  }
  return true;
}

bool Control::EffectiveEnabled() const {
  for (const Control* c = this; c != nullptr; c = c->parent_) {
    if (!c->enabled_) return false;
  }
  return true;
}

bool Control::Showing() const {
  if (!EffectiveVisible()) return false;
  for (const Control* c = this; c != nullptr; c = c->parent_) {
    // Checks each level, so with nested page controls an inactive outer sheet hides a control even
    // when its inner sheet is active.
    if (c->kind_ == ControlKind::kTabSheet && !static_cast<const TabSheet*>(c)->Active()) {
      return false;
    }
  }
  return true;
}

void Control::SetTag(int tag) {
  if (tag_ == tag) return;
  tag_ = tag;
  Changed(ControlProperty::kTag);
}

void Control::SetHint(std::u16string hint) {
  if (hint_ == hint) return;
  hint_ = std::move(hint);
  Changed(ControlProperty::kHint);
}

void Control::SetText(std::u16string text) { StoreText(std::move(text)); }

void Control::StoreText(std::u16string text) {
  if (text_ == text) return;
  text_ = std::move(text);
  // Runs before observers are told, so a derived kind can bring its own state into line with the
  // new text first.
  TextStored();
  Changed(ControlProperty::kText);
}

void Control::SetColor(int rgb) {
  // Folds negative values into the default, so going from -1 to -5 counts as no change.
  if (rgb < 0) rgb = kDefaultColor;
  if (color_ == rgb) return;
  color_ = rgb;
  Changed(ControlProperty::kColor);
}

void Control::SetFontColor(int rgb) {
  if (rgb < 0) rgb = kDefaultColor;
  if (fontColor_ == rgb) return;
  fontColor_ = rgb;
  Changed(ControlProperty::kFontColor);
}

void Control::SetBold(bool bold) {
  if (bold_ == bold) return;
  bold_ = bold;
  Changed(ControlProperty::kBold);
}

bool Control::TakesFocus() const {
  switch (kind_) {
    case ControlKind::kEdit:
    case ControlKind::kMemo:
    case ControlKind::kListBox:
    case ControlKind::kComboBox:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
    case ControlKind::kButton:
    case ControlKind::kBitBtn:
    case ControlKind::kPageControl:
    case ControlKind::kStringGrid:
      return true;
    default:
      return false;
  }
}

bool Control::CanFocus() const {
  return TakesFocus() && !form_->Closed() && Showing() && EffectiveEnabled();
}

bool Control::CanFocusBringingPage() const {
  return TakesFocus() && !form_->Closed() && EffectiveVisible() && EffectiveEnabled();
}

bool Control::Focused() const { return App().Focused() == this; }

bool Control::SetFocus() { return App().SetFocus(*this); }

void Control::Click() {
  if (OnClick) OnClick();
}

bool Control::AcceptsUserInput() const {
  return !App().ModalOpen() && !form_->Closed() && Showing() && EffectiveEnabled();
}

bool Control::UserFocus() {
  if (!AcceptsUserInput() || !TakesFocus()) return false;
  return FocusForUserAction();
}

bool Control::FocusForUserAction() {
  if (Focused()) return true;
  // Another control's open list closes before the focus moves, with its close-up event. A control
  // that already has the focus returned above, leaving any open list alone.
  if (App().DroppedCombo() != nullptr && static_cast<Control*>(App().DroppedCombo()) != this) {
    App().CloseDroppedCombo();
  }
  Application& app = App();
  app.mouseFocus_ = true;
  // Clears the flag even when an Exit or Enter handler throws; otherwise a later move made by the
  // program would pass for a mouse one.
  ScopeExit done([&app] { app.mouseFocus_ = false; });
  return app.SetFocus(*this);
}

bool Control::UserClick() {
  if (!AcceptsUserInput()) return false;
  // Kinds that take no focus, such as labels, go straight to Click().
  if (TakesFocus() && !FocusForUserAction()) return false;
  Click();
  return true;
}

bool Control::UserDoubleClick() {
  if (!AcceptsUserInput()) return false;
  if (OnDblClick) OnDblClick();
  return true;
}

bool Control::UserKey(char16_t key) {
  if (!Focused()) return false;
  return UserComposedKey(key);
}

bool Control::UserComposedKey(char16_t key) {
  if (!AcceptsUserInput()) return false;
  {
    ++keyPressDepth_;
    ScopeExit done([this] { --keyPressDepth_; });
    if (OnKeyPress) OnKeyPress(key);
  }
  if (key != 0) DefaultKey(key);
  return true;
}

bool Control::UserKeyDown(int vk, ShiftState shift) {
  if (!AcceptsUserInput() || !Focused()) return false;
  if (OnKeyDown) OnKeyDown(vk, shift);
  if (vk != 0) DefaultKeyDown(vk, shift);
  return true;
}

bool Control::UserMouseDown(MouseButton button, ShiftState shift, int x, int y) {
  if (!AcceptsUserInput()) return false;
  if (OnMouseDown) OnMouseDown(button, shift, x, y);
  return true;
}

bool Control::UserMouseMove(ShiftState shift, int x, int y) {
  if (!AcceptsUserInput()) return false;
  if (OnMouseMove) OnMouseMove(shift, x, y);
  return true;
}

bool Control::UserMouseUp(MouseButton button, ShiftState shift, int x, int y) {
  if (!AcceptsUserInput()) return false;
  if (OnMouseUp) OnMouseUp(button, shift, x, y);
  return true;
}

bool Control::UserGesture(Gesture gesture) {
  if (!AcceptsUserInput()) return false;
  // Climbs from this control towards the form, passing over levels with no handler, until one sets
  // handled. The result is true even if none does.
  for (Control* c = this; c != nullptr; c = c->parent_) {
    if (!c->OnGesture) continue;
    bool handled = false;
    c->OnGesture(gesture, handled);
    if (handled) break;
  }
  return true;
}

void Control::Changed(ControlProperty property) { form_->NotifyChanged(*this, property); }

void Control::DefaultKey(char16_t) {}

void Control::DefaultKeyDown(int, ShiftState) {}

}  // namespace kv
