/*
 * Runs the five wiring routines of the entry fields in one call; each gets the same program object
 * for its handlers.
 */
#include "registration/entry_fields.h"

#include "registration/base_fields.h"
#include "registration/base_tools.h"
#include "registration/holdings_fields.h"
#include "registration/kobetu_defaults.h"
#include "registration/local_bunrui.h"

namespace kv {

void WireEntryFields(Program& program) {
  WireBaseFields(program);
  WireBaseTools(program);
  WireHoldingsFields(program);
  WireKobetuDefaults(program);
  WireLocalBunrui(program);
}

}  // namespace kv
