/*
 * Supplies the driver's default hooks by forwarding to the start-up code.
 */
#include "startup/program_hooks.h"

#include "startup/startup.h"

namespace kv {

// The hooks capture no Program; each call passes one in.
ProgramHooks DefaultProgramHooks() { return SpineHooks(); }

}  // namespace kv
