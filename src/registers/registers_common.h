#pragma once
// A small helper the side registers share: the log line with its detail
// (the message display is the program's Info).
#include <string>
#include <string_view>

#include "formats/operation_log.h"
#include "program/program.h"

namespace kv {

inline void RegistersLog(Program& program, int level, std::u16string_view site,
                         std::u16string_view event, std::u16string_view message,
                         std::u16string detail) {
  program.log.logDetail = std::move(detail);
  const std::u16string logged = program.log.logDetail;
  WriteLogLine(program.services(), program.log, level, site, event, message, logged);
}

}  // namespace kv
