// FormView: the model's state shown in the widgets, and the window's size.
#include "ui/form_view.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QTextCursor>
#include <algorithm>

#include "ui/form_view_binding.h"
#include "ui/qt_fonts.h"
#include "ui/qt_text.h"

namespace kv {

namespace {

// Used when the form reports a client width or height of 0 or less, so that the scaler has a
// usable design to divide by.
constexpr QSize kDefaultDesign(915, 650);
constexpr int kDefaultFontPixels = 11;
QString Text(const Control& c) { return ToQString(c.Text()); }

}  // namespace

FormView::FormView(Form& form, QWidget* parent)
    : QMainWindow(parent),
      form_(form),
      app_(form.App()),
      scaler_(form.ClientWidth() > 0 && form.ClientHeight() > 0
                  ? QSize(form.ClientWidth(), form.ClientHeight())
                  : kDefaultDesign) {
  setObjectName(QString::fromStdString(form.Name()));
  setWindowTitle(Text(form));
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("client"));
  client_->setFocusPolicy(Qt::NoFocus);
  setCentralWidget(client_);
  client_->installEventFilter(this);
  // Registering the client area for the form makes ControlOf answer with the form for a point that
  // no control covers.
  owners_[client_] = &form_;
  menuBar()->setFont(DesignFont(form_.FontName(), kMenuFontPixels));
  // The menu bar stays inside the window on every platform, so its height can be counted in
  // ResizeClient and PlaceAtStart.
  menuBar()->setNativeMenuBar(false);

  Build();
  form_.AddObserver(this);
  app_.AddObserver(this);

  // Observers hear only of later changes, so the state the model already has is applied once in
  // full. Geometry is not part of ApplyAll; ApplyScale does it for all bindings afterwards, when
  // captions and fonts are in place.
  for (Binding* b : order_) ApplyAll(*b);
  ApplyFont();
  ApplyScale();
  ApplyCursor();
  ApplyHintTimes();
  ResizeClient(scaler_.DesignSize());
}

FormView::~FormView() {
  form_.RemoveObserver(this);
  app_.RemoveObserver(this);
  // Qt keeps override cursors on a stack for the whole application, so the one pushed by
  // ApplyCursor has to be popped here or the wait cursor would outlive the window.
  if (overrideCursor_) QGuiApplication::restoreOverrideCursor();
  // The widgets go with the window, after this object's members: nothing
  // may reach the model or the bindings from their destruction.
  ++syncing_;
  disconnect(this);
  // Every connection into this window comes from one of its own widgets,
  // menus or actions; Qt knows no "any sender", so each is cut by name.
  for (QObject* part : findChildren<QObject*>()) QObject::disconnect(part, nullptr, this, nullptr);
  for (QObject* part : {static_cast<QObject*>(client_), static_cast<QObject*>(menuBar())}) {
    part->removeEventFilter(this);
  }
  // Each key is dereferenced here, so an object that Qt deletes earlier must have left owners_ by
  // then, as ApplyReadOnly sees to for line edits.
  for (auto& [part, control] : owners_) const_cast<QObject*>(part)->removeEventFilter(this);
  for (auto& [list, combo] : listWindows_) const_cast<QObject*>(list)->removeEventFilter(this);
  for (Binding* b : order_) {
    if (b->combo != nullptr) b->combo->beforeDropDown = nullptr;
  }
}

// ---- Lookup ----

FormView::Binding* FormView::Find(const Control& c) {
  auto it = bindings_.find(&c);
  return it == bindings_.end() ? nullptr : it->second.get();
}

const FormView::Binding* FormView::Find(const Control& c) const {
  auto it = bindings_.find(&c);
  return it == bindings_.end() ? nullptr : it->second.get();
}

QWidget* FormView::WidgetOf(const Control& c) const {
  // The form itself is shown by the client area, so it is answered before the bindings are
  // searched.
  if (&c == &form_) return client_;
  const Binding* b = Find(c);
  return b != nullptr ? b->widget : nullptr;
}

QWidget* FormView::WidgetOf(std::string_view name) const {
  Control* c = form_.FindControl(name);
  return c != nullptr ? WidgetOf(*c) : nullptr;
}

QAction* FormView::ActionOf(const Control& item) const {
  const Binding* b = Find(item);
  return b != nullptr ? b->action : nullptr;
}

QMenu* FormView::MenuOf(const Control& item) const {
  const Binding* b = Find(item);
  return b != nullptr ? b->menu : nullptr;
}

