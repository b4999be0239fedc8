#pragma once
// The main menu and its items.
#include <vector>

#include "controls/control.h"

namespace kv {

class MenuItem;

// The menu bar; its children are the items that stand in the bar.
class MainMenu : public Control {
 public:
  static constexpr ControlKind kKind = ControlKind::kMainMenu;
  explicit MainMenu(const ControlInit& init) : Control(init) {}
  std::vector<MenuItem*> Items() const;
};

// A menu item: caption, enabled, visible, checked, a radio group (the radio
// items of one parent with the same GroupIndex), child items, separators
// (caption "-"). A user's pick fires OnClick and moves no focus: no Exit or
// Enter fires for the menu.
class MenuItem : public Control {
 public:
  static constexpr ControlKind kKind = ControlKind::kMenuItem;
  explicit MenuItem(const ControlInit& init) : Control(init) {}

  std::vector<MenuItem*> Items() const;
  bool Checked() const { return checked_; }
  // Checking a radio item unchecks the others of its group; no event.
  void SetChecked(bool checked);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool radioItem);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int groupIndex);
  bool IsSeparator() const { return Caption() == u"-"; }
  // Stands directly in the menu bar (a command, not a submenu title).
  bool InMenuBar() const { return inMenuBar_; }
  void SetInMenuBar(bool inMenuBar);

  // The user's pick: refused for a separator, a disabled or hidden item or
  // one under a disabled or hidden parent.
  bool UserClick() override;

 private:
  bool checked_ = false;
  bool radioItem_ = false;
  int groupIndex_ = 0;
  bool inMenuBar_ = false;
};

}  // namespace kv
