#pragma once
// The running program: the platform services, the application object, the
// one form and the module state of every subsystem. A new Program starts
// clean, so a test makes one per case; the real program makes one in main.
#include <memory>

#include "app/drive_list.h"
#include "app/operation_log.h"
#include "form/application.h"
#include "form/main_form.h"
#include "platform/services.h"
#include "store/store_context.h"
#include "store/store_state.h"

namespace kv {

// Message boxes of the core go through the application object, so the form
// model knows a modal box is open (no Exit or Enter fires meanwhile).
class ModalMessageBoxes final : public MessageBoxes {
 public:
  ModalMessageBoxes(Application& app, MessageBoxes& inner) : app_(app), inner_(inner) {}
  MsgAnswer Show(MsgKind kind, std::u16string_view text,
                 std::u16string_view caption = {}) override {
    return app_.ShowMessageBox(inner_, kind, text, caption);
  }

 private:
  Application& app_;
  MessageBoxes& inner_;
};

class Program {
 public:
  // PLATFORM must stay live as long as the program; its message boxes are
  // wrapped so that they pass through the application object.
  explicit Program(const Services& platform);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Services& services() { return services_; }
  Application& application() { return application_; }
  TMainForm& form() { return *form_; }


 private:
  Services services_;
  Application application_;
  std::unique_ptr<ModalMessageBoxes> boxes_;

 public:
  // Module state of the subsystems, named as the system names them.
  DriveState drives;
  LogState log;
  StoreContext store{services_, {}, {}, 0, 5, 0, {}, {}};
  StoreState storeState;

 private:
  std::unique_ptr<TMainForm> form_;
};

}  // namespace kv