Control* FormView::ControlOf(const QObject* object) const {
  // Walks up the parents to the nearest registered object, so an inner part of a widget, such as a
  // scroll area's viewport, resolves to the control around it. The walk ends at this window, and
  // an unregistered chain gives null.
  for (const QObject* o = object; o != nullptr; o = o->parent()) {
    auto it = owners_.find(o);
    if (it != owners_.end()) return it->second;
    if (o == this) break;
  }
  return nullptr;
}

StatusBar* FormView::HintBar() const {
  for (Control* c : form_.Controls()) {
    // With several status bars, the first in the form's control order is taken.
    if (c->Kind() == ControlKind::kStatusBar) return static_cast<StatusBar*>(c);
  }
  return nullptr;
}

void FormView::Own(QObject* part, Control& c) {
  // Registration and event filter go together: the filter brings the part's events here, and
  // owners_ tells which control they belong to.
  owners_[part] = &c;
  part->installEventFilter(this);
}

// ---- Model to window ----

bool FormView::ShownNow(const Binding& b) const {
  // isVisible is also false when an ancestor is hidden, so a control on a page that is not in
  // front counts as not shown. The deferred loading of memos, lists and grids rests on this.
  return b.widget != nullptr && b.widget->isVisible();
}

// Items go before text and index, because changing rows can disturb both. The selection comes
// last, since setting a text moves the caret.
void FormView::ApplyAll(Binding& b) {
  ApplyVisible(b);
  ApplyEnabled(b);
  ApplyItems(b);
  ApplyText(b);
  ApplyHint(b);
  ApplyPalette(b);
  ApplyBold(b);
  ApplyReadOnly(b);
  ApplyChecked(b);
  ApplyItemIndex(b);
  ApplyActivePage(b);
  ApplyCells(b);
  ApplyPanels(b);
  ApplyMenuState(b);
  ApplySelection(b);
}

void FormView::OnChanged(Control& c, ControlProperty p) {
  if (&c == &form_) {
    switch (p) {
      case ControlProperty::kText:
        setWindowTitle(Text(form_));
        break;
      case ControlProperty::kFont:
        ApplyFont();
        // Labels measure their captions with the font, so a new font calls for all geometry again.
        ApplyScale();
        break;
      case ControlProperty::kBounds:
        // SetDesignSize returns true only when a ratio changed; a repeated or empty size costs no
        // new layout.
        if (scaler_.SetDesignSize(QSize(form_.ClientWidth(), form_.ClientHeight()))) {
          ApplyScale();
        }
        break;
      case ControlProperty::kClosed:
        // Skips close() while closing_ is set, so a close already under way does not start another
        // one. The closed signal goes out in both cases.
        if (!closing_) close();
        emit closed();
        break;
      case ControlProperty::kWindowFrame:
        ApplyWindowFrame();
        break;
      default:
        break;
    }
    return;
  }
  Binding* b = Find(c);
  if (b == nullptr) return;
  // The Apply methods open guards of their own inside this one, so guards have to nest; syncing_
  // is a count for that reason.
  Syncing guard(*this);
  switch (p) {
    case ControlProperty::kVisible: ApplyVisible(*b); break;
    case ControlProperty::kEnabled: ApplyEnabled(*b); break;
    case ControlProperty::kText:
      ApplyText(*b);
      if (b->label != nullptr) ApplyGeometry(*b);  // a label sizes to its caption
      break;
    case ControlProperty::kHint: ApplyHint(*b); break;
    case ControlProperty::kColor:
    case ControlProperty::kFontColor: ApplyPalette(*b); break;
    case ControlProperty::kBold:
      ApplyBold(*b);
      if (b->label != nullptr) ApplyGeometry(*b);
      break;
    case ControlProperty::kBounds:
      ApplyGeometry(*b);
      // ApplyGeometry does nothing for a sheet itself, but the page control takes its tab height
      // from the first sheet's top, so its geometry must be redone.
      if (c.Kind() == ControlKind::kTabSheet) {
        if (Binding* owner = Find(*c.Parent())) ApplyGeometry(*owner);
      }
      break;
    case ControlProperty::kReadOnly: ApplyReadOnly(*b); break;
    case ControlProperty::kSelection: ApplySelection(*b); break;
    case ControlProperty::kChecked: ApplyChecked(*b); break;
    case ControlProperty::kItems: ApplyItems(*b); break;
    case ControlProperty::kItemIndex: ApplyItemIndex(*b); break;
    case ControlProperty::kDroppedDown: ApplyDroppedDown(*b); break;
    case ControlProperty::kActivePage: ApplyActivePage(*b); break;
    case ControlProperty::kCells:
    case ControlProperty::kGridSize: ApplyCells(*b); break;
    case ControlProperty::kPanels: ApplyPanels(*b); break;
    case ControlProperty::kMenuState:
      // The separator flag is set in ApplyText, so a change of menu state has to pass through it
      // too.
      ApplyText(*b);
      ApplyMenuState(*b);
      break;
    // These need no work on a single widget; family and size of the font, for example, are
    // inherited from the client area. Listing them without a default lets the compiler point out a
    // property added later.
    case ControlProperty::kTag:
    case ControlProperty::kFocus:  // the application's focus change follows
    case ControlProperty::kMaxLength:
    case ControlProperty::kPosition:
    case ControlProperty::kRange:
    case ControlProperty::kFont:
    case ControlProperty::kClosed:
    case ControlProperty::kWindowFrame:
      break;
  }
}

