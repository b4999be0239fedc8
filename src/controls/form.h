#pragma once
// The form: the root control, owner of all its controls, built from a
// control table. See controls.h for the layer's contract.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "controls/application.h"
#include "controls/control.h"
#include "controls/control_table.h"

namespace kv {

class Form : public Control {
 public:
  static constexpr ControlKind kKind = ControlKind::kForm;

  // APP must outlive the form; without one the form keeps its own.
  explicit Form(Application* app = nullptr, std::string name = "Form");
  ~Form() override;

  Application& App() const { return *app_; }

  // Creates the controls of TABLE under this form (see ControlTable).
  BuildReport Build(const ControlTable& table);

  // A new control of type T (Edit, Panel, ...) under PARENT (the form when
  // null). Null when the name is taken or PARENT cannot hold a T (a tab
  // sheet needs a page control, a menu item a main menu or menu item).
  template <class T>
  T* Create(std::string name, Control* parent = nullptr) {
    return static_cast<T*>(CreateControl(T::kKind, std::move(name), parent));
  }
  Control* CreateControl(ControlKind kind, std::string name, Control* parent = nullptr);
  // Why the last Create refused, for the build report.
  const std::string& LastCreateError() const { return lastCreateError_; }

  Control* FindControl(std::string_view name) const;
  template <class T>
  T* Find(std::string_view name) const {
    return dynamic_cast<T*>(FindControl(name));
  }
  // Every control but the form itself, in creation order (parents first).
  const std::vector<Control*>& Controls() const { return order_; }

  // The control with the focus when it is on this form.
  Control* ActiveControl() const;

  // Form properties.
  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  void SetClientSize(int width, int height) { SetBounds({Left(), Top(), width, height}); }
  // The window's outer frame (title bar and borders included) in screen
  // pixels, as the window last reported it; before the window has reported
  // one, the client size at the screen's origin.
  Rect WindowFrame() const;
  // The program places and sizes the window: the window takes the size,
  // and the place where the platform lets a program place its windows.
  void SetWindowFrame(const Rect& frame);
  // The window reports where it is and how large (moved, resized, shown).
  void UserWindowFrame(const Rect& frame);

  const std::u16string& FontName() const { return fontName_; }
  int FontHeight() const { return fontHeight_; }
  void SetFont(std::u16string name, int heightPx);

  // Form events.
  std::function<void()> OnActivate;
  std::function<void()> OnDeactivate;
  std::function<void(bool& canClose)> OnCloseQuery;
  std::function<void()> OnClose;

  // The close request: OnCloseQuery may refuse it (false); otherwise
  // OnClose runs and the form is closed: no user action reaches it after.
  bool Close();
  bool Closed() const { return closed_; }
  // The window's close box.
  bool UserClose();

  void AddObserver(ControlObserver* observer);
  void RemoveObserver(ControlObserver* observer);

 private:
  friend class Control;
  void NotifyChanged(Control& control, ControlProperty property);
  bool ParentAccepts(ControlKind kind, const Control& parent, std::string* why) const;

  std::unique_ptr<Application> ownedApp_;
  Application* app_;
  std::vector<std::unique_ptr<Control>> owned_;
  std::vector<Control*> order_;
  std::unordered_map<std::string, Control*> byName_;
  std::vector<ControlObserver*> observers_;
  std::u16string fontName_;
  int fontHeight_ = 0;
  Rect windowFrame_;
  bool windowFrameKnown_ = false;
  bool closed_ = false;
  std::string lastCreateError_;
};

}  // namespace kv
