/*
 * Builds the running program and gives the other routines short calls for messages, logging, the
 * cursor and an immediate end. The constructor redirects the services' message boxes through the
 * application object before the form is created.
 */
#include "program/program.h"

namespace kv {

Program::Program(const Services& platform)
    : services_(platform),
      boxes_(std::make_unique<ModalMessageBoxes>(application_, *platform.messages)) {
  services_.messages = boxes_.get();
  // The application keeps the unwrapped boxes, because boxes_ itself calls back into it.
  application_.SetMessageBoxes(platform.messages);
  store.fileError = [this](std::u16string_view text) {
    // The pointer is read at each call, so boxes swapped in later are used.
    services_.messages->Show(MsgKind::kError, text);
  };
  form_ = std::make_unique<TMainForm>(&application_);
}

Program::~Program() = default;

void EndProgramWithoutClose(Program& program) {
  // Set before Close, so whatever Close runs already finds both values.
  program.app.endRequested = 1;
  program.app.exitCode = 0;
  program.form().Close();
}

void Info(Program& program, std::u16string_view text) { program.services().messages->Info(text); }

bool Confirm(Program& program, std::u16string_view text, std::u16string_view caption) {
  return program.services().messages->Confirm(text, caption);
}

void NormalCursor(Program& program) { program.application().SetCursor(CursorShape::kNormal); }

void Log(Program& program, int level, std::u16string_view site, std::u16string_view event,
         std::u16string_view message, std::u16string_view detail) {
  WriteLogLine(program.services(), program.log, level, site, event, message, detail);
}

void LogDetail(Program& program, int level, std::u16string_view site, std::u16string_view event,
               std::u16string_view message, std::u16string detail) {
  program.log.logDetail = std::move(detail);
  WriteLogLine(program.services(), program.log, level, site, event, message,
               program.log.logDetail);
}

}  // namespace kv
