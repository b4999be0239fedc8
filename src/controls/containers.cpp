/*
 * Implements page switching, the sparse cell store of the string grid and the status bar's panel
 * list. Program and user page changes meet in ActivateSilently, which stores the page, notifies
 * observers and then has the application recheck the focus; the user path adds the focus move and
 * the two events around it. Setters that would change nothing return without notifying.
 */
#include "controls/containers.h"

#include <algorithm>

#include "controls/application.h"

namespace kv {

// ---- TabSheet ----

PageControl* TabSheet::Pages() const {
  Control* p = Parent();
  // The kind check guards the cast; a sheet with no parent, or another kind of parent, has no page
  // control, and PageIndex then gives -1.
  return p != nullptr && p->Kind() == ControlKind::kPageControl ? static_cast<PageControl*>(p)
                                                                 : nullptr;
}

int TabSheet::PageIndex() const {
  PageControl* pages = Pages();
  if (pages == nullptr) return -1;
  for (int i = 0; i < pages->PageCount(); ++i) {
    if (pages->Page(i) == this) return i;
  }
  return -1;
}

bool TabSheet::Active() const {
  PageControl* pages = Pages();
  return pages != nullptr && pages->ActivePage() == this;
}

// ---- PageControl ----
// Only tab sheets can be children of a page control (Form refuses others),
// so the children are the pages.

int PageControl::PageCount() const { return static_cast<int>(Children().size()); }

TabSheet* PageControl::Page(int index) const {
  if (index < 0 || index >= PageCount()) return nullptr;
  return static_cast<TabSheet*>(Children()[index]);
}

int PageControl::ActivePageIndex() const { return active_ == nullptr ? -1 : active_->PageIndex(); }

void PageControl::PageAdded(TabSheet* sheet) {
  if (active_ == nullptr) ActivateSilently(sheet);
}

void PageControl::ActivateSilently(TabSheet* sheet) {
  if (active_ == sheet) return;
  active_ = sheet;
  Changed(ControlProperty::kActivePage);
  // Must follow the assignment to active_: Showing() asks each sheet on the way up whether it is
  // active, so a focused control on the old page fails the test only now.
  App().RecheckFocus();
}

bool PageControl::SetActivePage(TabSheet* sheet) {
  // The null test also covers SetActivePageIndex, because Page() returns null for an index out of
  // range.
  if (sheet == nullptr || sheet->Pages() != this) return false;
  ActivateSilently(sheet);
  return true;
}

bool PageControl::SetActivePageIndex(int index) { return SetActivePage(Page(index)); }

bool PageControl::UserSelectTab(int index) {
  TabSheet* sheet = Page(index);
  if (!AcceptsUserInput() || sheet == nullptr || !sheet->Visible()) return false;
  if (!FocusForUserAction()) return false;
  // Tested after the focus move, since an Exit handler run by that move may itself have switched
  // the page. Selecting the page already in front succeeds without OnChanging or OnChange.
  if (sheet == active_) return true;
  bool allow = true;
  if (OnChanging) OnChanging(allow);
  if (!allow) return false;
  ActivateSilently(sheet);
  if (OnChange) OnChange();
  return true;
}

// ---- StringGrid ----

void StringGrid::SetColCount(int count) {
  count = std::max(count, 0);
  if (colCount_ == count) return;
  colCount_ = count;
  Changed(ControlProperty::kGridSize);
}

void StringGrid::SetRowCount(int count) {
  count = std::max(count, 0);
  if (rowCount_ == count) return;
  rowCount_ = count;
  Changed(ControlProperty::kGridSize);
}

const std::u16string& StringGrid::Cell(int col, int row) const {
  // Gives missing cells something to refer to after the call returns; looking one up adds nothing
  // to the map.
  static const std::u16string kEmpty;
  auto it = cells_.find({col, row});
  return it == cells_.end() ? kEmpty : it->second;
}

void StringGrid::SetCell(int col, int row, std::u16string text) {
  if (col < 0 || row < 0) return;
  auto key = std::make_pair(col, row);
  auto it = cells_.find(key);
  // Empty text is stored as no entry at all. Setting (2, 3) to "x" adds one entry, setting it to
  // empty erases it, and emptying it again returns without notifying.
  if (text.empty()) {
    if (it == cells_.end()) return;
    cells_.erase(it);
  } else if (it != cells_.end()) {
    if (it->second == text) return;
    it->second = std::move(text);
  } else {
    cells_.emplace(key, std::move(text));
  }
  Changed(ControlProperty::kCells);
}

// ---- StatusBar ----

void StatusBar::AddPanel(int width) {
  panels_.push_back({std::max(width, 0), {}});
  Changed(ControlProperty::kPanels);
}

void StatusBar::ClearPanels() {
  if (panels_.empty()) return;
  panels_.clear();
  Changed(ControlProperty::kPanels);
}

const std::u16string& StatusBar::PanelText(int index) const {
  static const std::u16string kEmpty;
  if (index < 0 || index >= PanelCount()) return kEmpty;
  return panels_[index].text;
}

void StatusBar::SetPanelText(int index, std::u16string text) {
  if (index < 0 || index >= PanelCount() || panels_[index].text == text) return;
  panels_[index].text = std::move(text);
  Changed(ControlProperty::kPanels);
}

}  // namespace kv
