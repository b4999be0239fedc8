/*
 * Edits to the items of a list or combo box change the WorkList first and then call the owning
 * control, which announces the items and after that corrects its selected index. A single
 * insertion or deletion shifts the index, while replacing the whole contents drops the selection.
 * User actions pass their input and focus checks before they reach SelectByUser or PickItem, where
 * the events fire. The open state of a combo box is shared with the application, which tracks the
 * dropped one.
 */
#include "controls/lists.h"

#include <algorithm>

#include "controls/application.h"

namespace kv {

// ---- ItemList ----

void ItemList::Put(int index, std::u16string text) {
  if (index < 0 || index >= Count()) return;
  list_.Put(index, std::move(text));
  owner_.ItemReplaced(index);
}

// The owner gets the index the WorkList returns, since a sorted list may place the text before
// existing items and the selection must shift from there.
int ItemList::Add(std::u16string text) {
  int index = list_.Add(std::move(text));
  owner_.ItemInserted(index);
  return index;
}

void ItemList::Insert(int index, std::u16string text) {
  // With three items, -1 inserts at 0 and 10 at 3, the end; the owner is told the clamped place.
  int at = std::clamp(index, 0, Count());
  list_.Insert(at, std::move(text));
  owner_.ItemInserted(at);
}

void ItemList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  list_.Delete(index);
  owner_.ItemDeleted(index);
}

void ItemList::Clear() {
  list_.Clear();
  owner_.ItemsReset();
}

void ItemList::SetCommaText(std::u16string_view text) {
  list_.SetCommaText(text);
  owner_.ItemsReset();
}

void ItemList::SetText(std::u16string_view text) {
  list_.SetText(text);
  owner_.ItemsReset();
}

void ItemList::Assign(const std::vector<std::u16string>& lines) {
  list_.Assign(lines);
  owner_.ItemsReset();
}

void ItemList::SetSorted(bool sorted) {
  if (sorted == list_.Sorted()) return;
  // The items are read into a new list built with the wanted order and then moved back. Indexes
  // may now name other items, so the selection is dropped as for a reset.
  WorkList next(sorted);
  next.Assign(list_.Items());
  list_ = std::move(next);
  owner_.ItemsReset();
}

// ---- ListBox ----

namespace {

// The selected index follows an item inserted or deleted at INDEX, as the
// platform's list boxes keep it; true when it moved.
bool FollowInsert(int& itemIndex, int index) {
  // With item 2 selected, an insertion at 2 or before moves the selection to 3; one at 3 leaves
  // it. No selection (-1) stays none.
  if (itemIndex < index || itemIndex < 0) return false;
  ++itemIndex;
  return true;
}

// With item 3 selected, deleting item 1 gives 2, deleting item 3 gives -1, and deleting item 5
// changes nothing.
bool FollowDelete(int& itemIndex, int index) {
  if (itemIndex == index) {
    itemIndex = -1;
    return true;
  }
  if (itemIndex > index) {
    --itemIndex;
    return true;
  }
  return false;
}

}  // namespace

void ListBox::SetSorted(bool sorted) { items_.SetSorted(sorted); }

void ListBox::SetItemIndex(int index) {
  if (index < -1 || index >= items_.Count()) index = -1;
  if (itemIndex_ == index) return;
  itemIndex_ = index;
  Changed(ControlProperty::kItemIndex);
}

bool ListBox::UserSelect(int index) {
  if (!AcceptsUserInput() || index < 0 || index >= items_.Count()) return false;
  if (!FocusForUserAction()) return false;
  SelectByUser(index);
  return true;
}

void ListBox::SelectByUser(int index) {
  SetItemIndex(index);
  Click();
}

void ListBox::DefaultKeyDown(int vk, ShiftState) {
  int count = items_.Count();
  if (count == 0) return;
  int next = itemIndex_;
  switch (vk) {
    // With nothing selected, Up and Down both go to the first item.
    case kVkUp: next = itemIndex_ <= 0 ? 0 : itemIndex_ - 1; break;
    case kVkDown: next = itemIndex_ < 0 ? 0 : std::min(count - 1, itemIndex_ + 1); break;
    case kVkHome: next = 0; break;
    case kVkEnd: next = count - 1; break;
    default: return;
  }
  // At either end the index stays put, so the key fires no click.
  if (next != itemIndex_) SelectByUser(next);
}

void ListBox::ItemInserted(int index) {
  Changed(ControlProperty::kItems);
  if (FollowInsert(itemIndex_, index)) Changed(ControlProperty::kItemIndex);
}

void ListBox::ItemDeleted(int index) {
  Changed(ControlProperty::kItems);
  if (FollowDelete(itemIndex_, index)) Changed(ControlProperty::kItemIndex);
}

void ListBox::ItemReplaced(int) { Changed(ControlProperty::kItems); }

void ListBox::ItemsReset() {
  Changed(ControlProperty::kItems);
  if (itemIndex_ != -1) {
    itemIndex_ = -1;
    Changed(ControlProperty::kItemIndex);
  }
}

void ListBox::ItemsChanged() {
  Changed(ControlProperty::kItems);
  // Only the range is checked: when five items shrink to three, selection 4 becomes none and
  // selection 2 stays.
  if (itemIndex_ >= items_.Count()) {
    itemIndex_ = -1;
    Changed(ControlProperty::kItemIndex);
  }
}

