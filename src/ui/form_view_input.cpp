// FormView: the user's keys, clicks, focus moves, lists, tabs, menus and
// window activation, delivered into the model before any widget acts.
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <cstdlib>
#include <utility>

#include "ui/form_view.h"
#include "ui/form_view_binding.h"
#include "ui/key_map.h"
#include "ui/qt_text.h"
#include "ui/stroke_recognizer.h"

namespace kv {

namespace {

bool IsTextKind(ControlKind k) {
  return k == ControlKind::kEdit || k == ControlKind::kMemo || k == ControlKind::kComboBox;
}

// A composition's commit goes in as typed characters, one unit at a time.
void TypeComposed(Control& c, const QString& commit) {
  for (QChar ch : commit) c.UserComposedKey(ch.unicode());
}

}  // namespace

bool FormView::DeliverNow(QObject* watched, QEvent* e) {
  // QObject::event is public; the widget's own override runs.
  watched->event(e);
  return true;
}

// ---- Window ----

bool FormView::event(QEvent* e) {
  bool result = QMainWindow::event(e);
  // A closed form takes no more activations (the hidden window may still
  // be activated once by the window system).
  if (form_.Closed()) return result;
  const QEvent::Type type = e->type();
  if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) {
    ReportWindowFrame();
  } else if (type == QEvent::WindowActivate) {
    // The first activation takes the window's own geometry.
    ReportWindowFrame();
    app_.UserActivateWindow();
  } else if (e->type() == QEvent::WindowDeactivate) {
    app_.UserDeactivateWindow();
  }
  return result;
}

void FormView::closeEvent(QCloseEvent* e) {
  if (!form_.Closed()) {
    closing_ = true;
    bool closed = form_.UserClose();
    closing_ = false;
    if (!closed || !form_.Closed()) {
      e->ignore();
      return;
    }
  }
  e->accept();
}

// ---- The filter ----

bool FormView::eventFilter(QObject* watched, QEvent* e) {
  QEvent::Type type = e->type();
  if (watched == client_ && type == QEvent::Resize) {
    if (scaler_.SetClientSize(client_->size())) ApplyScale();
    return false;
  }
  if (auto it = listWindows_.find(watched); it != listWindows_.end()) {
    // The list closes by a pick, Escape or a click elsewhere.
    if (type == QEvent::Hide && syncing_ == 0 && it->second->DroppedDown()) {
      it->second->UserCloseUp();
    }
    return false;
  }
  auto owner = owners_.find(watched);
  if (owner == owners_.end()) return false;
  Control& c = *owner->second;
  switch (type) {
    case QEvent::KeyPress:
      return HandleKeyPress(c, static_cast<QKeyEvent*>(e));
    case QEvent::KeyRelease: {
      // The model has no key-up; a widget must not act on one (a button
      // clicks on Space's release).
      int key = static_cast<QKeyEvent*>(e)->key();
      if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return true;
      tabPending_ = false;  // the Tab's move is over (or there was none)
      return false;
    }
    case QEvent::InputMethod:
      return HandleInputMethod(watched, c, static_cast<QInputMethodEvent*>(e));
    case QEvent::FocusIn:
      return HandleFocusIn(watched, static_cast<QFocusEvent*>(e));
    case QEvent::MouseButtonPress:
      return HandleMousePress(watched, c, static_cast<QMouseEvent*>(e));
    case QEvent::MouseButtonRelease:
      return HandleMouseRelease(watched, c, static_cast<QMouseEvent*>(e));
    case QEvent::MouseButtonDblClick:
      return HandleDoubleClick(watched, c, static_cast<QMouseEvent*>(e));
    case QEvent::MouseMove:
      return HandleMouseMove(watched, c, static_cast<QMouseEvent*>(e));
    case QEvent::Wheel:
      // A wheel over a combo or a tab row would pick an item or a page
      // behind the model's back.
      return c.Kind() == ControlKind::kComboBox || c.Kind() == ControlKind::kPageControl;
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::Drop:
      // Qt's own edit menu and drops would change the text behind the model.
      return IsTextKind(c.Kind());
    case QEvent::Enter:
      ShowHintOf(&c);
      return false;
    case QEvent::Leave:
      ShowHintAt(QCursor::pos());
      return false;
    case QEvent::Show:
      if (Binding* b = Find(c); b != nullptr && b->widget == watched) FlushDeferred(*b);
      return false;
    default:
      return false;
  }
}

