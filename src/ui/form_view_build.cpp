// FormView: the widget tree built from the form's controls, and the menu.
#include <QActionGroup>
#include <QCheckBox>
#include <QHeaderView>
#include <QMenuBar>
#include <QRadioButton>

#include "ui/form_view.h"
#include "ui/form_view_binding.h"
#include "ui/qt_fonts.h"

namespace kv {

namespace {

// A label whose design height holds two lines or more wraps its caption.
constexpr int kWrapHeight = 26;

// In Qt these kinds are real child widgets that stack in creation order like their siblings, so
// LowerGraphicControls uses this test to move them to the bottom.
bool IsGraphic(ControlKind k) {
  // The platform paints these on their parent, under every windowed
  // sibling whatever the creation order.
  return k == ControlKind::kLabel || k == ControlKind::kBevel || k == ControlKind::kImage;
}

QString Text(const Control& c) { return TextOf(c); }

}  // namespace

// ---- Building ----

void FormView::Build() {
  // A parent has to come before its children here, because Find only knows the controls already
  // visited. A control whose parent has no binding yet is placed on the client area, and a tab
  // sheet in that position gets no page.
  for (Control* c : form_.Controls()) {
    auto owned = std::make_unique<Binding>();
    Binding& b = *owned;
    b.control = c;
    // The binding is entered before CreateWidget runs, which looks it up and dereferences it
    // unchecked. The map holds it by pointer, so its address survives a rehash, and order_ and the
    // signal handlers can keep referring to it.
    bindings_[c] = std::move(owned);
    order_.push_back(&b);
    switch (c->Kind()) {
      case ControlKind::kMainMenu:
      case ControlKind::kMenuItem:
        break;  // BuildMenus
      case ControlKind::kTabSheet: {
        Binding* owner = Find(*c->Parent());
        // Without a page control above it the sheet keeps a null widget, and its children then
        // fall back to the client area.
        if (owner == nullptr || owner->pages == nullptr) break;
        auto* page = new QWidget;
        page->setObjectName(QString::fromStdString(c->Name()));
        page->setFocusPolicy(Qt::NoFocus);
        // The page is created without a parent; addTab gives it one and with it an owner.
        owner->pages->addTab(page, Text(*c));
        b.widget = page;
        b.ownerPages = owner->pages;
        Own(page, *c);
        break;
      }
      default: {
        Control* p = c->Parent();
        QWidget* parent = client_;
        if (p != nullptr && p != &form_) {
          Binding* pb = Find(*p);
          if (pb != nullptr && pb->widget != nullptr) parent = pb->widget;
        }
        b.widget = CreateWidget(*c, parent);
        if (b.widget != nullptr) {
          b.widget->setObjectName(QString::fromStdString(c->Name()));
          Own(b.widget, *c);
        }
        break;
      }
    }
  }
  // ConnectSignals uses the typed field that belongs to each control's kind without a null test,
  // so it has to wait until CreateWidget has filled them.
  for (Binding* b : order_) ConnectSignals(*b);
  LowerGraphicControls();
  BuildMenus();
}

// Makes the Qt widget for the control's kind and stores it in the matching typed field of the
// binding, which the input code tests to tell kinds apart. Inner parts that receive events
// themselves (viewports, a tab bar, a combo's line edit) are tied to the control here; the outer
// widget is tied by Build.
QWidget* FormView::CreateWidget(Control& c, QWidget* parent) {
  Binding& b = *Find(c);
  switch (c.Kind()) {
    case ControlKind::kLabel:
    case ControlKind::kImage: {
      auto* w = new QLabel(parent);
      // Captions are shown as they are: never markup, never links.
      w->setTextFormat(Qt::PlainText);
      w->setTextInteractionFlags(Qt::NoTextInteraction);
      w->setAlignment(c.Kind() == ControlKind::kImage ? Qt::AlignCenter
                                                       : Qt::AlignLeft | Qt::AlignTop);
      // The choice is made once from the height at creation: 26 wraps, 25 stays on one line.
      w->setWordWrap(c.Kind() == ControlKind::kLabel && c.Height() >= kWrapHeight);
      w->setFocusPolicy(Qt::NoFocus);
      b.label = w;
      return w;
    }
    case ControlKind::kButton:
    case ControlKind::kBitBtn: {
      auto* w = new QPushButton(parent);
      w->setAutoDefault(false);
      w->setDefault(false);
      w->setFocusPolicy(Qt::StrongFocus);
      b.button = w;
      return w;
    }
    case ControlKind::kEdit: {
      auto* w = new QLineEdit(parent);
      w->setContextMenuPolicy(Qt::NoContextMenu);
      w->setAcceptDrops(false);
      // Dragging a selection inside the field would move text without the model seeing it.
      w->setDragEnabled(false);
      w->setTextMargins(1, 0, 1, 0);
      w->setFocusPolicy(Qt::StrongFocus);
      b.edit = w;
      return w;
    }
    case ControlKind::kMemo: {
      auto* w = new QPlainTextEdit(parent);
      w->setContextMenuPolicy(Qt::NoContextMenu);
      w->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
      w->setAcceptDrops(false);
      w->viewport()->setAcceptDrops(false);
      // HandleKeyPress leaves Tab to Qt, so without this the memo would insert a tab character
      // instead of moving the focus.
      w->setTabChangesFocus(true);
      w->setUndoRedoEnabled(false);
      w->setLineWrapMode(QPlainTextEdit::WidgetWidth);
      w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      w->setFocusPolicy(Qt::StrongFocus);
      b.memo = w;
      // Mouse events of a scroll area arrive at its viewport, keys and focus at the widget itself.
      // eventFilter passes over objects without an owner, so both must lead to the control.
      Own(w->viewport(), c);
      return w;
    }
    case ControlKind::kListBox: {
      auto* w = new QListWidget(parent);
      w->setSelectionMode(QAbstractItemView::SingleSelection);
      w->setUniformItemSizes(true);
      w->setContextMenuPolicy(Qt::NoContextMenu);
      w->setFocusPolicy(Qt::StrongFocus);
      b.list = w;
      Own(w->viewport(), c);
      return w;
    }
    case ControlKind::kComboBox: {
      bool dropDownList = static_cast<ComboBox&>(c).DropDownList();
      auto* w = new ComboWidget(parent);
      w->setEditable(!dropDownList);
      // Only an editable combo has a line edit; for a drop-down list b.edit stays null, which
      // ConnectSignals checks.
      if (QLineEdit* e = w->lineEdit()) {
        // Qt's completer would extend the typed text on its own, past the model.
        w->setCompleter(nullptr);
        e->setContextMenuPolicy(Qt::NoContextMenu);
        e->setAcceptDrops(false);
        e->setTextMargins(1, 0, 1, 0);
        b.edit = e;
        Own(e, c);
      }
      b.combo = w;
      if (QWidget* list = w->ListWindow()) {
        // The list window goes into listWindows_, not owners_: eventFilter only watches it for
        // Hide, to report the close, and leaves its keys and clicks to Qt.
        listWindows_[list] = &static_cast<ComboBox&>(c);
        list->installEventFilter(this);
      }
      return w;
    }
    case ControlKind::kCheckBox: {
      auto* w = new QCheckBox(parent);
      w->setFocusPolicy(Qt::StrongFocus);
      b.button = w;
      return w;
    }
    case ControlKind::kRadioButton: {
      auto* w = new QRadioButton(parent);
      // The model keeps the group (the radio buttons of one parent).
      w->setAutoExclusive(false);
      w->setFocusPolicy(Qt::StrongFocus);
      b.button = w;
      return w;
    }
    case ControlKind::kPanel: {
      auto* w = new PanelWidget(parent);
      b.panel = w;
      return w;
    }
    case ControlKind::kGroupBox: {
      auto* w = new QGroupBox(parent);
      w->setFocusPolicy(Qt::NoFocus);
      b.group = w;
      return w;
    }
    case ControlKind::kBevel: {
      auto* w = new QFrame(parent);
      w->setFrameStyle(QFrame::Box | QFrame::Sunken);
      // Clicks pass through the bevel to whatever lies beneath it.
      w->setAttribute(Qt::WA_TransparentForMouseEvents);
      w->setFocusPolicy(Qt::NoFocus);
      return w;
    }
    case ControlKind::kPageControl: {
      auto* w = new PageControlWidget(parent);
      b.pages = w;
      Own(w->Bar(), c);
      return w;
    }
    case ControlKind::kStringGrid: {
      auto* w = new QTableWidget(parent);
      // An in-place cell editor would change the grid without the model.
      w->setEditTriggers(QAbstractItemView::NoEditTriggers);
      w->horizontalHeader()->hide();
      w->verticalHeader()->hide();
      w->setContextMenuPolicy(Qt::NoContextMenu);
      w->setFocusPolicy(Qt::StrongFocus);
      b.grid = w;
      Own(w->viewport(), c);
      return w;
    }
    case ControlKind::kUpDown: {
      auto* w = new UpDownWidget(parent);
      b.upDown = w;
      return w;
    }
    case ControlKind::kStatusBar: {
      auto* w = new StatusBarWidget(parent);
      b.status = w;
      return w;
    }
    // No widget is made for these: Build makes the pages of tab sheets, and BuildMenus the menu
    // items.
    case ControlKind::kForm:
    case ControlKind::kTabSheet:
    case ControlKind::kMainMenu:
    case ControlKind::kMenuItem:
      break;
  }
  return nullptr;
}

// Each lower() puts a widget at the very bottom, so walking backwards keeps the creation order
// among the graphic controls. With label A, edit E and label B created in that order, lowering B
// and then A leaves A, B, E from bottom to top.
void FormView::LowerGraphicControls() {
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    Binding* b = *it;
    if (b->widget != nullptr && IsGraphic(b->control->Kind())) b->widget->lower();
  }
}

