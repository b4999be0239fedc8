#pragma once
// The new-arrivals register: one 32-byte record appended per saved item.
#include "program/save_steps.h"

namespace kv {

class Program;

// AppendSintyakuRecord: 0 appended; 1 not appended (the file could not be
// opened or took the record short), which it has logged itself; the save
// goes on either way.
int AppendSintyakuRecord(Program& program, const SintyakuValues& values);

}  // namespace kv