// ---- Keys ----

bool FormView::HandleKeyPress(Control&, QKeyEvent* e) {
  // A key the input method let through: nothing of an earlier composition
  // comes after it.
  justCommitted_ = {};
  endedByFocus_ = {};
  int key = e->key();
  Qt::KeyboardModifiers mods = e->modifiers();
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
      !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
    // Qt moves the focus along its chain; the move asks the model.
    tabPending_ = true;
    return false;
  }
  // Keys go to the model's focused control (the Qt focus follows it).
  Control* target = app_.Focused();
  if (target == nullptr || &target->OwnerForm() != &form_) return true;
  int vk = VirtualKeyOf(key, mods);
  ShiftState shift = ShiftStateOf(mods);
  std::u16string chars = KeyPressCharsOf(key, mods, e->text());
  auto* text = dynamic_cast<TextControl*>(target);
  EditChord chord = text != nullptr ? EditChordOf(key, mods) : EditChord::kNone;
  if (chord == EditChord::kCut && key == Qt::Key_Delete) {
    // Shift+Delete: copy now; the Delete's own default removes the text.
    DoEditChord(*text, static_cast<int>(EditChord::kCopy));
    chord = EditChord::kNone;
  }
  bool caretVk = IsCaretKey(vk) &&
                 (target->Kind() == ControlKind::kMemo || (vk != kVkUp && vk != kVkDown));
  if (text != nullptr && caretVk && shift == kShiftDown) {
    CaretKey(*text, vk, shift);
  } else if (vk != 0) {
    target->UserKeyDown(vk, shift);
  }
  // The characters go where the key went, as the platform posts them to the
  // window of the key; the model refuses them when the focus moved on.
  for (char16_t ch : chars) target->UserKey(ch);
  if (chord != EditChord::kNone && text != nullptr) {
    DoEditChord(*text, static_cast<int>(chord));
  }
  if (target->Kind() == ControlKind::kComboBox &&
      ((vk == kVkDown && (shift & kAltDown)) || vk == kVkF1 + 3)) {
    static_cast<ComboBox*>(target)->UserDropDown();
  }
  return true;
}

void FormView::CaretKey(TextControl& t, int vk, ShiftState shift) {
  Binding* b = Find(t);
  int s = t.SelStart(), l = t.SelLength();
  int anchor = s, caret = s + l;
  if (l > 0 && b != nullptr && b->anchor == s + l) {
    anchor = s + l;
    caret = s;
  }
  // The model's caret keys move a collapsed caret; the view keeps the
  // selection's fixed end and selects up to where the caret went.
  t.UserSetSelection(caret, 0);
  t.UserKeyDown(vk, shift);
  if (t.SelLength() != 0 || !t.Focused()) return;  // a handler chose itself
  int moved = t.SelStart();
  if (b != nullptr) b->anchor = anchor;
  t.UserSetSelection(std::min(anchor, moved), std::abs(moved - anchor));
  if (b != nullptr) ApplySelection(*b);
}

void FormView::DoEditChord(TextControl& t, int chordValue) {
  auto chord = static_cast<EditChord>(chordValue);
  QClipboard* clipboard = QGuiApplication::clipboard();
  bool memo = t.Kind() == ControlKind::kMemo;
  switch (chord) {
    case EditChord::kCopy:
    case EditChord::kCut: {
      std::u16string sel = t.SelText();
      if (!sel.empty() && clipboard != nullptr) {
        clipboard->setText(memo ? MemoTextToQt(sel) : ToQString(sel));
      }
      if (chord == EditChord::kCut && !sel.empty()) t.UserPaste(u"");
      break;
    }
    case EditChord::kPaste:
      if (clipboard != nullptr) {
        QString text = clipboard->text();
        if (!text.isEmpty()) t.UserPaste(QtTextToMemo(text));
      }
      break;
    case EditChord::kSelectAll:
      t.UserSetSelection(0, static_cast<int>(t.Text().size()));
      break;
    case EditChord::kNone:
      break;
  }
}