void FormView::BuildMenus() {
  for (Control* c : form_.Controls()) {
    if (c->Kind() != ControlKind::kMainMenu) continue;
    for (MenuItem* item : static_cast<MainMenu*>(c)->Items()) {
      BuildMenuItem(*item, menuBar(), true);
    }
    break;  // the window shows one menu bar
  }
}

// An item with children becomes a submenu and recurses; a leaf becomes a plain action. With inBar
// false, parentMenu must be a QMenu, as the cast below relies on it.
void FormView::BuildMenuItem(MenuItem& item, QWidget* parentMenu, bool inBar) {
  Binding* b = Find(item);
  if (b == nullptr) return;
  std::vector<MenuItem*> children = item.Items();
  if (!children.empty()) {
    auto* menu = new QMenu(parentMenu);
    menu->setObjectName(QString::fromStdString(item.Name()));
    menu->setTitle(Text(item));
    menu->setFont(DesignFont(form_.FontName(), kMenuFontPixels));
    menu->setToolTipsVisible(false);
    if (inBar) {
      menuBar()->addMenu(menu);
    } else {
      static_cast<QMenu*>(parentMenu)->addMenu(menu);
    }
    b->menu = menu;
    b->action = menu->menuAction();
    connect(menu, &QMenu::aboutToShow, this, [this] {
      // The counter makes nested menus one opening for the model: a menu takes it from 0 to 1 and
      // reports, its submenu from 1 to 2 and does not. Closing reports only on the return to 0.
      if (openMenus_++ == 0) app_.UserOpenMenu();
    });
    connect(menu, &QMenu::aboutToHide, this, [this] {
      // Below zero the next opening would miss the test for 0 and go unreported, hence the floor.
      openMenus_ = std::max(openMenus_ - 1, 0);
      if (openMenus_ == 0) app_.UserCloseMenu();
    });
    for (MenuItem* child : children) BuildMenuItem(*child, menu, false);
  } else {
    auto* action = new QAction(parentMenu);
    action->setObjectName(QString::fromStdString(item.Name()));
    // addAction does not take ownership; the action is freed through the parent given to its
    // constructor.
    parentMenu->addAction(action);
    b->action = action;
    connect(action, &QAction::triggered, this, [this, &item] {
      if (syncing_ > 0) return;
      item.UserClick();
      // The action toggled its own check mark; the model decides.
      if (Control* parent = item.Parent()) {
        // The siblings include the clicked item itself, so a click that moves the check mark from
        // one item to another is shown on both.
        for (Control* sibling : parent->Children()) {
          if (Binding* sb = Find(*sibling)) ApplyChecked(*sb);
        }
      }
    });
  }
  owners_[b->action] = &item;
  // Submenu titles report hovering too. ShowHintOf climbs to the nearest parent with a hint, so an
  // item without one shows its menu's.
  connect(b->action, &QAction::hovered, this, [this, &item] { ShowHintOf(&item); });
}

}  // namespace kv
