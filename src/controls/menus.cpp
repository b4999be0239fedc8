/*
 * Menu items are found by filtering a control's children by kind, for the menu bar and submenus
 * alike. That same list serves to keep one radio item checked in its group when another is checked
 * from code. A user's pick is tested against the application, the form and the item before the
 * menu closes and the click runs.
 */
#include "controls/menus.h"

#include "controls/application.h"
#include "controls/form.h"

namespace kv {

namespace {

std::vector<MenuItem*> MenuChildren(const Control& c) {
  std::vector<MenuItem*> items;
  for (Control* child : c.Children()) {
    if (child->Kind() == ControlKind::kMenuItem) items.push_back(static_cast<MenuItem*>(child));
  }
  return items;
}

}  // namespace

std::vector<MenuItem*> MainMenu::Items() const { return MenuChildren(*this); }

std::vector<MenuItem*> MenuItem::Items() const { return MenuChildren(*this); }

void MenuItem::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  Changed(ControlProperty::kChecked);
  // Unchecking stops here, so a radio group can be left with none checked.
  if (!checked || !radioItem_) return;
  // Needs a parent: the group is searched among its direct children only.
  for (MenuItem* sibling : MenuChildren(*Parent())) {
    if (sibling == this || !sibling->radioItem_ || sibling->groupIndex_ != groupIndex_ ||
        !sibling->checked_) {
      continue;
    }
    // Cleared directly, as unchecking a sibling has no further effect on the group.
    sibling->checked_ = false;
    sibling->Changed(ControlProperty::kChecked);
  }
}

void MenuItem::SetRadioItem(bool radioItem) {
  if (radioItem_ == radioItem) return;
  radioItem_ = radioItem;
  Changed(ControlProperty::kMenuState);
}

void MenuItem::SetGroupIndex(int groupIndex) {
  if (groupIndex_ == groupIndex) return;
  groupIndex_ = groupIndex;
  Changed(ControlProperty::kMenuState);
}

void MenuItem::SetInMenuBar(bool inMenuBar) {
  if (inMenuBar_ == inMenuBar) return;
  inMenuBar_ = inMenuBar;
  Changed(ControlProperty::kMenuState);
}

bool MenuItem::UserClick() {
  if (App().ModalOpen() || OwnerForm().Closed() || IsSeparator()) return false;
  if (!EffectiveEnabled() || !EffectiveVisible()) return false;
  // The menu closes before the command runs; the focus stays where it was.
  App().UserCloseMenu();
  Click();
  return true;
}

}  // namespace kv
