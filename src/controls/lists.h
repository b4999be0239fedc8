#pragma once
// List boxes and combo boxes, and the item list they share.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/edits.h"
#include "platform/worklist.h"

namespace kv {

class ItemList;

// What a list or combo box does when its items change.
class ItemsOwner {
 public:
  virtual ~ItemsOwner() = default;
  virtual void ItemInserted(int index) = 0;
  virtual void ItemDeleted(int index) = 0;
  virtual void ItemReplaced(int index) = 0;
  virtual void ItemsReset() = 0;    // cleared or assigned whole
  virtual void ItemsChanged() = 0;  // changed behind the list's back (Raw)
};

// The items of a list or combo box: a WorkList (sorted for a sorted list
// box) with the same operations, which keeps the box's selection right and
// tells the window. Routines that read a WorkList take the ItemList as it
// is; routines that change one take Raw(), and Changed() is called after.
class ItemList {
 public:
  ItemList(ItemsOwner& owner, bool sorted) : owner_(owner), list_(sorted) {}

  bool Sorted() const { return list_.Sorted(); }
  int Count() const { return list_.Count(); }
  const std::u16string& Get(int index) const { return list_.Get(index); }
  const std::u16string& operator[](int index) const { return list_.Get(index); }
  void Put(int index, std::u16string text);
  int Add(std::u16string text);
  void Insert(int index, std::u16string text);
  void Delete(int index);
  void Clear();
  int IndexOf(std::u16string_view text) const { return list_.IndexOf(text); }
  std::u16string CommaText() const { return list_.CommaText(); }
  void SetCommaText(std::u16string_view text);
  std::u16string Text() const { return list_.Text(); }
  void SetText(std::u16string_view text);
  void Assign(const std::vector<std::u16string>& lines);
  const std::vector<std::u16string>& Items() const { return list_.Items(); }

  // Read-only use as a WorkList (SaveWorkList and the like).
  const WorkList& List() const { return list_; }
  operator const WorkList&() const { return list_; }  // NOLINT: meant to be implicit
  // Changes through Raw() (LoadWorkList and the like) bypass the selection
  // rules and the window's notice until Changed() is called.
  WorkList& Raw() { return list_; }
  void Changed() { owner_.ItemsChanged(); }

  // Keeps the items; a sorted list sorts them.
  void SetSorted(bool sorted);

 private:
  ItemsOwner& owner_;
  WorkList list_;
};

// A list box. Hidden ones serve the program as its working lists. Setting
// ItemIndex from code fires nothing (an index outside the items selects
// none, -1); a user's selection fires OnClick. Up, Down, Home and End move
// the selection as a user's selection.
class ListBox : public Control, private ItemsOwner {
 public:
  static constexpr ControlKind kKind = ControlKind::kListBox;
  explicit ListBox(const ControlInit& init) : Control(init), items_(*this, false) {}

  ItemList& Items() { return items_; }
  const ItemList& Items() const { return items_; }
  bool Sorted() const { return items_.Sorted(); }
  void SetSorted(bool sorted);

  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);

  // A click on item INDEX: takes the focus as a button does, selects, fires
  // OnClick.
  bool UserSelect(int index);

 protected:
  void DefaultKeyDown(int vk, ShiftState shift) override;

 private:
  void ItemInserted(int index) override;
  void ItemDeleted(int index) override;
  void ItemReplaced(int index) override;
  void ItemsReset() override;
  void ItemsChanged() override;
  void SelectByUser(int index);

  ItemList items_;
  int itemIndex_ = -1;
};

// An editable drop-down: items, a selection (-1 for none) and a free text.
// - ItemIndex set from code fires nothing: a valid index shows its item as
//   the text; any other index leaves no selection and an empty text; the
//   current index set again changes nothing.
// - Text set from code fires OnChange when it changes and keeps ItemIndex.
// - The user's typing fires OnChange and leaves no selection.
// - A user's pick (UserPick, or Up / Down in the field) sets the item and
//   its text and fires OnClick, then OnChange when the text changed.
// - Clearing or replacing all items leaves no selection and an empty text
//   and fires nothing; deleting the selected item leaves no selection.
// - Dropping the list down fires OnDropDown and no Exit.
// A drop-down list (kDropDownList) takes no typed text; its Text set from
// code selects the item of that text (or none) as ItemIndex does.
class ComboBox : public TextControl, private ItemsOwner {
 public:
  static constexpr ControlKind kKind = ControlKind::kComboBox;
  explicit ComboBox(const ControlInit& init) : TextControl(init), items_(*this, false) {}
  ~ComboBox() override;

  std::function<void()> OnDropDown;
  std::function<void()> OnCloseUp;

  ItemList& Items() { return items_; }
  const ItemList& Items() const { return items_; }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  bool DropDownList() const { return dropDownList_; }
  void SetDropDownList(bool dropDownList);
  bool DroppedDown() const { return dropped_; }

  void SetText(std::u16string text) override;

  // The user opens the list (the focus comes here first) or closes it.
  bool UserDropDown();
  bool UserCloseUp();
  // The user picks item INDEX from the list.
  bool UserPick(int index);

 protected:
  bool UserEditable() const override;
  void EditedByUser() override;
  void DefaultKeyDown(int vk, ShiftState shift) override;

 private:
  friend class Application;
  void ItemInserted(int index) override;
  void ItemDeleted(int index) override;
  void ItemReplaced(int index) override;
  void ItemsReset() override;
  void ItemsChanged() override;
  void PickItem(int index);
  void CloseList(bool fireCloseUp);

  ItemList items_;
  int itemIndex_ = -1;
  bool dropDownList_ = false;
  bool dropped_ = false;
};

}  // namespace kv
