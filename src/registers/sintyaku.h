#pragma once
// The new-arrivals register: one 32-byte record appended per saved item.
#include "program/save_steps.h"

namespace kv {

class Program;

// Results of AppendSintyakuRecord. Not appended (the file could not be
// opened or took the record short) is logged by the routine itself, and is
// not negative: the save goes on either way and logs nothing more.
inline constexpr int kSintyakuAppended = 0;
inline constexpr int kSintyakuNotAppended = 1;

int AppendSintyakuRecord(Program& program, const SintyakuValues& values);

}  // namespace kv