void FormView::OnApplicationChanged(AppProperty p) {
  switch (p) {
    case AppProperty::kCursor: ApplyCursor(); break;
    case AppProperty::kHintTimes: ApplyHintTimes(); break;
    case AppProperty::kFocus: SyncQtFocus(); break;
    case AppProperty::kModal:
      // Only openings are counted, so two different readings mean that a modal opened in between.
      if (app_.ModalOpen()) ++modalSerial_;
      break;
    default:
      break;
  }
}

void FormView::ApplyVisible(Binding& b) {
  Control& c = *b.control;
  Syncing guard(*this);
  switch (c.Kind()) {
    case ControlKind::kMainMenu:
      menuBar()->setVisible(c.Visible());
      return;
    case ControlKind::kMenuItem:
      if (b.action != nullptr) b.action->setVisible(c.Visible());
      return;
    case ControlKind::kTabSheet:
      // QTabWidget itself shows and hides pages as the current tab changes, so a sheet is hidden
      // through its tab and not through the page widget.
      if (b.ownerPages != nullptr && b.widget != nullptr) {
        b.ownerPages->setTabVisible(b.ownerPages->indexOf(b.widget), c.Visible());
      }
      return;
    default:
      if (b.widget != nullptr) b.widget->setVisible(c.Visible());
      return;
  }
}

void FormView::ApplyEnabled(Binding& b) {
  Control& c = *b.control;
  Syncing guard(*this);
  if (c.Kind() == ControlKind::kMenuItem) {
    if (b.action != nullptr) b.action->setEnabled(c.Enabled());
  } else if (c.Kind() == ControlKind::kMainMenu) {
    menuBar()->setEnabled(c.Enabled());
  } else if (b.widget != nullptr) {
    // Qt keeps a child's own flag under a disabled parent, as the model
    // does: a disabled Psyosi disables every field inside it.
    b.widget->setEnabled(c.Enabled());
  }
}

void FormView::ApplyText(Binding& b) {
  Control& c = *b.control;
  Syncing guard(*this);
  QString text = Text(c);
  switch (c.Kind()) {
    case ControlKind::kLabel:
    case ControlKind::kImage:
      if (b.label->text() != text) b.label->setText(text);
      break;
    case ControlKind::kButton:
    case ControlKind::kBitBtn:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
      if (b.button->text() != text) b.button->setText(text);
      break;
    case ControlKind::kPanel:
      b.panel->SetCaption(text);
      break;
    case ControlKind::kGroupBox:
      b.group->setTitle(text);
      break;
    case ControlKind::kTabSheet:
      if (b.ownerPages != nullptr) {
        b.ownerPages->setTabText(b.ownerPages->indexOf(b.widget), text);
      }
      break;
    case ControlKind::kEdit:
      // The text is set only when it differs, because setText puts the caret at the end and drops
      // the selection. ApplySelection then restores the model's own.
      if (b.edit->text() != text) b.edit->setText(text);
      ApplySelection(b);
      break;
    case ControlKind::kMemo:
      // Comparing with shownText, the text last loaded, means that a memo changed and changed back
      // while hidden needs no reload.
      if (!ShownNow(b)) {
        // Scratch memos hold whole pages; they are shown when seen.
        b.textDirty = b.shownText != c.Text();
        break;
      }
      b.textDirty = false;
      // setPlainText rebuilds the document and loses the undo history and caret, so an unchanged
      // text must not reach it.
      if (b.shownText != c.Text()) {
        b.shownText = c.Text();
        b.memo->setPlainText(MemoTextToQt(c.Text()));
      }
      ApplySelection(b);
      break;
    case ControlKind::kComboBox: {
      auto& combo = static_cast<ComboBox&>(c);
      // A drop-down list has no text of its own: what it shows follows from the item index. An
      // editable combo shows the model's text, which need not match any item.
      if (combo.DropDownList() || b.edit == nullptr) {
        ApplyItemIndex(b);
      } else {
        if (b.edit->text() != text) b.edit->setText(text);
        ApplySelection(b);
      }
      break;
    }
    case ControlKind::kMenuItem:
      if (b.action != nullptr) {
        auto& item = static_cast<MenuItem&>(c);
        // The flag is set before the text, and a separator gets no text, since some styles draw a
        // separator with text as a section heading.
        b.action->setSeparator(item.IsSeparator());
        if (!item.IsSeparator()) b.action->setText(text);
        if (b.menu != nullptr) b.menu->setTitle(text);
      }
      break;
    default:
      break;
  }
}

