#pragma once
// Wires the side registers into the save's and the start-up's step tables
// and their controls' events.
namespace kv {

class Program;

void InstallRegistersSteps(Program& program);

}  // namespace kv
