#pragma once
// The base of every control of the form model. See controls.h for the
// contract of the whole layer and the API the window uses.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/control_kinds.h"

namespace kv {

class Application;
class Control;
class Form;

// A design rectangle at 96 DPI, relative to the parent's client area.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// Virtual keys of the KeyDown event (the platform's codes).
inline constexpr int kVkBack = 0x08;
inline constexpr int kVkTab = 0x09;
inline constexpr int kVkReturn = 0x0D;
inline constexpr int kVkEscape = 0x1B;
inline constexpr int kVkSpace = 0x20;
inline constexpr int kVkPrior = 0x21;
inline constexpr int kVkNext = 0x22;
inline constexpr int kVkEnd = 0x23;
inline constexpr int kVkHome = 0x24;
inline constexpr int kVkLeft = 0x25;
inline constexpr int kVkUp = 0x26;
inline constexpr int kVkRight = 0x27;
inline constexpr int kVkDown = 0x28;
inline constexpr int kVkInsert = 0x2D;
inline constexpr int kVkDelete = 0x2E;
inline constexpr int kVkF1 = 0x70;

// Modifier keys held with a key or a mouse button.
using ShiftState = uint8_t;
inline constexpr ShiftState kNoShift = 0;
inline constexpr ShiftState kShiftDown = 1;
inline constexpr ShiftState kAltDown = 2;
inline constexpr ShiftState kCtrlDown = 4;

enum class MouseButton : uint8_t { kLeft, kRight, kMiddle };

// The standard touch gestures the form reacts to; anything else is kOther.
enum class Gesture : uint8_t { kCheck, kChevronDown, kLeft, kRight, kOther };

// A colour is an RGB value 0xRRGGBB, or the control's default.
inline constexpr int kDefaultColor = -1;

// What changed, for the observers (the window).
enum class ControlProperty : uint8_t {
  kVisible,
  kEnabled,
  kText,         // caption or text (one value, as on the platform)
  kTag,
  kHint,
  kColor,
  kFontColor,
  kBold,
  kBounds,
  kFocus,        // the control gained or lost the focus
  kReadOnly,
  kMaxLength,
  kSelection,    // caret or selected range of a text control
  kChecked,
  kItems,        // the item list of a list or combo box
  kItemIndex,
  kDroppedDown,  // a combo's list opened or closed
  kActivePage,
  kPosition,     // an up-down's position
  kRange,        // an up-down's min or max, or its associate
  kCells,
  kGridSize,
  kPanels,       // a status bar's panels
  kMenuState,    // a menu item's radio group or separator state
  kFont,         // the form's font
  kClosed,       // the form was closed
  kWindowFrame,  // the program placed or sized the form's window
};

class ControlObserver {
 public:
  virtual ~ControlObserver() = default;
  // Called after the change, before any event handler the change fires.
  virtual void OnChanged(Control& control, ControlProperty property) = 0;
};

// The two parts of a "short|long" hint; a hint without "|" is both.
std::u16string_view ShortHint(std::u16string_view hint);
std::u16string_view LongHint(std::u16string_view hint);

// Made only by the Form: controls exist only inside their form.
class ControlInit {
 public:
  Form& form;
  ControlKind kind;
  std::string name;
  Control* parent;

 private:
  friend class Form;
  ControlInit(Form& f, ControlKind k, std::string n, Control* p)
      : form(f), kind(k), name(std::move(n)), parent(p) {}
};

class Control {
 public:
  explicit Control(const ControlInit& init);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  ControlKind Kind() const { return kind_; }
  Control* Parent() const { return parent_; }
  const std::vector<Control*>& Children() const { return children_; }
  Form& OwnerForm() const { return *form_; }
  Application& App() const;
  // True when ANCESTOR is this control or one of its parents.
  bool IsInside(const Control& ancestor) const;

  const Rect& Bounds() const { return bounds_; }
  void SetBounds(const Rect& r);
  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }
  void SetLeft(int v) { SetBounds({v, bounds_.top, bounds_.width, bounds_.height}); }
  void SetTop(int v) { SetBounds({bounds_.left, v, bounds_.width, bounds_.height}); }

  // The control's own flags; hiding or disabling a parent keeps them.
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // The values through the parents: visible or enabled only when the control
  // and every parent up to the form are.
  bool EffectiveVisible() const;
  bool EffectiveEnabled() const;
  // On screen: effectively visible, and every tab sheet it lies on is the
  // active page of its page control.
  bool Showing() const;

  int Tag() const { return tag_; }
  void SetTag(int tag);
  const std::u16string& Hint() const { return hint_; }
  void SetHint(std::u16string hint);
  std::u16string_view ShortHint() const { return kv::ShortHint(hint_); }
  std::u16string_view LongHint() const { return kv::LongHint(hint_); }

