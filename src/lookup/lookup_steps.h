#pragma once
// Installs the lookup into the program: its step of the commit commands'
// lookup field and the handlers of its own controls.
namespace kv {

class Program;

void InstallLookupSteps(Program& program);

}  // namespace kv
