#pragma once
// The window of a form: a Qt widget tree built from the form's controls,
// kept in step with the model both ways.
//
// Model to window: the view observes the form and the application and
// mirrors every change (visible, enabled, text, checked, items, item index,
// active page, colours, bold, bounds, focus, read-only, selection, cursor,
// hint times). Window to model: every user action goes into the model
// through its User… calls before any widget acts on it, so the model's
// rules (controls.h) hold for the real window exactly as for the headless
// driver:
// - keys: KeyDown, then KeyPress for the character, then the control's
//   default action, all in the model; the widget then shows the model's
//   text and caret. Committed input-method text goes in unit by unit.
// - mouse: a press first asks the model for the focus; when the model
//   refuses (an Exit handler took it back), the press and its click are
//   dropped and the Qt focus stays with the model's control.
// - Tab moves the focus in Qt's chain and asks the model; focus changes Qt
//   makes by itself (a focused widget hidden or disabled, the window
//   activated, a popup or menu closed) are not requests: the Qt focus is
//   put back where the model has it.
// - combo lists, tab clicks, check boxes, radio buttons, up-down arrows,
//   menus (opened, closed, picked), window activation and the close box.
// Coordinates the model gets (mouse events) are in design units, whatever
// the window's scale.
#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "controls/controls.h"
#include "formats/kana_reading.h"
#include "ui/auto_scaler.h"

class QAction;
class QActionGroup;
class QLineEdit;
class QMenu;