bool FormView::HandleInputMethod(QObject* watched, Control& c, QInputMethodEvent* e) {
  QString commit = e->commitString();
  const QString preedit = e->preeditString();
  // The committed text goes into the model as typed characters; the widget
  // keeps only the composition it shows.
  if (!commit.isEmpty()) e->setCommitString(QString());
  // Qt resets the input method when it commits the preedit itself and when
  // a field's text is set; one that keeps its composition on its side may
  // then send the commit just made once more.
  const bool repeated = justCommitted_.control == &c && commit == justCommitted_.commit &&
                        watched == readingOwner_ && !reading_.Open();
  if (!commit.isEmpty() && (repeated || TakeEndedComposition(commit))) commit.clear();
  // A new composition: what the old one had to send has come or never will.
  if (!preedit.isEmpty()) endedByFocus_ = {};
  if (!preedit.isEmpty() || !commit.isEmpty()) justCommitted_ = {};
  if (watched != readingOwner_) {
    reading_ = PreeditReadingTracker{};
    readingOwner_ = watched;
  }
  const bool composing = reading_.Open();
  // The input method gives no reading of what it converts: the tracker
  // rebuilds it from the kana it showed while composing.
  std::optional<std::u16string> reading = reading_.Feed(ToU16(preedit), ToU16(commit));
  if (!commit.isEmpty() && composing) {
    // A composition ends where it was typed, also when the model's focus
    // has moved on meanwhile.
    TypeComposed(c, commit);
    justCommitted_ = Composition{&c, commit};
  } else if (!commit.isEmpty()) {
    // Direct input goes where the focus is.
    if (Control* target = app_.Focused(); target != nullptr && &target->OwnerForm() == &form_) {
      for (QChar ch : commit) target->UserKey(ch.unicode());
    }
  }
  if (reading) app_.UserImeCompositionEnded(*reading);
  return false;
}

void FormView::EndOpenComposition() {
  if (reading_.Open()) {
    // Its commit is still to come, into whichever field has the focus then.
    endedByFocus_ = Composition{ControlOf(readingOwner_), QString()};
  } else if (justCommitted_.control != nullptr) {
    // Qt committed the preedit as the focus left; the input method may
    // send it once more, into the next field.
    endedByFocus_ = justCommitted_;
  }
  justCommitted_ = {};
  if (std::optional<std::u16string> reading = reading_.EndOpen()) {
    app_.UserImeCompositionEnded(*reading);
  }
}

bool FormView::TakeEndedComposition(const QString& commit) {
  const Composition ended = std::exchange(endedByFocus_, Composition{});
  if (ended.control == nullptr) return false;
  if (!ended.commit.isEmpty()) return commit == ended.commit;
  // Its reading was taken when the focus left; the text follows now.
  TypeComposed(*ended.control, commit);
  return true;
}

// ---- Focus ----

