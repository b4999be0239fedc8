#include "program/program.h"

namespace kv {

Program::Program(const Services& platform)
    : services_(platform) {
  if (platform.messages != nullptr) {
    boxes_ = std::make_unique<ModalMessageBoxes>(application_, *platform.messages);
    services_.messages = boxes_.get();
    application_.SetMessageBoxes(platform.messages);
  }
  form_ = std::make_unique<TMainForm>(&application_);
}

Program::~Program() = default;

void EndProgramWithoutClose(Program& program) {
  program.app.endRequested = 1;
  program.app.exitCode = 0;
  program.form().Close();
}

}  // namespace kv
