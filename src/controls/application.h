#pragma once
// The application object: what belongs to the running program rather than
// to one control. The screen cursor, the hint times, the focus owner, the
// window's active state and the open menus, drop-down lists and message
// boxes, which together decide when Exit and Enter fire (controls.h).
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "controls/control.h"
#include "platform/services.h"

namespace kv {

class ComboBox;
class Control;
class Form;

enum class CursorShape : uint8_t { kNormal, kHourglass };

enum class AppProperty : uint8_t {
  kCursor, kHintTimes, kActive, kModal, kMenu, kPopup, kFocus, kCursorPos,
};

class ApplicationObserver {
 public:
  virtual ~ApplicationObserver() = default;
  virtual void OnApplicationChanged(AppProperty property) = 0;
};

class Application {
 public:
  Application() = default;
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // ---- Screen cursor ----
  CursorShape Cursor() const { return cursor_; }
  void SetCursor(CursorShape cursor);
  // The mouse position in screen coordinates, kept by the window.
  Point CursorPos() const { return cursorPos_; }
  void UserMoveCursor(Point screen);

  // ---- Hints (milliseconds) ----
  int HintPauseMs() const { return hintPauseMs_; }
  void SetHintPauseMs(int ms);
  // How long a hint stays on screen; start-up sets 10,000.
  int HintHidePauseMs() const { return hintHidePauseMs_; }
  void SetHintHidePauseMs(int ms);

  // ---- The window's active state ----
  // Neither fires Exit or Enter; the focus stays where it is. They fire the
  // form's OnActivate / OnDeactivate. While one of our own message boxes is
  // open they change nothing (the box is part of the running command).
  bool Active() const { return active_; }
  void UserActivateWindow();
  void UserDeactivateWindow();

  // ---- Message boxes ----
  // Every box of the program goes through here, so that the model knows a
  // modal box is open: no Exit or Enter fires for it and no user action
  // reaches a control while it is up. An open drop-down list or menu closes
  // first, without events.
  bool ModalOpen() const { return modalDepth_ > 0; }
  // BOXES must be live while they are set; nullptr gives the application no
  // boxes again, and every box is then answered kCancel.
  void SetMessageBoxes(MessageBoxes* boxes) { boxes_ = boxes; }
  void SetMessageBoxes(std::nullptr_t) { boxes_ = &CancellingBoxes(); }
  MessageBoxes* Boxes() const { return boxes_; }
  MsgAnswer ShowMessageBox(MessageBoxes& boxes, MsgKind kind, std::u16string_view text,
                           std::u16string_view caption = {});
  // Through the boxes given to SetMessageBoxes.
  MsgAnswer ShowMessageBox(MsgKind kind, std::u16string_view text,
                           std::u16string_view caption = {});
  // The plain information display (one OK button, no caption of ours).
  MsgAnswer ShowMessage(std::u16string_view text) { return ShowMessageBox(MsgKind::kInfo, text); }

  // ---- Menus and drop-down lists ----
  // Opening the menu bar or a submenu fires no Exit; picks are MenuItem's.
  bool MenuOpen() const { return menuOpen_; }
  void UserOpenMenu();
  void UserCloseMenu();
  bool PopupOpen() const { return droppedCombo_ != nullptr; }
  ComboBox* DroppedCombo() const { return droppedCombo_; }

  // ---- Focus ----
  Control* Focused() const { return focus_; }
  // The synchronous focus move (rule 1 in controls.h).
  bool SetFocus(Control& target);
  // The same move, bringing the target's tab sheets to the front first.
  bool FocusBringingPage(Control& target);
  // How many focus requests were refused (a test sees that none was lost).
  int RefusedFocusCount() const { return refusedFocus_; }

  // ---- Input method ----
  // The application's message hook for finished conversions: while it is
  // set, every conversion the input method finishes reaches it with the
  // reading of what was converted, in half-width katakana (empty for
  // direct input). It only looks: the committed text still reaches the
  // focused control as typed characters (rule 3).
  std::function<void(std::u16string_view halfWidthReading)> OnImeCompositionEnded;
  // The window reports a finished conversion; nothing happens without a hook.
  void UserImeCompositionEnded(std::u16string_view halfWidthReading);

  Form* MainWindow() const { return form_; }

  void AddObserver(ApplicationObserver* observer);
  void RemoveObserver(ApplicationObserver* observer);

 private:
  static MessageBoxes& CancellingBoxes();

  friend class Form;
  friend class Control;
  friend class ComboBox;
  friend class PageControl;
  void AttachForm(Form* form);
  void DetachForm(Form* form);
  void Notify(AppProperty property);
  void NotifyFocus(Control* control);
  bool MoveFocus(Control& target, bool bringPages);
  // Drops the focus, without Exit, when its owner can no longer hold it
  // (hidden, disabled, its page sent back).
  void RecheckFocus();
  void SetDroppedCombo(ComboBox* combo);
  // Closes an open drop-down list; OnCloseUp fires when FIRE_CLOSE_UP.
  void CloseDroppedCombo(bool fireCloseUp = true);
  void BringPagesForward(Control& target);

  Form* form_ = nullptr;
  CursorShape cursor_ = CursorShape::kNormal;
  Point cursorPos_;
  int hintPauseMs_ = 500;
  int hintHidePauseMs_ = 2500;
  bool active_ = false;
  int modalDepth_ = 0;
  bool menuOpen_ = false;
  ComboBox* droppedCombo_ = nullptr;
  // Never null: until boxes are given, the ones that answer kCancel.
  MessageBoxes* boxes_ = &CancellingBoxes();
  Control* focus_ = nullptr;
  // While the old control's Exit runs: the control exiting and the target
  // the move will go to (a request made in the Exit handler replaces it).
  Control* exiting_ = nullptr;
  Control* pendingTarget_ = nullptr;
  bool pendingBring_ = false;
  bool inTransit_ = false;
  // Set while a mouse press moves the focus (Control::UserFocus).
  bool mouseFocus_ = false;
  int refusedFocus_ = 0;
  std::vector<ApplicationObserver*> observers_;
};

// The hourglass for the life of a scope; the cursor before it comes back on
// every path out (returns, exceptions).
class HourglassCursor {
 public:
  explicit HourglassCursor(Application& app);
  ~HourglassCursor();
  HourglassCursor(const HourglassCursor&) = delete;
  HourglassCursor& operator=(const HourglassCursor&) = delete;

 private:
  Application& app_;
  CursorShape saved_;
};

// Focus TARGET, first making each tab sheet it lies on the active page.
bool FocusBringingPage(Control& target);

}  // namespace kv
