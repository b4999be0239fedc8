/*
 * Supplies the default hooks by handing on what SpineHooks returns.
 */
#include "app/program_hooks.h"

#include "app/startup.h"

namespace kv {

ProgramHooks DefaultProgramHooks() { return SpineHooks(); }

}  // namespace kv
