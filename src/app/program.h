#pragma once
// The running program: the platform services, the application object, the
// one form and the module state of every subsystem. A new Program starts
// clean, so a test makes one per case; the real program makes one in main.
#include <memory>

#include "app/app_state.h"
#include "app/code_lists.h"
#include "app/drive_list.h"
#include "app/operation_log.h"
#include "app/school_settings.h"
#include "app/startup_steps.h"
#include "app/tanmatu_settings.h"
#include "form/application.h"
#include "form/main_form.h"
#include "form/material_barcode.h"
#include "form/price_arithmetic.h"
#include "form/registration_state.h"
#include "lookup/lookup_state.h"
#include "platform/services.h"
#include "store/bunrui_analyzer.h"
#include "store/store_context.h"
#include "store/store_state.h"
#include "store/save_transaction.h"
#include "store/syosi_state.h"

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
  AppState app;
  DriveState drives;
  LogState log;
  TanmatuState tanmatu;
  SchoolSettings school;
  SystemSettings system;
  BarcodeFormat barcode;
  MiseTable mise;
  WebsyozouModeState websyozou;
  StoreContext store{services_, {}, {}, 0, 5, 0, {}, {}};
  StoreState storeState;
  SyosiState syosi;
  LookupState lookup;
  BunruiAnalyzer bunrui;
  PriceRates priceRates;
  RegistrationState registration;

  // The steps of the save that other modules carry out (DefaultSaveSteps
  // unless replaced).
  SaveSteps saveSteps;

  // The steps of the start-up, the activation and the close that other
  // modules carry out (DefaultStartupSteps unless replaced).
  StartupSteps steps;

 private:
  std::unique_ptr<TMainForm> form_;
};

}  // namespace kv