  // Caption and Text are one value. Labels, buttons, panels and tab sheets
  // show it as plain text (never as markup); edits, memos and combos edit it.
  const std::u16string& Caption() const { return text_; }
  void SetCaption(std::u16string caption) { SetText(std::move(caption)); }
  const std::u16string& Text() const { return text_; }
  virtual void SetText(std::u16string text);

  int Color() const { return color_; }        // background, kDefaultColor
  void SetColor(int rgb);
  int FontColor() const { return fontColor_; }
  void SetFontColor(int rgb);
  bool Bold() const { return bold_; }
  void SetBold(bool bold);

  // ---- Focus (see the rules in controls.h) ----
  // The kinds that can hold the focus at all.
  bool TakesFocus() const;
  // Takes focus now: a focus kind, showing, effectively enabled.
  bool CanFocus() const;
  // As CanFocus, but a tab sheet that is not the active page does not stop it.
  bool CanFocusBringingPage() const;
  bool Focused() const;
  // The program's focus request. True when the focus reached this control
  // (or was here already), even if its Enter handler moved it on; false
  // when refused, or when an Exit handler took the focus back or elsewhere.
  bool SetFocus();

  // ---- Events, assigned by the form's handlers ----
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  std::function<void()> OnEnter;
  std::function<void()> OnExit;
  // Before the character is inserted; the handler may replace KEY or set it
  // to 0 to swallow it.
  std::function<void(char16_t& key)> OnKeyPress;
  // A virtual key; setting VK to 0 consumes it (no default action).
  std::function<void(int& vk, ShiftState shift)> OnKeyDown;
  std::function<void(MouseButton button, ShiftState shift, int x, int y)> OnMouseDown;
  std::function<void(ShiftState shift, int x, int y)> OnMouseMove;
  std::function<void(MouseButton button, ShiftState shift, int x, int y)> OnMouseUp;
  std::function<void(Gesture gesture, bool& handled)> OnGesture;

  // The program's Click(): fires OnClick as the class library's Click does.
  virtual void Click();

  // ---- User actions, delivered by the window or the headless driver ----
  // True when a user action can reach this control now: no modal box open,
  // the form not closed, showing and effectively enabled.
  bool AcceptsUserInput() const;
  // A focus request from a mouse click or the Tab key.
  bool UserFocus();
  // A mouse click: a focus kind takes the focus first (and drops the click
  // when the focus does not land on it); then the kind's action, by
  // default OnClick. Check boxes toggle, radio buttons check.
  virtual bool UserClick();
  bool UserDoubleClick();
  // A character typed while this control has the focus (see controls.h).
  bool UserKey(char16_t key);
  // A character of the input method's commit, for the control its
  // composition was typed in: as UserKey, but it reaches this control also
  // when the focus has left it meanwhile (the platform posts the commit to
  // the composition's window).
  bool UserComposedKey(char16_t key);
  // A virtual key pressed while this control has the focus.
  bool UserKeyDown(int vk, ShiftState shift = kNoShift);
  // Mouse buttons and moves only fire their events (client coordinates);
  // the window sends the focus request and the click separately.
  bool UserMouseDown(MouseButton button, ShiftState shift, int x, int y);
  bool UserMouseMove(ShiftState shift, int x, int y);
  bool UserMouseUp(MouseButton button, ShiftState shift, int x, int y);
  // A gesture on this control; unhandled gestures go to the parents.
  bool UserGesture(Gesture gesture);

  // True while this control's own OnKeyPress runs.
  bool InKeyPress() const { return keyPressDepth_ > 0; }

 protected:
  void Changed(ControlProperty property);
  // Sets the text without any event (selection and list paths).
  void StoreText(std::u16string text);
  // The text has just changed, before the followers hear of it.
  virtual void TextStored() {}
  // The default action of a key after OnKeyPress / OnKeyDown let it through.
  virtual void DefaultKey(char16_t key);
  virtual void DefaultKeyDown(int vk, ShiftState shift);
  // Brings the focus here for a mouse action; true when it landed here.
  bool FocusForUserAction();
  // The focus has just arrived here, before OnEnter; BY_MOUSE when a mouse
  // press brought it.
  virtual void FocusArrived(bool byMouse) { (void)byMouse; }

 private:
  friend class Application;
  friend class Form;
  Form* form_;
  ControlKind kind_;
  std::string name_;
  Control* parent_;
  std::vector<Control*> children_;
  Rect bounds_;
  bool visible_ = true;
  bool enabled_ = true;
  int tag_ = 0;
  std::u16string hint_;
  std::u16string text_;
  int color_ = kDefaultColor;
  int fontColor_ = kDefaultColor;
  bool bold_ = false;
  int keyPressDepth_ = 0;
};

// Runs a callable when the scope ends, on every path (handlers may throw).
template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() { f_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;
};

}  // namespace kv
