#pragma once
// Small helpers the side registers share: the message display, the log
// line and the check-box state changes.
#include <string>
#include <string_view>

#include "formats/operation_log.h"
#include "program/program.h"

namespace kv {

inline void RegistersInfo(Program& program, std::u16string_view text) {
  if (MessageBoxes* boxes = program.services().messages) boxes->Info(text);
}

inline void RegistersLog(Program& program, int level, std::u16string_view site,
                         std::u16string_view event, std::u16string_view message,
                         std::u16string detail) {
  program.log.logDetail = std::move(detail);
  const std::u16string logged = program.log.logDetail;
  WriteLogLine(program.services(), program.log, level, site, event, message, logged);
}

}  // namespace kv
