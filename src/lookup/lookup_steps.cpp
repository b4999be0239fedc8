/*
 * Fills the program's two lookup hooks with forwarding lambdas and wires the reference panel, so
 * callers can reach the lookup through program.lookupSteps.
 */
#include "lookup/lookup_steps.h"

#include "lookup/reference_panel.h"
#include "lookup/web_lookup.h"
#include "program/program.h"

namespace kv {

void InstallLookupSteps(Program& program) {
  program.lookupSteps.searchWebSyosi = [](Program& p, int source, int range) {
    SearchWebSyosi(p, source, range);
  };
  program.lookupSteps.openAuthorityPage = [](Program& p, std::u16string_view name) {
    OpenAuthorityPage(p, name);
  };
  WireReferencePanel(program);
}

}  // namespace kv