void FormView::ApplyHint(Binding& b) {
  if (b.widget == nullptr) return;
  std::u16string_view hint = b.control->ShortHint();
  // Hints are shown as plain text; the tip wraps a long one.
  QString tip;
  // The conversion escapes characters such as "<", which a tool tip could otherwise take for
  // markup.
  if (!hint.empty()) tip = Qt::convertFromPlainText(ToQString(hint), Qt::WhiteSpaceNormal);
  b.widget->setToolTip(tip);
  b.widget->setToolTipDuration(app_.HintHidePauseMs());
}

void FormView::ApplyPalette(Binding& b) {
  if (b.widget == nullptr) return;
  Control& c = *b.control;
  // Starting from an empty palette on each call is also what removes a colour the model has gone
  // back on.
  QPalette p;  // nothing set: everything comes from the parent
  bool field = b.edit != nullptr || b.memo != nullptr || b.list != nullptr ||
               b.grid != nullptr || b.combo != nullptr;
  if (c.Color() != kDefaultColor) {
    QColor color(static_cast<QRgb>(c.Color()));
    // Fields paint their background with the Base role; other widgets use Window, and push buttons
    // use Button, so those two are set together.
    if (field) {
      p.setColor(QPalette::Base, color);
    } else {
      p.setColor(QPalette::Window, color);
      p.setColor(QPalette::Button, color);
    }
  }
  if (c.FontColor() != kDefaultColor) {
    QColor color(static_cast<QRgb>(c.FontColor()));
    // Disabled text keeps the style's grey.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
      p.setColor(g, QPalette::WindowText, color);
      p.setColor(g, QPalette::Text, color);
      p.setColor(g, QPalette::ButtonText, color);
    }
  }
  b.widget->setPalette(p);
  // Fields paint their own base and panels always fill, so both are left alone. Any other widget
  // fills only when it has a colour; otherwise its parent shows through.
  if (b.panel == nullptr && !field) {
    b.widget->setAutoFillBackground(c.Color() != kDefaultColor);
  }
}

void FormView::ApplyBold(Binding& b) {
  Control& c = *b.control;
  QFont f;  // only the weight is set: family and size come from the parent
  if (c.Bold()) f.setBold(true);
  if (c.Kind() == ControlKind::kMenuItem) {
    if (b.action != nullptr && c.Bold()) {
      QFont mf = DesignFont(form_.FontName(), kMenuFontPixels);
      mf.setBold(true);
      b.action->setFont(mf);
    }
    return;
  }
  // The second test lets a bold that was switched off reach the widget: the plain font then
  // returns the weight to the inherited one. A widget that is not bold and need not be is left
  // untouched.
  if (b.widget != nullptr && (c.Bold() || b.widget->font().bold())) b.widget->setFont(f);
}

void FormView::ApplyGeometry(Binding& b) {
  Control& c = *b.control;
  // Sheets are laid out by their page control, so a rectangle set here would be overruled.
  if (b.widget == nullptr || c.Kind() == ControlKind::kTabSheet) return;
  Syncing guard(*this);
  QRect r = scaler_.Map(c.Bounds());
  if (b.label != nullptr && !b.label->wordWrap() && c.Kind() == ControlKind::kLabel) {
    // Labels size themselves to their caption, as the platform's do.
    int need = b.label->fontMetrics().horizontalAdvance(b.label->text()) + 1;
    // The width only grows: a caption shorter than the design width keeps that width, and with it
    // the room for its alignment.
    r.setWidth(std::max(r.width(), need));
  }
  if (b.pages != nullptr) {
    auto& pc = static_cast<PageControl&>(c);
    // The tab row reaches down to where the first sheet begins. A top of 24 at a vertical scale of
    // 1.5 gives tabs 36 pixels high; without any sheet, 24 is assumed.
    int sheetTop = pc.PageCount() > 0 ? pc.Page(0)->Top() : 24;
    // The style puts a page's client area right below the tab row.
    b.pages->SetTabHeight(std::max(scaler_.MapY(sheetTop), 4));
  }
  b.widget->setGeometry(r);
  // Panel widths depend on the horizontal scale but are not part of the bar's rectangle, so they
  // are set again here.
  if (b.status != nullptr) ApplyPanels(b);
}

