/*
 * Keeps the state the window has once for the whole application: the focus, the dropped list, the
 * open menu, the modal depth, the cursor and the hint times. Most setters return early when
 * nothing changes, and otherwise store the value first and then call Notify, so observers read the
 * new state. A focus move runs through MoveFocus, which lets the old control's Exit handler cancel
 * or redirect it before focus_ changes. An open modal box holds back activation, deactivation and
 * the menu.
 */
#include "controls/application.h"

#include <algorithm>
#include <utility>

#include "controls/containers.h"
#include "controls/form.h"
#include "controls/lists.h"

namespace kv {
namespace {

// Answers kCancel at once and shows nothing, so code that asks through it takes its cancel path.
class CancellingMessageBoxes final : public MessageBoxes {
 public:
  MsgAnswer Show(MsgKind, std::u16string_view, std::u16string_view) override {
    return MsgAnswer::kCancel;
  }
};

}  // namespace

Application::~Application() = default;

MessageBoxes& Application::CancellingBoxes() {
  static CancellingMessageBoxes boxes;
  return boxes;
}

void Application::SetCursor(CursorShape cursor) {
  if (cursor_ == cursor) return;
  cursor_ = cursor;
  Notify(AppProperty::kCursor);
}

void Application::UserMoveCursor(Point screen) {
  if (cursorPos_ == screen) return;
  cursorPos_ = screen;
  Notify(AppProperty::kCursorPos);
}

void Application::SetHintPauseMs(int ms) {
  // Negative pauses count as 0: -5 given while the pause is 0 changes nothing and notifies nobody.
  ms = std::max(ms, 0);
  if (hintPauseMs_ == ms) return;
  hintPauseMs_ = ms;
  Notify(AppProperty::kHintTimes);
}

void Application::SetHintHidePauseMs(int ms) {
  ms = std::max(ms, 0);
  if (hintHidePauseMs_ == ms) return;
  hintHidePauseMs_ = ms;
  Notify(AppProperty::kHintTimes);
}

void Application::UserActivateWindow() {
  // A closed window is not activated again (the platform has destroyed it).
  if (ModalOpen() || active_ || (form_ != nullptr && form_->Closed())) return;
  active_ = true;
  Notify(AppProperty::kActive);
  if (form_ != nullptr && form_->OnActivate) form_->OnActivate();
}

void Application::UserDeactivateWindow() {
  if (ModalOpen() || !active_ || (form_ != nullptr && form_->Closed())) return;
  // The platform closes an open list and menu with the activation.
  CloseDroppedCombo(true);
  UserCloseMenu();
  active_ = false;
  Notify(AppProperty::kActive);
  if (form_ != nullptr && form_->OnDeactivate) form_->OnDeactivate();
}

MsgAnswer Application::ShowMessageBox(MessageBoxes& boxes, MsgKind kind,
                                      std::u16string_view text, std::u16string_view caption) {
  // The list closes here without its close-up event, unlike on deactivation or when the menu
  // opens.
  CloseDroppedCombo(false);
  UserCloseMenu();
  // A depth, not a flag, because a box can open while another is up; the scope exit takes it back
  // even if Show throws.
  ++modalDepth_;
  Notify(AppProperty::kModal);
  ScopeExit done([this] {
    --modalDepth_;
    Notify(AppProperty::kModal);
  });
  return boxes.Show(kind, text, caption);
}

MsgAnswer Application::ShowMessageBox(MsgKind kind, std::u16string_view text,
                                      std::u16string_view caption) {
  return ShowMessageBox(*boxes_, kind, text, caption);
}

void Application::UserOpenMenu() {
  if (ModalOpen()) return;
  // Runs before the menuOpen_ test, so a dropped list closes even when the menu is already open.
  CloseDroppedCombo(true);
  if (menuOpen_) return;
  menuOpen_ = true;
  Notify(AppProperty::kMenu);
}

void Application::UserCloseMenu() {
  if (!menuOpen_) return;
  menuOpen_ = false;
  Notify(AppProperty::kMenu);
}

void Application::SetDroppedCombo(ComboBox* combo) {
  if (droppedCombo_ == combo) return;
  CloseDroppedCombo(true);
  droppedCombo_ = combo;
  Notify(AppProperty::kPopup);
}

void Application::CloseDroppedCombo(bool fireCloseUp) {
  ComboBox* combo = droppedCombo_;
  if (combo == nullptr) return;
  // Cleared before CloseList, so a call coming back here from the closing list finds nothing left
  // to close.
  droppedCombo_ = nullptr;
  Notify(AppProperty::kPopup);
  combo->CloseList(fireCloseUp);
}

bool Application::SetFocus(Control& target) { return MoveFocus(target, false); }

bool Application::FocusBringingPage(Control& target) { return MoveFocus(target, true); }

namespace {

bool FitForFocus(const Control& c, bool bringPages) {
  return bringPages ? c.CanFocusBringingPage() : c.CanFocus();
}

}  // namespace

// Returns true when TARGET got the focus, already had it, or was noted as the pending target
// during an Exit handler. Example: the focus is on A, B is asked for, and A's Exit asks for C. The
// inner call returns true, C gets the focus, and the outer call returns false.
bool Application::MoveFocus(Control& target, bool bringPages) {
  // Only the move a mouse press asked for counts as a mouse move; moves its
  // handlers make are the program's own.
  const bool byMouse = std::exchange(mouseFocus_, false);
  if (&target.OwnerForm() != form_ || !FitForFocus(target, bringPages)) {
    ++refusedFocus_;
    return false;
  }
  if (exiting_ != nullptr) {
    // Asked inside the Exit handler of the control losing the focus: this
    // request replaces the pending target; the old control itself cancels.
    pendingTarget_ = &target;
    pendingBring_ = bringPages;
    return true;
  }
  Control* old = focus_;
  if (old == &target) return true;

  Control* next = &target;
  bool nextBring = bringPages;
  if (old != nullptr) {
    exiting_ = old;
    pendingTarget_ = &target;
    pendingBring_ = bringPages;
    {
      ScopeExit done([this] {
        exiting_ = nullptr;
      });
      if (old->OnExit) old->OnExit();
    }
    next = pendingTarget_;
    nextBring = pendingBring_;
    pendingTarget_ = nullptr;
    // The Exit handler asked for its own control, which cancels the move. RecheckFocus did nothing
    // while exiting_ was set, so it is made up for now in case the handler left the control unable
    // to hold the focus.
    if (next == old) {
      RecheckFocus();
      return false;
    }
    // Tested again because the Exit handler may have changed the target's state or named another
    // one.
    if (!FitForFocus(*next, nextBring)) {
      ++refusedFocus_;
      RecheckFocus();
      return false;
    }
  }
  if (nextBring) {
    // Bringing a page forward can hide the old control; the flag makes RecheckFocus return
    // meanwhile, so focus_ is not dropped halfway through the move.
    inTransit_ = true;
    ScopeExit done([this] { inTransit_ = false; });
    BringPagesForward(*next);
  }
  focus_ = next;
  if (old != nullptr) NotifyFocus(old);
  NotifyFocus(next);
  Notify(AppProperty::kFocus);
  // A control the Exit handler chose instead did not get the press, so it does not count as
  // reached by mouse.
  next->FocusArrived(byMouse && next == &target);
  if (next->OnEnter) next->OnEnter();
  return next == &target;
}

void Application::BringPagesForward(Control& target) {
  std::vector<TabSheet*> sheets;
  for (Control* c = target.Parent(); c != nullptr; c = c->Parent()) {
    if (c->Kind() == ControlKind::kTabSheet) sheets.push_back(static_cast<TabSheet*>(c));
  }
  // Collected from the inside out, activated from the outside in.
  for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) {
    if (PageControl* pages = (*it)->Pages()) pages->ActivateSilently(*it);
  }
}

