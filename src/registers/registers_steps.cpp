/*
 * Connects the side registers to the rest of the program: it fills their entries in the save's and
 * the start-up's step tables, then hooks up the controls' events. The steps capture nothing and
 * work on the Program passed at the call.
 */
#include "registers/registers_steps.h"

#include "program/program.h"
#include "registers/hukuhon.h"
#include "registers/saitouroku.h"
#include "registers/sintyaku.h"
#include "registers/websyozou.h"

namespace kv {

void InstallRegistersSteps(Program& program) {
  SaveSteps& save = program.saveSteps;
  save.claimHukuGroup = [](Program& p) { return ClaimNewHukuGroup(p); };
  save.saveHukuFile = [](Program& p, const WorkList& lines, std::u16string_view path) {
    return SaveHukuFile(p, lines, path);
  };
  save.registerWebsyozou = [](Program& p, int accession, int mode) {
    return RegisterWebsyozou(p, accession, mode);
  };
  save.appendSintyakuRecord = [](Program& p, const SintyakuValues& v) {
    return AppendSintyakuRecord(p, v);
  };
  // Read when the save asks and not at installation, because taking a queued item, closing the
  // panel and finishing an item all change the mode.
  save.saitourokuMode = [](Program& p) { return p.registers.saitourokuMode; };
  save.appendSaitourokuLine = [](Program& p, int accession, int code1, int missingFlag) {
    return AppendSaitourokuLine(p, accession, code1, missingFlag);
  };
  save.markSaitourokuDone = [](Program& p, int accession) {
    return MarkSaitourokuDone(p, accession);
  };

  StartupSteps& steps = program.steps;
  steps.loadWebShareSettings = [](Program& p) { return LoadWebShareSettings(p); };
  // The step signature has no room for a mode, so the start-up's 0 is fixed here.
  steps.applyWebsyozouMode = [](Program& p) { return ApplyWebsyozouMode(p, 0); };
  steps.listHukuhonGroups = [](Program& p) { return ListHukuhonGroups(p); };
  steps.loadSaitourokuList = [](Program& p) { return LoadSaitourokuList(p); };
  steps.testWebsyozouFtp = [](Program& p) { return TestWebsyozouFtp(p); };
  steps.flushWebsyozouQueue = [](Program& p) { return FlushWebsyozouQueue(p); };
  steps.saveWebsyozouPendingList = [](Program& p) { return SaveWebsyozouPendingList(p); };
  // Every transfer opens and closes its own connection.
  steps.closeWebsyozouHandles = [](Program&) { return 0; };

  // The handlers wired here keep a pointer to PROGRAM, unlike the steps above.
  WireSaitourokuPanel(program);
  WireHukuhonFields(program);
  WireWebsyozouControls(program);
}

}  // namespace kv
