#pragma once
// The lookup's routines that earlier subsystems call: the commit commands'
// lookup field runs the web catalogue lookup through this table. Empty until
// the lookup installs itself (InstallLookupSteps, called by the start-up's
// InstallProgramSteps); a test may replace it.
#include <functional>

namespace kv {

class Program;

struct LookupSteps {
  // SearchWebSyosi(SOURCE, RANGE): SOURCE 1 looks up the ISBN of Eisbn, any
  // other value the code of Ejan; RANGE is passed on unused. Empty: nothing
  // is fetched and the form stays as it is.
  std::function<void(Program& program, int source, int range)> searchWebSyosi;
};

}  // namespace kv