void FormView::ApplyReadOnly(Binding& b) {
  Control& c = *b.control;
  if (c.Kind() == ControlKind::kEdit) {
    b.edit->setReadOnly(static_cast<TextControl&>(c).ReadOnly());
  } else if (c.Kind() == ControlKind::kMemo) {
    b.memo->setReadOnly(static_cast<TextControl&>(c).ReadOnly());
  } else if (c.Kind() == ControlKind::kComboBox) {
    auto& combo = static_cast<ComboBox&>(c);
    if (b.edit != nullptr) b.edit->setReadOnly(combo.ReadOnly());
    // A combo turned into a drop-down list (or back) changes its widget.
    bool editable = !combo.DropDownList();
    // Turning editing off deletes the line edit, and turning it on creates a new one. Therefore
    // b.edit is fetched again, and a new edit gets its owner, event filter, connections and
    // settings anew. ApplyText then fills the changed widget.
    if (b.combo->isEditable() != editable) {
      Syncing guard(*this);
      if (b.edit != nullptr) owners_.erase(b.edit);  // Qt deletes the old line edit
      b.combo->setEditable(editable);
      b.edit = b.combo->lineEdit();
      if (b.edit != nullptr) {
        b.combo->setCompleter(nullptr);
        b.edit->setContextMenuPolicy(Qt::NoContextMenu);
        b.edit->setAcceptDrops(false);
        Own(b.edit, c);
        ConnectLineEdit(b.edit, c);
      }
      ApplyText(b);
    }
  }
}

void FormView::ApplySelection(Binding& b) {
  Control& c = *b.control;
  auto* t = dynamic_cast<TextControl*>(&c);
  if (t == nullptr) return;
  Syncing guard(*this);
  // The model keeps a start and a length but no direction, and b.anchor supplies that. With start
  // 2 and length 3 the range is 2 to 5: an anchor of 5 puts the caret at 2, and any other anchor
  // puts it at 5.
  int s = t->SelStart(), l = t->SelLength();
  // The caret is at the selection's end unless the user extended it
  // backwards from its fixed end.
  bool caretAtStart = l > 0 && b.anchor == s + l;
  if (b.memo != nullptr) {
    // Positions are counted in the model's text, so they would land wrongly in a memo that shows
    // another one. ApplyText calls this method again once it has loaded the text.
    if (b.textDirty || b.shownText != c.Text()) return;
    int qs = MemoPosToQt(c.Text(), s), qe = MemoPosToQt(c.Text(), s + l);
    QTextCursor cur = b.memo->textCursor();
    int anchor = caretAtStart ? qe : qs, pos = caretAtStart ? qs : qe;
    if (cur.anchor() == anchor && cur.position() == pos) return;
    // The first call moves anchor and caret together, the second only the caret, which gives a
    // selection in either direction.
    cur.setPosition(anchor);
    cur.setPosition(pos, QTextCursor::KeepAnchor);
    b.memo->setTextCursor(cur);
    return;
  }
  if (b.edit == nullptr) return;
  // A combo without editing has no caret to place.
  if (b.combo != nullptr && !b.combo->isEditable()) return;
  QLineEdit* e = b.edit;
  int cs = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  int cl = e->hasSelectedText() ? e->selectionLength() : 0;
  int ccaret = e->cursorPosition();
  int wantCaret = caretAtStart ? s : s + l;
  // Leaves a selection that is already right alone, including the side its caret is on.
  if (cs == s && cl == l && ccaret == wantCaret) return;
  if (l == 0) {
    e->deselect();
    e->setCursorPosition(s);
  } else if (caretAtStart) {
    // A negative length selects backwards and leaves the caret at the front: start 2 and length 3
    // become setSelection(5, -3), with the caret at 2.
    e->setSelection(s + l, -l);
  } else {
    e->setSelection(s, l);
  }
}

void FormView::ApplyChecked(Binding& b) {
  Control& c = *b.control;
  Syncing guard(*this);
  if (c.Kind() == ControlKind::kCheckBox || c.Kind() == ControlKind::kRadioButton) {
    bool checked = c.Kind() == ControlKind::kCheckBox ? static_cast<CheckBox&>(c).Checked()
                                                      : static_cast<RadioButton&>(c).Checked();
    // Blocks the button's toggled signal, so setting the model's state is not announced as a click
    // by the user.
    QSignalBlocker block(b.button);
    if (b.button->isChecked() != checked) b.button->setChecked(checked);
  } else if (c.Kind() == ControlKind::kMenuItem && b.action != nullptr && b.menu == nullptr) {
    auto& item = static_cast<MenuItem&>(c);
    QSignalBlocker block(b.action);
    // Qt ignores setChecked(true) on an action that is not checkable, so checkable is switched on
    // first. It is switched off last, after the check is cleared, so that a plain item shows no
    // empty box.
    bool checkable = item.Checked() || item.RadioItem();
    if (checkable) b.action->setCheckable(true);
    b.action->setChecked(item.Checked());
    if (!checkable) b.action->setCheckable(false);
  }
}

