#pragma once
// The lookup's routines that earlier subsystems call: the commit commands'
// lookup field runs the web catalogue lookup through this table, and the
// entry fields open the authority search through it. Empty until
// the lookup installs itself (InstallLookupSteps, called by the start-up's
// InstallProgramSteps); a test may replace it.
#include <functional>
#include <string_view>

namespace kv {

class Program;

struct LookupSteps {
  // SearchWebSyosi(SOURCE, RANGE): SOURCE 1 looks up the ISBN of Eisbn, any
  // other value the code of Ejan; RANGE is passed on unused. Empty: nothing
  // is fetched and the form stays as it is.
  std::function<void(Program& program, int source, int range)> searchWebSyosi;
  // OpenAuthorityPage(NAME): the national library's authority search for
  // NAME in the browser, for the entry fields' authority buttons. Empty:
  // nothing is opened.
  std::function<void(Program& program, std::u16string_view name)> openAuthorityPage;
};

}  // namespace kv
