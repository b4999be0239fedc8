/*
 * Chooses the driver's default hooks at compile time: those of the start-up code when its header
 * exists, otherwise none.
 */
#include "driver/program_hooks.h"

#if __has_include("app/startup_hooks.h")
#include "app/startup_hooks.h"
#define KV_HAS_STARTUP_HOOKS 1
#else
#define KV_HAS_STARTUP_HOOKS 0
#endif

namespace kv {

ProgramHooks DefaultProgramHooks() {
#if KV_HAS_STARTUP_HOOKS
  return StartupProgramHooks();
#else
  return {};
#endif
}

}  // namespace kv
