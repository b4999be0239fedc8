#pragma once
// Labels, push buttons, check boxes and radio buttons.
#include "controls/control.h"

namespace kv {

// A caption. A click fires OnClick and moves no focus.
class Label : public Control {
 public:
  static constexpr ControlKind kKind = ControlKind::kLabel;
  explicit Label(const ControlInit& init) : Control(init) {}
};

// A focus-taking button: a user's click first moves the focus to it (the
// old control's Exit runs); when the focus does not land on it (an Exit
// handler took it back), the click does not fire. Enter and Space on the
// focused button click it.
class Button : public Control {
 public:
  static constexpr ControlKind kKind = ControlKind::kButton;
  explicit Button(const ControlInit& init) : Control(init) {}

 protected:
  void DefaultKey(char16_t key) override;
};

// A button with a glyph; behaves as Button.
class BitBtn : public Button {
 public:
  static constexpr ControlKind kKind = ControlKind::kBitBtn;
  explicit BitBtn(const ControlInit& init) : Button(init) {}
};

// Setting Checked from code fires OnClick exactly as a user's click does,
// and only when the state changes. A change made inside the box's own
// OnClick does not fire it again (no endless recursion). A user's click
// takes the focus as a button does, then toggles.
class CheckBox : public Control {
 public:
  static constexpr ControlKind kKind = ControlKind::kCheckBox;
  explicit CheckBox(const ControlInit& init) : Control(init) {}

  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  void Click() override;
  bool UserClick() override;

 protected:
  void DefaultKey(char16_t key) override;

 private:
  bool checked_ = false;
  int clickDepth_ = 0;
};

// The group is the radio buttons with the same parent. Checking one from
// code or by a click unchecks the others (silently) and fires its OnClick;
// unchecking fires nothing, nor does clicking the checked one.
class RadioButton : public Control {
 public:
  static constexpr ControlKind kKind = ControlKind::kRadioButton;
  explicit RadioButton(const ControlInit& init) : Control(init) {}

  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  bool UserClick() override;

 protected:
  void DefaultKey(char16_t key) override;

 private:
  bool checked_ = false;
};

}  // namespace kv