bool FormView::HandleFocusIn(QObject* watched, QFocusEvent* e) {
  if (syncing_ > 0) return false;
  Control* c = ControlOf(watched);
  Qt::FocusReason reason = e->reason();
  bool tab = (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && tabPending_;
  bool mouse = reason == Qt::MouseFocusReason;
  tabPending_ = false;
  if (c == app_.Focused()) return false;  // Qt caught up with the model
  if ((tab || mouse) && c != nullptr && c->TakesFocus()) {
    EndOpenComposition();
    int serial = modalSerial_;
    bool landed = c->UserFocus();
    if (mouse) pressFocus_ = PressFocus{c, !landed || serial != modalSerial_};
    if (app_.Focused() == c) {
      // The widget's own focus handling (a line edit selects all on Tab)
      // must not move the model's caret: the model's selection stands.
      ++suppressSelection_;
      DeliverNow(watched, e);
      --suppressSelection_;
      if (Binding* b = Find(*c)) ApplySelection(*b);
      return true;
    }
  }
  // Not the user's request (Qt moved the focus off a widget it hid or
  // disabled, or back after a popup), or the model refused: the Qt focus
  // goes where the model has it.
  SyncQtFocus();
  return true;
}

// ---- Mouse ----

Point FormView::DesignPoint(QObject* watched, Control& c, QPointF pos) const {
  QPoint p = pos.toPoint();
  auto* w = qobject_cast<QWidget*>(watched);
  QWidget* cw = WidgetOf(c);
  if (w != nullptr && cw != nullptr && w != cw && cw->isAncestorOf(w)) p = w->mapTo(cw, p);
  return scaler_.ToDesign(p);
}

bool FormView::HandleMousePress(QObject* watched, Control& c, QMouseEvent* e) {
  droppedPress_ = nullptr;
  PressFocus asked = pressFocus_;
  pressFocus_ = PressFocus{};
  int serial = modalSerial_;
  bool left = e->button() == Qt::LeftButton;
  ShiftState shift = ShiftStateOf(e->modifiers());
  Point p = DesignPoint(watched, c, e->position());
  if (c.TakesFocus() && !c.Focused()) EndOpenComposition();
  justCommitted_ = {};

  if (e->button() == Qt::MiddleButton && IsTextKind(c.Kind())) {
    // The X11 selection paste goes into the model as a paste.
    if (c.UserFocus() && c.Focused()) {
      QClipboard* clipboard = QGuiApplication::clipboard();
      QString text = clipboard != nullptr ? clipboard->text(QClipboard::Selection) : QString();
      if (!text.isEmpty()) static_cast<TextControl&>(c).UserPaste(QtTextToMemo(text));
    }
    droppedPress_ = watched;
    return true;
  }
  if (c.TakesFocus()) {
    bool refused = false;
    if (asked.control == &c) {
      refused = asked.refused;
    } else if (!c.Focused() && (left || IsTextKind(c.Kind()))) {
      refused = !c.UserFocus();
    }
    if (refused || serial != modalSerial_) {
      // An Exit handler took the focus back (or a box came up meanwhile):
      // the press and its click do nothing.
      droppedPress_ = watched;
      return true;
    }
  }
  const Point screen = scaler_.ToDesign(e->globalPosition().toPoint());
  app_.UserMoveCursor(screen);
  c.UserMouseDown(MouseButtonOf(e->button()), shift, p.x, p.y);
  strokeTarget_ = nullptr;
  strokePoints_.clear();
  if (serial != modalSerial_ || !c.AcceptsUserInput()) {
    droppedPress_ = watched;
    return true;
  }
  if (left && StrokeSurface(c)) {
    strokeTarget_ = &c;
    strokePoints_.push_back(screen);
  }
  Binding* b = Find(c);
  if (b != nullptr && b->list != nullptr && watched == b->list->viewport()) {
    if (left) {
      QModelIndex index = b->list->indexAt(e->position().toPoint());
      if (index.isValid()) static_cast<ListBox&>(c).UserSelect(index.row());
    }
    return true;
  }
  if (b != nullptr && b->pages != nullptr && watched == b->pages->Bar()) {
    if (left) {
      int index = b->pages->Bar()->tabAt(e->position().toPoint());
      if (index >= 0) static_cast<PageControl&>(c).UserSelectTab(index);
      ApplyActivePage(*b);
    }
    return true;
  }
  // Labels, panels and images have nothing of Qt's to do; keep the press
  // from reaching the parent as well.
  return !c.TakesFocus();
}

bool FormView::HandleMouseRelease(QObject* watched, Control& c, QMouseEvent* e) {
  if (droppedPress_ == watched) {
    droppedPress_ = nullptr;
    return true;
  }
  bool left = e->button() == Qt::LeftButton;
  ShiftState shift = ShiftStateOf(e->modifiers());
  Point p = DesignPoint(watched, c, e->position());
  MouseButton button = MouseButtonOf(e->button());
  QWidget* cw = WidgetOf(c);
  auto* w = qobject_cast<QWidget*>(watched);
  bool inside = cw != nullptr && w != nullptr &&
                cw->rect().contains(w == cw ? e->position().toPoint()
                                            : w->mapTo(cw, e->position().toPoint()));
  if (!c.TakesFocus()) {
    // The platform's graphic controls click before their mouse-up.
    if (left && inside) c.UserClick();
    c.UserMouseUp(button, shift, p.x, p.y);
    if (left) FinishStroke(c, e->globalPosition().toPoint());
    return true;
  }
  Binding* b = Find(c);
  bool viaViewport = b != nullptr && ((b->memo != nullptr && watched == b->memo->viewport()) ||
                                      (b->list != nullptr && watched == b->list->viewport()) ||
                                      (b->grid != nullptr && watched == b->grid->viewport()));
  bool clickKind = c.Kind() == ControlKind::kEdit || c.Kind() == ControlKind::kMemo;
  if (viaViewport) {
    // The scroll area sees its viewport's events through its own filter,
    // after this one: the model goes first.
    if (left && inside && clickKind) c.UserClick();
    c.UserMouseUp(button, shift, p.x, p.y);
    return false;
  }
  // A button's click comes from the widget's release (its clicked signal).
  DeliverNow(watched, e);
  if (left && inside && clickKind) c.UserClick();
  c.UserMouseUp(button, shift, p.x, p.y);
  return true;
}

bool FormView::HandleMouseMove(QObject* watched, Control& c, QMouseEvent* e) {
  if (droppedPress_ == watched) return true;
  if (e->buttons() == Qt::NoButton) return false;
  QPoint global = e->globalPosition().toPoint();
  Point screen = scaler_.ToDesign(global);
  app_.UserMoveCursor(screen);
  if (strokeTarget_ == &c) strokePoints_.push_back(screen);
  Point p = DesignPoint(watched, c, e->position());
  c.UserMouseMove(ShiftStateOf(e->modifiers()), p.x, p.y);
  return !c.TakesFocus();
}

bool FormView::StrokeSurface(const Control& c) const {
  if (c.TakesFocus()) return false;
  if (&c == &form_) return true;
  for (const Control* h = &c; h != nullptr && h != &form_; h = h->Parent()) {
    if (h->OnGesture) return true;
  }
  return false;
}

void FormView::FinishStroke(Control& c, QPoint globalPos) {
  if (strokeTarget_ != &c) return;
  strokePoints_.push_back(scaler_.ToDesign(globalPos));
  strokeTarget_ = nullptr;
  const Gesture gesture = RecognizeStroke(strokePoints_);
  strokePoints_.clear();
  // Unhandled, it goes on to the parents (Pgesture2's to the form).
  if (gesture != Gesture::kOther) c.UserGesture(gesture);
}

bool FormView::HandleDoubleClick(QObject* watched, Control& c, QMouseEvent*) {
  if (droppedPress_ == watched) return true;
  c.UserDoubleClick();
  // A list's selection is the model's (its presses never reach the list).
  Binding* b = Find(c);
  if (b != nullptr && b->list != nullptr) return true;
  return !c.TakesFocus();
}

// ---- Hints ----

void FormView::ShowHintOf(const Control* c) {
  // The platform shows the hint of the control under the mouse, or of its
  // nearest parent that has one.
  std::u16string_view hint;
  for (const Control* h = c; h != nullptr; h = h->Parent()) {
    if (!h->Hint().empty()) {
      hint = h->LongHint();
      break;
    }
  }
  StatusBar* bar = HintBar();
  if (bar == nullptr || bar->PanelCount() == 0 || bar->PanelText(0) == hint) return;
  bar->SetPanelText(0, std::u16string(hint));
}

void FormView::ShowHintAt(QPoint globalPos) {
  QWidget* w = QApplication::widgetAt(globalPos);
  ShowHintOf(w != nullptr && w->window() == this ? ControlOf(w) : nullptr);
}

// ---- Widget signals ----

void FormView::ReportSelection(Control& c) {
  if (syncing_ > 0 || suppressSelection_ > 0 || app_.Focused() != &c) return;
  auto* t = dynamic_cast<TextControl*>(&c);
  Binding* b = Find(c);
  if (t == nullptr || b == nullptr) return;
  int start = 0, length = 0, caret = 0;
  if (b->memo != nullptr) {
    if (b->textDirty || b->shownText != c.Text()) return;
    QTextCursor cur = b->memo->textCursor();
    start = QtPosToMemo(c.Text(), cur.selectionStart());
    int end = QtPosToMemo(c.Text(), cur.selectionEnd());
    caret = QtPosToMemo(c.Text(), cur.position());
    length = end - start;
  } else if (b->edit != nullptr) {
    QLineEdit* e = b->edit;
    caret = e->cursorPosition();
    start = e->hasSelectedText() ? e->selectionStart() : caret;
    length = e->hasSelectedText() ? e->selectionLength() : 0;
  } else {
    return;
  }
  b->anchor = length > 0 && caret == start ? start + length : start;
  t->UserSetSelection(start, length);
}

void FormView::ReportTextEdited(Control& c) {
  if (syncing_ > 0) return;
  auto* t = dynamic_cast<TextControl*>(&c);
  Binding* b = Find(c);
  if (t == nullptr || b == nullptr) return;
  // Keys go through the model, so the widget's text changes only when some
  // way of editing got past the view; the model takes it as a replacement
  // and the widget shows the model's result.
  std::u16string now;
  if (b->memo != nullptr) {
    now = QtTextToMemo(b->memo->toPlainText());
  } else if (b->edit != nullptr) {
    now = ToU16(b->edit->text());
  } else {
    return;
  }
  if (now != c.Text()) t->UserReplaceText(now);
  ApplyText(*b);
}

void FormView::ConnectLineEdit(QLineEdit* edit, Control& c) {
  connect(edit, &QLineEdit::cursorPositionChanged, this, [this, &c] { ReportSelection(c); });
  connect(edit, &QLineEdit::selectionChanged, this, [this, &c] { ReportSelection(c); });
  connect(edit, &QLineEdit::textEdited, this, [this, &c] { ReportTextEdited(c); });
}

void FormView::ConnectSignals(Binding& b) {
  Control& c = *b.control;
  switch (c.Kind()) {
    case ControlKind::kButton:
    case ControlKind::kBitBtn:
      connect(b.button, &QAbstractButton::clicked, this, [this, &c] {
        if (syncing_ == 0) c.UserClick();
      });
      break;
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
      connect(b.button, &QAbstractButton::clicked, this, [this, &c, &b] {
        if (syncing_ > 0) return;
        c.UserClick();
        // The button toggled itself; the model's state stands.
        ApplyChecked(b);
      });
      break;
    case ControlKind::kEdit:
      ConnectLineEdit(b.edit, c);
      break;
    case ControlKind::kMemo:
      connect(b.memo, &QPlainTextEdit::cursorPositionChanged, this,
              [this, &c] { ReportSelection(c); });
      connect(b.memo, &QPlainTextEdit::selectionChanged, this, [this, &c] { ReportSelection(c); });
      connect(b.memo, &QPlainTextEdit::textChanged, this, [this, &c] { ReportTextEdited(c); });
      break;
    case ControlKind::kComboBox: {
      auto& combo = static_cast<ComboBox&>(c);
      b.combo->beforeDropDown = [this, &combo] {
        if (syncing_ > 0) return true;
        return combo.UserDropDown() && combo.DroppedDown();
      };
      connect(b.combo, qOverload<int>(&QComboBox::activated), this, [this, &combo, &b](int i) {
        if (syncing_ > 0) return;
        combo.UserPick(i);
        ApplyItemIndex(b);
        ApplyText(b);
      });
      if (b.edit != nullptr) ConnectLineEdit(b.edit, c);
      break;
    }
    case ControlKind::kPageControl:
      connect(b.pages, &QTabWidget::currentChanged, this, [this, &b] {
        if (syncing_ == 0) ApplyActivePage(b);
      });
      break;
    case ControlKind::kUpDown: {
      auto& upDown = static_cast<UpDown&>(c);
      connect(b.upDown->UpButton(), &QToolButton::clicked, this, [this, &upDown] {
        if (syncing_ == 0) upDown.UserClickButton(UpDownButton::kUp);
      });
      connect(b.upDown->DownButton(), &QToolButton::clicked, this, [this, &upDown] {
        if (syncing_ == 0) upDown.UserClickButton(UpDownButton::kDown);
      });
      break;
    }
    default:
      break;
  }
}

}  // namespace kv