namespace {

// Brings SHOWN to ITEMS with the fewest row changes: the common head and
// tail stay, the rows between are replaced. Loading a list item by item
// then costs one row per item, not the whole list.
template <class Remove, class Insert>
void UpdateRows(std::vector<std::u16string>& shown, const std::vector<std::u16string>& items,
                Remove remove, Insert insert) {
  size_t head = 0;
  size_t common = std::min(shown.size(), items.size());
  while (head < common && shown[head] == items[head]) ++head;
  size_t tail = 0;
  // Going from A B C D to A X D finds head 1 and tail 1, removes two rows at 1 and inserts X
  // there. The limit common - head keeps the tail from counting a row of the head again: from A A
  // to A, head is 1 and tail stays 0, so one row goes.
  while (tail < common - head &&
         shown[shown.size() - 1 - tail] == items[items.size() - 1 - tail]) {
    ++tail;
  }
  int removeCount = static_cast<int>(shown.size() - head - tail);
  if (removeCount > 0) remove(static_cast<int>(head), removeCount);
  QStringList added;
  for (size_t i = head; i < items.size() - tail; ++i) added.append(ToQString(items[i]));
  if (!added.isEmpty()) insert(static_cast<int>(head), added);
  shown = items;
}

}  // namespace

void FormView::ApplyItems(Binding& b) {
  Control& c = *b.control;
  if (c.Kind() == ControlKind::kListBox) {
    // A hidden list only notes that it is out of date, so filling it row by row costs nothing
    // until it is seen.
    if (!ShownNow(b)) {
      b.itemsDirty = true;
      return;
    }
    b.itemsDirty = false;
    Syncing guard(*this);
    QSignalBlocker block(b.list);
    UpdateRows(
        b.shownItems, static_cast<ListBox&>(c).Items().Items(),
        [&](int at, int n) {
          // The index stays the same because the following rows move up after each removal.
          // takeItem hands over ownership, so the item is deleted here.
          for (int i = 0; i < n; ++i) delete b.list->takeItem(at);
        },
        [&](int at, const QStringList& rows) { b.list->insertItems(at, rows); });
    ApplyItemIndex(b);
  } else if (c.Kind() == ControlKind::kComboBox) {
    Syncing guard(*this);
    {
      QSignalBlocker block(b.combo);
      UpdateRows(
          b.shownItems, static_cast<ComboBox&>(c).Items().Items(),
          [&](int at, int n) {
            for (int i = 0; i < n; ++i) b.combo->removeItem(at);
          },
          [&](int at, const QStringList& rows) { b.combo->insertItems(at, rows); });
    }
    // Qt may move the current index as rows come and go, for instance to the first row put into an
    // empty combo. Index and text are therefore set again from the model.
    ApplyItemIndex(b);
    ApplyText(b);
  }
}

void FormView::ApplyItemIndex(Binding& b) {
  Control& c = *b.control;
  Syncing guard(*this);
  if (c.Kind() == ControlKind::kListBox) {
    // The index refers to rows that are not loaded yet; ApplyItems sets it once they are.
    if (b.itemsDirty) return;
    int index = static_cast<ListBox&>(c).ItemIndex();
    QSignalBlocker block(b.list);
    if (index < 0 || index >= b.list->count()) {
      b.list->clearSelection();
      b.list->setCurrentRow(-1);
    } else if (b.list->currentRow() != index) {
      b.list->setCurrentRow(index);
    }
  } else if (c.Kind() == ControlKind::kComboBox) {
    auto& combo = static_cast<ComboBox&>(c);
    int index = combo.ItemIndex();
    // An index beyond the loaded rows shows as no choice.
    if (index >= b.combo->count()) index = -1;
    QSignalBlocker block(b.combo);
    if (b.combo->currentIndex() != index) b.combo->setCurrentIndex(index);
    if (b.edit != nullptr && b.combo->isEditable()) {
      // Qt puts the item's text in; the model's text stands.
      QString text = Text(c);
      if (b.edit->text() != text) b.edit->setText(text);
      ApplySelection(b);
    }
  }
}

