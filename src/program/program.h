#pragma once
// The running program: the platform services, the application object, the
// one form and the module state of every subsystem. A new Program starts
// clean, so a test makes one per case; the real program makes one in main.
#include <memory>
#include <string_view>

#include "controls/application.h"
#include "form/main_form.h"
#include "formats/bunrui_analyzer.h"
#include "formats/drive_list.h"
#include "formats/material_barcode.h"
#include "formats/operation_log.h"
#include "formats/price_arithmetic.h"
#include "formats/store_context.h"
#include "formats/store_state.h"
#include "platform/services.h"
#include "program/app_state.h"
#include "program/entry_state.h"
#include "program/environment_state.h"
#include "program/index_state.h"
#include "program/lookup_state.h"
#include "program/lookup_steps.h"
#include "program/open_record.h"
#include "program/periphery_state.h"
#include "program/registers_state.h"
#include "program/registration_state.h"
#include "program/save_steps.h"
#include "program/startup_steps.h"
#include "program/syosi_state.h"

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
  // wrapped so that they pass through the application object, and the
  // store's lock file errors go to them until the form wires its own.
  explicit Program(const Services& platform);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Services& services() { return services_; }
  Application& application() { return application_; }
  TMainForm& form() { return *form_; }

  // True once an overlay launch has answered kOverlayEndsNow (OverlayLaunch
  // notes it): the program has ended there, its routines return without
  // doing more, and the entry ends the run with exit code 0.
  bool EndedByOverlay() const { return endedByOverlay_; }
  void NoteEndedByOverlay() { endedByOverlay_ = true; }

 private:
  Services services_;
  Application application_;
  std::unique_ptr<ModalMessageBoxes> boxes_;
  bool endedByOverlay_ = false;

 public:
  // The accession number open on the form, its lock and its flags.
  OpenRecord record;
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
  StoreContext store{services_, {}, {}, 0, 5, 0, {}, {}, {}};
  StoreState storeState;
  SyosiState syosi;
  LookupState lookup;
  BunruiAnalyzer bunrui;
  PriceRates priceRates;
  RegistrationState registration;
  EntryState entry;
  PeripheryState periphery;
  RegistersState registers;
  IndexState index;

  // The steps of the save that later subsystems carry out; empty until the
  // start-up wires them (InstallProgramSteps).
  SaveSteps saveSteps;

  // The steps of the start-up, the activation and the close that other
  // subsystems carry out; empty until the start-up wires them
  // (InstallProgramSteps).
  StartupSteps steps;

  // The lookup the commit commands run; empty until the lookup installs it.
  LookupSteps lookupSteps;

 private:
  std::unique_ptr<TMainForm> form_;
};

// Ends the program at once, without the close steps: the window closes
// and the exit code is 0.
void EndProgramWithoutClose(Program& program);

// The plain message display, and a Yes/No question with its caption, through
// the application object.
void Info(Program& program, std::u16string_view text);
bool Confirm(Program& program, std::u16string_view text, std::u16string_view caption);
// The screen cursor back to the arrow, after the hourglass of a command.
void NormalCursor(Program& program);

// A line of the operation log (WriteLogLine) through the program's services.
void Log(Program& program, int level, std::u16string_view site, std::u16string_view event,
         std::u16string_view message, std::u16string_view detail);
// A line whose detail is a result code or a composed text: it is put into
// log.logDetail first and logged from there.
void LogDetail(Program& program, int level, std::u16string_view site, std::u16string_view event,
               std::u16string_view message, std::u16string detail);

}  // namespace kv
