#pragma once
// The up-down control with its associate edit.
#include "controls/control.h"

namespace kv {

class Edit;

enum class UpDownButton : uint8_t { kUp, kDown };

// Position within Min..Max (0..100 unless set). Setting it from code (also
// to the position it has) clamps it and writes it into the associate edit
// in decimal, unless the edit already reads as that number (its leading
// integer; an empty field reads as 0) - and except inside the associate's
// own OnKeyPress, where only the position moves: the typed text stays as
// the user is typing it. The edit's OnChange fires when its text changes.
// A click on an arrow takes the associate's number as the start (as the
// platform does), steps, writes the associate and fires OnClick;
// LastButton tells which arrow. The up-down takes no focus.
class UpDown : public Control {
 public:
  static constexpr ControlKind kKind = ControlKind::kUpDown;
  explicit UpDown(const ControlInit& init) : Control(init) {}

  int Position() const { return position_; }
  void SetPosition(int position);
  int Min() const { return min_; }
  int Max() const { return max_; }
  // A range with MAX below MIN is taken as MIN..MIN.
  void SetRange(int min, int max);
  int Increment() const { return increment_; }
  void SetIncrement(int increment);
  Edit* Associate() const { return associate_; }
  void SetAssociate(Edit* edit);

  UpDownButton LastButton() const { return lastButton_; }
  bool UserClickButton(UpDownButton button);

 private:
  void FollowPosition();
  void WriteAssociate();

  int position_ = 0;
  int min_ = 0;
  int max_ = 100;
  int increment_ = 1;
  Edit* associate_ = nullptr;
  UpDownButton lastButton_ = UpDownButton::kUp;
};

}  // namespace kv