void FormView::ApplyDroppedDown(Binding& b) {
  if (b.combo == nullptr) return;
  Syncing guard(*this);
  if (static_cast<ComboBox&>(*b.control).DroppedDown()) {
    b.combo->ShowListNow();
  } else {
    b.combo->HideListNow();
  }
}

void FormView::ApplyActivePage(Binding& b) {
  if (b.pages == nullptr) return;
  auto& pc = static_cast<PageControl&>(*b.control);
  Syncing guard(*this);
  TabSheet* sheet = pc.ActivePage();
  Binding* sb = sheet != nullptr ? Find(*sheet) : nullptr;
  int index = sb != nullptr && sb->widget != nullptr ? b.pages->indexOf(sb->widget) : -1;
  // This silences only the tab widget's own signals. Its tab bar still emits, and through that the
  // page is switched.
  QSignalBlocker block(b.pages);
  // An index of -1, for no active sheet or one without a page, leaves the present page in front.
  if (index >= 0 && b.pages->currentIndex() != index) b.pages->setCurrentIndex(index);
}

void FormView::ApplyCells(Binding& b) {
  if (b.grid == nullptr) return;
  if (!ShownNow(b)) {
    b.cellsDirty = true;
    return;
  }
  b.cellsDirty = false;
  auto& g = static_cast<StringGrid&>(*b.control);
  Syncing guard(*this);
  // The table gets its size first, so that each cell set below exists. The model names a cell by
  // column and row, Qt by row and column.
  b.grid->setColumnCount(g.ColCount());
  b.grid->setRowCount(g.RowCount());
  for (int r = 0; r < g.RowCount(); ++r) {
    for (int col = 0; col < g.ColCount(); ++col) {
      QString text = ToQString(g.Cell(col, r));
      QTableWidgetItem* item = b.grid->item(r, col);
      if (item == nullptr) {
        b.grid->setItem(r, col, new QTableWidgetItem(text));
      } else if (item->text() != text) {
        item->setText(text);
      }
    }
  }
}

void FormView::ApplyPanels(Binding& b) {
  if (b.status == nullptr) return;
  auto& bar = static_cast<StatusBar&>(*b.control);
  b.status->SetPanelCount(bar.PanelCount());
  int left = 0;
  for (int i = 0; i < bar.PanelCount(); ++i) {
    const StatusPanel& panel = bar.Panels()[i];
    int right = left + panel.width;
    // Edges are rounded, not widths, so errors do not add up. Two panels of width 5 at a scale of
    // 1.5 have the edges 0, 8 and 15 and so the widths 8 and 7, where rounding each width would
    // give 16 in all.
    b.status->SetPanelWidth(i, scaler_.MapX(right) - scaler_.MapX(left));
    QString text = ToQString(panel.text);
    if (b.status->Panel(i)->text() != text) b.status->Panel(i)->setText(text);
    left = right;
  }
}

void FormView::ApplyMenuState(Binding& b) {
  Control& c = *b.control;
  if (c.Kind() != ControlKind::kMenuItem || b.action == nullptr || b.menu != nullptr) return;
  auto& item = static_cast<MenuItem&>(c);
  QActionGroup* wanted = nullptr;
  if (item.RadioItem()) {
    // One exclusive group per parent and group index, so the items show as
    // radio items; the model still decides which one is checked.
    for (QActionGroup* g : radioGroups_) {
      const QList<QAction*> actions = g->actions();
      if (actions.isEmpty()) continue;
      Control* other = ControlOf(actions.front());
      if (other != nullptr && other != &c && other->Parent() == c.Parent() &&
          static_cast<MenuItem*>(other)->GroupIndex() == item.GroupIndex()) {
        wanted = g;
        break;
      }
    }
    if (wanted == nullptr) {
      wanted = new QActionGroup(this);
      wanted->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
      radioGroups_.push_back(wanted);
    }
  }
  // For an item that is no radio item, wanted is null, and the action just leaves the group it was
  // in.
  if (b.action->actionGroup() != wanted) {
    if (b.action->actionGroup() != nullptr) b.action->actionGroup()->removeAction(b.action);
    if (wanted != nullptr) wanted->addAction(b.action);
  }
  // The check is set last, when the action is in its final group.
  ApplyChecked(b);
}

void FormView::ApplyFont() {
  int px = form_.FontHeight() > 0 ? form_.FontHeight() : kDefaultFontPixels;
  // Set on the client area, the font reaches the controls by inheritance, while the menu bar,
  // which lies outside, keeps its design size. The default of 11 at a font scale of 1.5 gives
  // 16.5, rounded to 17.
  client_->setFont(DesignFont(form_.FontName(), scaler_.FontPixels(px)));
}

