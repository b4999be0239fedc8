/*
 * Builds the parts in order of need: the message-box wrapper refers to the application object, and
 * the form is created on it last.
 */
#include "app/program.h"

namespace kv {

Program::Program(const Services& platform)
    : services_(platform), saveSteps(DefaultSaveSteps()), steps(DefaultStartupSteps()) {
  if (platform.messages != nullptr) {
    boxes_ = std::make_unique<ModalMessageBoxes>(application_, *platform.messages);
    services_.messages = boxes_.get();
    // The unwrapped boxes go here because ShowMessageBox already counts the modal depth.
    application_.SetMessageBoxes(platform.messages);
  }
  form_ = std::make_unique<TMainForm>(&application_);
}

Program::~Program() = default;

}  // namespace kv