// Drops the focus from a control that can no longer hold it. Its OnExit does not run, and no other
// control is chosen.
void Application::RecheckFocus() {
  if (exiting_ != nullptr || inTransit_ || focus_ == nullptr) return;
  if (focus_->CanFocus()) return;
  Control* old = focus_;
  focus_ = nullptr;
  NotifyFocus(old);
  Notify(AppProperty::kFocus);
}

void Application::NotifyFocus(Control* control) { control->Changed(ControlProperty::kFocus); }

void Application::AttachForm(Form* form) {
  // The first form attached stays until it is detached; another one is ignored meanwhile.
  if (form_ == nullptr) form_ = form;
}

void Application::DetachForm(Form* form) {
  if (form_ != form) return;
  form_ = nullptr;
  focus_ = nullptr;
  droppedCombo_ = nullptr;
  exiting_ = nullptr;
  pendingTarget_ = nullptr;
}

void Application::AddObserver(ApplicationObserver* observer) {
  if (observer == nullptr) return;
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void Application::RemoveObserver(ApplicationObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Application::Notify(AppProperty property) {
  // Works on a copy, so observers may add or remove themselves during the round; one added then is
  // first called in the next round.
  std::vector<ApplicationObserver*> copy = observers_;
  for (ApplicationObserver* o : copy) o->OnApplicationChanged(property);
}

// Nested instances restore correctly when destroyed in reverse order: the inner one saves the
// hourglass and puts it back, the outer one the earlier cursor.
HourglassCursor::HourglassCursor(Application& app) : app_(app), saved_(app.Cursor()) {
  app_.SetCursor(CursorShape::kHourglass);
}

HourglassCursor::~HourglassCursor() { app_.SetCursor(saved_); }

bool FocusBringingPage(Control& target) { return target.App().FocusBringingPage(target); }

void Application::UserImeCompositionEnded(std::u16string_view halfWidthReading) {
  if (OnImeCompositionEnded) OnImeCompositionEnded(halfWidthReading);
}

}  // namespace kv