void FormView::ApplyScale() {
  // The font has to come before the geometry, because ApplyGeometry measures label captions with
  // it.
  ApplyFont();
  for (Binding* b : order_) ApplyGeometry(*b);
}

void FormView::ApplyCursor() {
  bool wait = app_.Cursor() == CursorShape::kHourglass;
  // The flag lets at most one override be pushed at a time, so repeated changes to the same shape
  // keep pushes and pops in balance.
  if (wait && !overrideCursor_) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    overrideCursor_ = true;
  } else if (!wait && overrideCursor_) {
    QGuiApplication::restoreOverrideCursor();
    overrideCursor_ = false;
  }
}

void FormView::ApplyHintTimes() {
  for (Binding* b : order_) {
    if (b->widget != nullptr && !b->control->Hint().empty()) {
      b->widget->setToolTipDuration(app_.HintHidePauseMs());
    }
  }
}

QWidget* FormView::FocusWidgetOf(const Control& c) const {
  const Binding* b = Find(c);
  if (b == nullptr) return nullptr;
  // A page control takes the focus in its tab row, not in the widget around the pages.
  if (b->pages != nullptr) return b->pages->Bar();
  return b->widget;
}

void FormView::SyncQtFocus() {
  Syncing guard(*this);
  Control* focused = app_.Focused();
  // A focus held by another form counts as none here.
  QWidget* target = focused != nullptr && &focused->OwnerForm() == &form_
                        ? FocusWidgetOf(*focused)
                        : nullptr;
  if (target != nullptr) {
    if (!target->hasFocus()) target->setFocus(Qt::OtherFocusReason);
    return;
  }
  QWidget* current = QApplication::focusWidget();
  // Only a focus that lies in this window and belongs to one of its controls is cleared; other
  // windows keep theirs.
  if (current != nullptr && current->window() == this && ControlOf(current) != nullptr) {
    current->clearFocus();
  }
}

// Each Apply method checks visibility again, so a call made while the widget is still hidden loads
// nothing and the pending work is kept.
void FormView::FlushDeferred(Binding& b) {
  if (b.itemsDirty) ApplyItems(b);
  if (b.textDirty) ApplyText(b);
  if (b.cellsDirty) ApplyCells(b);
}

// ---- Window geometry ----

void FormView::ResizeClient(QSize size) {
  int extraW = 0, extraH = 0;
  // Once laid out, the window's surplus over the client is measured. Before that only the menu
  // bar's hint is known: a client of 650 with a bar of 22 asks for a height of 672.
  if (client_->isVisible()) {
    extraW = width() - client_->width();
    extraH = height() - client_->height();
  } else if (menuBar()->isVisibleTo(this)) {
    extraH = menuBar()->sizeHint().height();
  }
  resize(size.width() + extraW, size.height() + extraH);
  if (!client_->isVisible()) {
    // Not laid out yet: scale for the size it will get.
    if (scaler_.SetClientSize(size)) ApplyScale();
  }
}

namespace {

// Some display servers (Wayland) do not let a program place its windows;
// the size is applied there all the same.
bool PlatformPlacesWindows() {
  return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

}  // namespace

void FormView::ApplyWindowFrame() {
  const Rect f = form_.WindowFrame();
  const QSize decoration = frameGeometry().size() - geometry().size();
  // The model's frame includes the decoration, while resize takes the size without it. A frame
  // with an empty side changes only the position.
  if (f.width > 0 && f.height > 0) {
    resize(std::max(1, f.width - decoration.width()), std::max(1, f.height - decoration.height()));
  }
  if (PlatformPlacesWindows()) move(f.left, f.top);
  // The model is told the frame the window reports after the request, which may differ from the
  // one asked for.
  ReportWindowFrame();
}

void FormView::ReportWindowFrame() {
  const QRect f = frameGeometry();
  form_.UserWindowFrame(Rect{f.x(), f.y(), f.width(), f.height()});
}

void FormView::PlaceAtStart() {
  QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  QRect work = s != nullptr ? s->availableGeometry() : QRect(0, 0, 1920, 1080);
  // The menu bar lies inside the window's own geometry, so the frame difference added below does
  // not include it and it is counted here.
  QSize decoration(0, menuBar()->sizeHint().height());
  if (isVisible()) {
    decoration += frameGeometry().size() - geometry().size();
  } else {
    // The window manager's frame is not known before the window shows.
    decoration += QSize(8, 32);
  }
  StartPlacement place = PlaceInWorkArea(scaler_.DesignSize(), decoration, work);
  // The client may be smaller than the design on a small screen; ResizeClient adds the menu bar
  // again, and before the window shows it also sets the scale.
  ResizeClient(place.client);
  move(place.frameTopLeft);
}

}  // namespace kv