// ---- ComboBox ----

ComboBox::~ComboBox() {
  // The application must not keep a pointer to a destroyed combo box.
  if (App().droppedCombo_ == this) App().droppedCombo_ = nullptr;
}

void ComboBox::SetItemIndex(int index) {
  if (index == itemIndex_) return;
  if (index >= 0 && index < items_.Count()) {
    itemIndex_ = index;
    StoreText(items_.Get(index));
  } else {
    itemIndex_ = -1;
    StoreText(u"");
  }
  // Puts the caret behind the text with nothing selected.
  UserSetSelection(static_cast<int>(Text().size()), 0);
  Changed(ControlProperty::kItemIndex);
}

void ComboBox::SetDropDownList(bool dropDownList) {
  if (dropDownList_ == dropDownList) return;
  dropDownList_ = dropDownList;
  Changed(ControlProperty::kReadOnly);
}

void ComboBox::SetText(std::u16string text) {
  if (dropDownList_) {
    SetItemIndex(items_.IndexOf(text));
    return;
  }
  TextControl::SetText(std::move(text));
}

bool ComboBox::UserDropDown() {
  if (!AcceptsUserInput()) return false;
  if (dropped_) return true;
  if (!FocusForUserAction()) return false;
  App().SetDroppedCombo(this);
  // Set before the notice and OnDropDown, so that both find the list open.
  dropped_ = true;
  Changed(ControlProperty::kDroppedDown);
  if (OnDropDown) OnDropDown();
  return true;
}

bool ComboBox::UserCloseUp() {
  if (!dropped_) return false;
  // Goes through the application, because it holds the pointer to the dropped combo box.
  App().CloseDroppedCombo(true);
  return true;
}

void ComboBox::CloseList(bool fireCloseUp) {
  if (!dropped_) return;
  // Cleared before the notice and OnCloseUp, so a nested call from either returns at the check
  // above.
  dropped_ = false;
  Changed(ControlProperty::kDroppedDown);
  if (fireCloseUp && OnCloseUp) OnCloseUp();
}

bool ComboBox::UserPick(int index) {
  if (!AcceptsUserInput() || index < 0 || index >= items_.Count()) return false;
  if (!FocusForUserAction()) return false;
  if (dropped_) App().CloseDroppedCombo(true);
  if (index >= items_.Count()) return false;  // a close-up handler changed the items
  PickItem(index);
  return true;
}

void ComboBox::PickItem(int index) {
  // Compared before StoreText overwrites the old text. Picking "B" while the field already reads
  // "B" fires OnClick but no OnChange.
  bool textChanged = Text() != items_.Get(index);
  if (itemIndex_ != index) {
    itemIndex_ = index;
    Changed(ControlProperty::kItemIndex);
  }
  StoreText(items_.Get(index));
  UserSetSelection(0, static_cast<int>(Text().size()));
  Click();
  if (textChanged && OnChange) OnChange();
}

bool ComboBox::UserEditable() const { return !dropDownList_ && !ReadOnly(); }

// Typed text no longer stands for an item, so the selection goes while the text stays.
void ComboBox::EditedByUser() {
  if (itemIndex_ == -1) return;
  itemIndex_ = -1;
  Changed(ControlProperty::kItemIndex);
}

void ComboBox::DefaultKeyDown(int vk, ShiftState shift) {
  if (vk != kVkUp && vk != kVkDown) {
    TextControl::DefaultKeyDown(vk, shift);
    return;
  }
  int count = items_.Count();
  if (count == 0) return;
  int next;
  if (itemIndex_ < 0) {
    next = 0;
  } else if (vk == kVkUp) {
    next = std::max(0, itemIndex_ - 1);
  } else {
    // With three items and item 2 selected, Down gives min(2, 3) = 2, so nothing is picked and no
    // event fires.
    next = std::min(count - 1, itemIndex_ + 1);
  }
  if (next != itemIndex_) PickItem(next);
}

void ComboBox::ItemInserted(int index) {
  Changed(ControlProperty::kItems);
  if (FollowInsert(itemIndex_, index)) Changed(ControlProperty::kItemIndex);
}

// Deleting the selected item clears the index but leaves its text in the field.
void ComboBox::ItemDeleted(int index) {
  Changed(ControlProperty::kItems);
  if (FollowDelete(itemIndex_, index)) Changed(ControlProperty::kItemIndex);
}

void ComboBox::ItemReplaced(int) { Changed(ControlProperty::kItems); }

void ComboBox::ItemsReset() {
  Changed(ControlProperty::kItems);
  // Emptied even when no item is selected, since the field may hold free text; SetItemIndex(-1)
  // would return early then and keep it.
  StoreText(u"");
  UserSetSelection(0, 0);
  if (itemIndex_ != -1) {
    itemIndex_ = -1;
    Changed(ControlProperty::kItemIndex);
  }
}

void ComboBox::ItemsChanged() {
  Changed(ControlProperty::kItems);
  if (itemIndex_ >= items_.Count()) {
    itemIndex_ = -1;
    Changed(ControlProperty::kItemIndex);
  }
}

}  // namespace kv
