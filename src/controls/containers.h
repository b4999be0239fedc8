#pragma once
// Panels, group boxes, bevels, images, page controls with their tab
// sheets, string grids and the status bar.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "controls/control.h"

namespace kv {

class Panel : public Control {
 public:
  static constexpr ControlKind kKind = ControlKind::kPanel;
  explicit Panel(const ControlInit& init) : Control(init) {}
};

class GroupBox : public Control {
 public:
  static constexpr ControlKind kKind = ControlKind::kGroupBox;
  explicit GroupBox(const ControlInit& init) : Control(init) {}
};

class Bevel : public Control {
 public:
  static constexpr ControlKind kKind = ControlKind::kBevel;
  explicit Bevel(const ControlInit& init) : Control(init) {}
};

class Image : public Control {
 public:
  static constexpr ControlKind kKind = ControlKind::kImage;
  explicit Image(const ControlInit& init) : Control(init) {}
};

class PageControl;

// One page of a page control; its caption is the tab's text.
class TabSheet : public Control {
 public:
  static constexpr ControlKind kKind = ControlKind::kTabSheet;
  explicit TabSheet(const ControlInit& init) : Control(init) {}

  PageControl* Pages() const;
  int PageIndex() const;
  bool Active() const;
};

// Its pages are its tab sheet children, in creation order; the first one
// made is active. Changing the active page from code fires nothing; when
// the focus was inside the page sent back, it is dropped without Exit. A
// user's tab click takes the focus to the page control first (the old
// control's Exit runs; taken back, the page stays), then OnChanging may
// refuse, then the page changes and OnChange fires.
class PageControl : public Control {
 public:
  static constexpr ControlKind kKind = ControlKind::kPageControl;
  explicit PageControl(const ControlInit& init) : Control(init) {}

  std::function<void()> OnChange;
  std::function<void(bool& allowChange)> OnChanging;

  int PageCount() const;
  TabSheet* Page(int index) const;  // null outside the pages
  TabSheet* ActivePage() const { return active_; }
  int ActivePageIndex() const;
  // False when SHEET is not one of this control's pages.
  bool SetActivePage(TabSheet* sheet);
  bool SetActivePageIndex(int index);

  bool UserSelectTab(int index);

 private:
  friend class Application;
  friend class Form;
  void PageAdded(TabSheet* sheet);
  void ActivateSilently(TabSheet* sheet);

  TabSheet* active_ = nullptr;
};

// Cells by column and row. Cells outside ColCount x RowCount are kept too
// (the counts are what is shown); negative indices read empty and are not
// stored.
class StringGrid : public Control {
 public:
  static constexpr ControlKind kKind = ControlKind::kStringGrid;
  explicit StringGrid(const ControlInit& init) : Control(init) {}

  int ColCount() const { return colCount_; }
  int RowCount() const { return rowCount_; }
  void SetColCount(int count);
  void SetRowCount(int count);
  const std::u16string& Cell(int col, int row) const;
  void SetCell(int col, int row, std::u16string text);

 private:
  int colCount_ = 5;
  int rowCount_ = 5;
  std::map<std::pair<int, int>, std::u16string> cells_;
};

struct StatusPanel {
  int width = 50;
  std::u16string text;
};

class StatusBar : public Control {
 public:
  static constexpr ControlKind kKind = ControlKind::kStatusBar;
  explicit StatusBar(const ControlInit& init) : Control(init) {}

  int PanelCount() const { return static_cast<int>(panels_.size()); }
  const std::vector<StatusPanel>& Panels() const { return panels_; }
  void AddPanel(int width);
  void ClearPanels();
  // An index outside the panels reads empty and is not written.
  const std::u16string& PanelText(int index) const;
  void SetPanelText(int index, std::u16string text);

 private:
  std::vector<StatusPanel> panels_;
};

}  // namespace kv