namespace kv {

class FormView final : public QMainWindow,
                       private ControlObserver,
                       private ApplicationObserver {
  Q_OBJECT

 public:
  // FORM must outlive the view.
  explicit FormView(Form& form, QWidget* parent = nullptr);
  ~FormView() override;
  FormView(const FormView&) = delete;
  FormView& operator=(const FormView&) = delete;

  Form& ModelForm() const { return form_; }
  // The form's client area: every control's widget lies inside it.
  QWidget* Client() const { return client_; }
  const AutoScaler& Scaler() const { return scaler_; }

  // The widget showing CONTROL: for a tab sheet its page, for a combo box
  // the combo; null for the form, the menu and menu items.
  QWidget* WidgetOf(const Control& control) const;
  QWidget* WidgetOf(std::string_view name) const;
  // The action of a menu item (for a submenu, its menu's action).
  QAction* ActionOf(const Control& item) const;
  QMenu* MenuOf(const Control& item) const;
  // The control a widget (or a part of one, e.g. a list's viewport) shows.
  Control* ControlOf(const QObject* object) const;

  // Sizes the window so that its client area is SIZE (the controls follow).
  void ResizeClient(QSize size);
  // The start: the client at the design size, centred in the work area of
  // the window's screen (smaller when the design does not fit there).
  void PlaceAtStart();

 signals:
  // The form was closed (by the close box or from code); the window is
  // hidden.
  void closed();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Binding;
  class Syncing;

  // ---- Building (form_view_build.cpp) ----
  void Build();
  QWidget* CreateWidget(Control& c, QWidget* parent);
  void BuildMenus();
  void BuildMenuItem(MenuItem& item, QWidget* parentMenu, bool inBar);
  void Own(QObject* part, Control& c);
  void LowerGraphicControls();
  Binding* Find(const Control& c);
  const Binding* Find(const Control& c) const;
  StatusBar* HintBar() const;

  // ---- Model to window (form_view.cpp) ----
  void OnChanged(Control& control, ControlProperty property) override;
  void OnApplicationChanged(AppProperty property) override;
  void ApplyAll(Binding& b);
  void ApplyVisible(Binding& b);
  void ApplyEnabled(Binding& b);
  void ApplyText(Binding& b);
  void ApplyHint(Binding& b);
  void ApplyPalette(Binding& b);
  void ApplyBold(Binding& b);
  void ApplyGeometry(Binding& b);
  void ApplyReadOnly(Binding& b);
  void ApplySelection(Binding& b);
  void ApplyChecked(Binding& b);
  void ApplyItems(Binding& b);
  void ApplyItemIndex(Binding& b);
  void ApplyDroppedDown(Binding& b);
  void ApplyActivePage(Binding& b);
  void ApplyCells(Binding& b);
  void ApplyPanels(Binding& b);
  void ApplyMenuState(Binding& b);
  void ApplyScale();
  void ApplyFont();
  void ApplyCursor();
  void ApplyHintTimes();
  void SyncQtFocus();
  QWidget* FocusWidgetOf(const Control& c) const;
  void FlushDeferred(Binding& b);
  bool ShownNow(const Binding& b) const;

  // ---- Window to model (form_view_input.cpp) ----
  bool HandleKeyPress(Control& owner, QKeyEvent* e);
  bool HandleInputMethod(QObject* watched, Control& c, QInputMethodEvent* e);
  // A composition still open when the focus leaves its field ends there,
  // before the model's Exit runs.
  void EndOpenComposition();
  // True when COMMIT is the one of the composition the focus move ended
  // (typed into its field, or dropped as a repeat of it).
  bool TakeEndedComposition(const QString& commit);
  bool HandleFocusIn(QObject* watched, QFocusEvent* e);
  bool HandleMousePress(QObject* watched, Control& c, QMouseEvent* e);
  bool HandleMouseRelease(QObject* watched, Control& c, QMouseEvent* e);
  bool HandleMouseMove(QObject* watched, Control& c, QMouseEvent* e);
  bool HandleDoubleClick(QObject* watched, Control& c, QMouseEvent* e);
  // Strokes: on the form's background and on the controls that take
  // gestures (or lie on one), never on a control that takes the focus.
  bool StrokeSurface(const Control& c) const;
  void FinishStroke(Control& c, QPoint globalPos);
  // The window's outer frame, from the model and into it.
  void ApplyWindowFrame();
  void ReportWindowFrame();
  void ShowHintAt(QPoint globalPos);
  void ShowHintOf(const Control* c);
  void CaretKey(TextControl& t, int vk, ShiftState shift);
  void DoEditChord(TextControl& t, int chord);
  void ReportSelection(Control& c);
  void ReportTextEdited(Control& c);
  void ConnectSignals(Binding& b);
  void ConnectLineEdit(QLineEdit* edit, Control& c);
  Point DesignPoint(QObject* watched, Control& c, QPointF pos) const;
  // Lets WATCHED handle E now, then returns true (the event is done).
  static bool DeliverNow(QObject* watched, QEvent* e);

  Form& form_;
  Application& app_;
  QWidget* client_ = nullptr;
  AutoScaler scaler_;
  std::unordered_map<const Control*, std::unique_ptr<Binding>> bindings_;
  std::vector<Binding*> order_;  // creation order
  std::unordered_map<const QObject*, Control*> owners_;
  // The windows combo lists drop down in, to see them close.
  std::unordered_map<const QObject*, ComboBox*> listWindows_;
  std::vector<QActionGroup*> radioGroups_;

  int syncing_ = 0;            // the view is writing widgets from the model
  int suppressSelection_ = 0;  // a widget's own focus handling moves its caret
  bool tabPending_ = false;    // a Tab key is moving the Qt focus
  bool closing_ = false;       // inside closeEvent
  bool overrideCursor_ = false;
  int openMenus_ = 0;
  int modalSerial_ = 0;        // counts the message boxes opened
  // The readings of the input method's conversions, rebuilt from its
  // preedit, for the field that last had a composition.
  PreeditReadingTracker reading_;
  const QObject* readingOwner_ = nullptr;
  // A composition and the control it was typed in. Qt delivers the commit
  // of a composition that a click ends to whichever field has the focus by
  // then: late, when the input method commits after the move, or twice,
  // when Qt commits the preedit itself as the focus leaves and the input
  // method then sends it once more.
  struct Composition {
    Control* control = nullptr;
    QString commit;  // empty while it is still to come
  };
  // The composition the last input committed, until other input comes.
  Composition justCommitted_;
  // The composition the last focus move ended, until its commit or other
  // input comes.
  Composition endedByFocus_;
  QPointer<QObject> droppedPress_;  // a press the model refused; its release goes too
  // The stroke being drawn (touch or left mouse button): where it began and
  // its points in design units.
  Control* strokeTarget_ = nullptr;
  std::vector<Point> strokePoints_;
  // Qt moves the focus on a real mouse press before the press reaches the
  // view: the model's answer to that focus request, for the press.
  struct PressFocus {
    Control* control = nullptr;
    bool refused = false;
  } pressFocus_;
};

}  // namespace kv
