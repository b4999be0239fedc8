#pragma once
// Inside FormView: what the view keeps per control. Only form_view*.cpp
// include this.
#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <string>
#include <vector>

#include "ui/control_widgets.h"
#include "ui/form_view.h"

namespace kv {

// The menu bar and its menus keep the desktop's menu size; only the client
// area scales.
inline constexpr int kMenuFontPixels = 12;

inline QString TextOf(const Control& c) {
  return QString::fromUtf16(c.Text().data(), static_cast<qsizetype>(c.Text().size()));
}

struct FormView::Binding {
  Control* control = nullptr;
  // The widget placed at the control's rectangle; for a tab sheet its page.
  QWidget* widget = nullptr;
  // Menu items: the action, and for an item with children its menu.
  QAction* action = nullptr;
  QMenu* menu = nullptr;

  // The widget by kind (at most one of these is set).
  QLabel* label = nullptr;
  QAbstractButton* button = nullptr;  // push buttons, check boxes, radio buttons
  QLineEdit* edit = nullptr;          // edits, and the text of an editable combo
  QPlainTextEdit* memo = nullptr;
  QListWidget* list = nullptr;
  ComboWidget* combo = nullptr;
  PanelWidget* panel = nullptr;
  QGroupBox* group = nullptr;
  PageControlWidget* pages = nullptr;
  PageControlWidget* ownerPages = nullptr;  // a tab sheet's page control
  QTableWidget* grid = nullptr;
  UpDownWidget* upDown = nullptr;
  StatusBarWidget* status = nullptr;

  // Work left until the widget shows: a hidden list, memo or grid (the
  // program's working lists and scratch memos) is filled only when seen.
  bool itemsDirty = false;
  bool textDirty = false;
  bool cellsDirty = false;
  // A memo's model text as last shown.
  std::u16string shownText;
  // A list's or combo's items as last shown.
  std::vector<std::u16string> shownItems;
  // The fixed end of a selection the user extends with Shift (the model
  // keeps only start and length); -1 when none.
  int anchor = -1;
};

// The view writes widgets from the model: widget signals are not user
// actions meanwhile.
class FormView::Syncing {
 public:
  explicit Syncing(FormView& view) : view_(view) { ++view_.syncing_; }
  ~Syncing() { --view_.syncing_; }
  Syncing(const Syncing&) = delete;
  Syncing& operator=(const Syncing&) = delete;

 private:
  FormView& view_;
};

}  // namespace kv
