#pragma once
// The class library of the window: our own controls, without Qt.
//
// The form is the program's user interface and its working memory at once:
// every routine reads and writes controls through the form's typed members
// (TMainForm, src/form/), reached from the program it is given. This
// layer keeps all their state and fires their events under the rules below;
// the Qt window (src/ui/) only shows that state and feeds the user's actions
// in, and tests and the headless driver do the same without a screen.
//
// ---- The contract (every rule has a test in tests/controls/) ----
//
// 1. Focus moves synchronously. SetFocus runs the old control's OnExit,
//    then the target's OnEnter, before it returns. A SetFocus made inside
//    that OnExit replaces the pending target: asking for the old control
//    itself cancels the move (the target gets no Enter, SetFocus returns
//    false), asking for a third control sends the focus there. A request
//    for a control that cannot take the focus - not a focus kind, hidden or
//    disabled itself or through a parent, on a tab sheet that is not the
//    active page, or on a closed form - is refused: false, nothing fires,
//    the focus stays, and Application::RefusedFocusCount() counts it.
//    FocusBringingPage(control) makes each tab sheet the control lies on
//    the active page and then focuses it, in one move (one Exit, one Enter,
//    no message). When the focused control is hidden, disabled or its page
//    is sent back, the focus is dropped without an Exit (Focused() null).
// 2. No Exit or Enter fires when the window is deactivated or activated, a
//    message box opens (Application::ShowMessageBox), the menu opens or a
//    menu item is picked, or a combo's list drops down; the focus stays.
//    Handlers that move the focus themselves fire the events as in rule 1.
// 3. Keys. UserKey(ch) is a typed character: OnKeyPress(ch) runs first and
//    may replace it or set it to 0 to swallow it; then the control inserts
//    it at the caret, replacing the selection. Backspace (8) deletes before
//    the caret; Enter (13) is not inserted in an Edit or ComboBox and is
//    CR LF in a Memo; other control characters are not text. ReadOnly keeps
//    the text but OnKeyPress still runs. UserKeyDown(vk) is a virtual key:
//    OnKeyDown(vk, shift) may consume it (vk = 0); otherwise the default
//    action: Left/Right/Home/End move the caret, Delete deletes at the
//    caret, Up/Down move between a memo's lines, change a list box's
//    selection (Click) and, in a combo, change the item as a pick (Click).
//    Delete and the arrows give no KeyPress; the window sends KeyDown for
//    every key and then UserKey for the character it makes, both even when
//    KeyDown consumed the key (as on the platform). Keys reach only the
//    focused control, and only while it accepts user input (no modal box,
//    showing, effectively enabled): nothing inside a disabled panel can be
//    typed into or focused. Committed input-method text is delivered one
//    UTF-16 unit at a time through UserKey, as the platform's input method
//    does; the commit of a composition goes to the control it was typed
//    in, through UserComposedKey, also when the focus has left that
//    control before the commit came.
// 4. Events from code. Setting an edit's, memo's or combo's text fires
//    OnChange when the text changes. Setting a combo's or list box's
//    ItemIndex fires nothing. Setting a check box's Checked fires OnClick
//    exactly as a user's click, and only when the state changes; a radio
//    button fires OnClick when it becomes checked. Setting a page control's
//    active page fires nothing. A user's pick in a combo's list sets the
//    item and its text and fires OnClick (then OnChange when the text
//    changed).
// 5. An up-down moved from code clamps to Min..Max and writes its position
//    into the associate edit in decimal (unless the edit already reads as
//    that number), except inside that edit's own OnKeyPress (the typed text
//    stays). A click on an arrow starts from the associate's number, steps,
//    writes the associate and fires OnClick.
// 6. Clearing (or replacing all of) a combo's items leaves no selection and
//    an empty text, firing nothing; a list box loses its selection.
//
// A single-line Edit selects its whole text when the focus arrives from the
// keyboard or from code (AutoSelect, on by default), so what is typed next
// replaces it; the focus a mouse press brings leaves the caret alone.
//
// A focus-taking control (Button, BitBtn, CheckBox, RadioButton, ListBox,
// ComboBox, PageControl, Edit, Memo, StringGrid) first takes the focus when
// the user clicks it; when the focus does not land on it (an Exit handler
// took it back) the click does nothing. Labels, panels, images and
// up-downs take no focus.
//
// ---- For the window (and the headless driver) ----
//
// (a) Walk: Form::Controls() gives every control in creation order, parents
//     first; each has Name(), Kind(), Parent(), Bounds() (96 DPI, relative
//     to the parent), Caption()/Text(), Visible(), Enabled() (the own
//     flags; EffectiveVisible/EffectiveEnabled/Showing through the
//     parents), Tag(), Hint() (LongHint for the status bar), Color(),
//     FontColor(), Bold(), and per kind: Checked, Items, ItemIndex,
//     ActivePage, Position, Cell, Panels, ReadOnly, MaxLength, SelStart.
//     Captions and texts are plain text, never markup.
// (b) Follow: Form::AddObserver(ControlObserver*) gets OnChanged(control,
//     property) after every change of a control's state, before the events
//     the change fires; Application::AddObserver gets the cursor, hint
//     times, active state, modal, menu, drop-down and focus changes. A
//     change reports only the control whose own value changed; descendants'
//     effective values follow through the parents (as the widget tree does).
// (c) Feed in, each returning false when the action cannot reach the control:
//     - a mouse click:            Control::UserClick()
//     - a double click:           Control::UserDoubleClick()
//     - a focus request (mouse, Tab): Control::UserFocus()
//     - a character key:          Control::UserKey(ch)
//     - a composition's commit:   Control::UserComposedKey(ch)
//     - a virtual key:            Control::UserKeyDown(vk, shift)
//     - mouse down / move / up:   Control::UserMouseDown/Move/Up, with
//                                 Application::UserMoveCursor(screen point)
//     - a gesture:                Control::UserGesture(gesture)
//     - caret or selection moved: TextControl::UserSetSelection(start, len)
//     - paste / text replaced:    TextControl::UserPaste / UserReplaceText
//     - a list box item clicked:  ListBox::UserSelect(index)
//     - a combo's list:           ComboBox::UserDropDown / UserCloseUp /
//                                 UserPick(index)
//     - a check toggled:          CheckBox::UserClick() (RadioButton too)
//     - a tab clicked:            PageControl::UserSelectTab(index)
//     - an up-down arrow:         UpDown::UserClickButton(kUp / kDown)
//     - the menu opened / closed: Application::UserOpenMenu / UserCloseMenu
//     - a menu item picked:       MenuItem::UserClick()
//     - window (de)activated:     Application::UserActivateWindow /
//                                 UserDeactivateWindow
//     - the close box:            Form::UserClose()
//     - a finished input-method conversion, with its reading:
//                                 Application::UserImeCompositionEnded
//     Focus losses the window causes itself (activation changes, popups,
//     menus, our message boxes) are not delivered: the model's focus stays.
#include "controls/application.h"
#include "controls/buttons.h"
#include "controls/containers.h"
#include "controls/control.h"
#include "controls/control_table.h"
#include "controls/edits.h"
#include "controls/form.h"
#include "controls/lists.h"
#include "controls/menus.h"
#include "controls/up_down.h"
