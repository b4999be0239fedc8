#pragma once
// The steps of the start-up, the activation and the close query that other
// modules carry out, at their place in the fixed order. Each is called when
// it is set and skipped when it is empty. The start-up's InstallProgramSteps
// fills every step with the routine of its subsystem; a test may replace any
// of them.
#include <functional>

namespace kv {

class Program;

struct StartupSteps {
  // A step's result goes to log.lastResult unless the caller examines it.
  using Step = std::function<int(Program& program)>;

  // ---- FormCreate ----
  Step loadWebShareSettings;  // LoadWebShareSettings: the transfer settings
  // CheckMenuUpdate: 1 a newer build is listed, 0 none, -1 no build list.
  // Empty: the check finds nothing (0).
  Step checkMenuUpdate;
  // ApplyWebsyozouMode(0): shows the mode and, in a web mode, loads the
  // pending list (and sets WebsyozouModeState::pendingListLoaded).
  Step applyWebsyozouMode;
  Step applyKobetuDefaults;         // ApplyKobetuDefaults(0), when CBautokobetuload has Tag 1
  Step listHukuhonGroups;           // ListHukuhonGroups
  // LoadSaitourokuList: the number of queued items, -9 when its file is
  // missing. Empty: -9.
  Step loadSaitourokuList;
  Step findLastZenbunBaseFile;      // FindLastZenbunBaseFile
  Step loadKanaWordDictionary;      // the three word dictionaries, in this order
  Step loadCompoundWordDictionary;
  Step loadDeleteWordDictionary;
  // UpdateKidouMenuList(terminalNumber, 19, MODE): 1 enters this program's
  // running-programs line, 0 removes it. 0 rewritten, -999 lock refused.
  std::function<int(Program& program, int mode)> updateKidouMenuList;
  Step loadWindowLayout;            // LoadWindowLayout

  // ---- FormActivate ----
  // Takes the window's design geometry and, when a layout is remembered,
  // applies it (ApplyWindowLayout).
  Step activateWindowLayout;
  // FillFormFromHatLine(0): negative when no order line can be used.
  // Empty: no order line can be used (-1), and the mode returns to the
  // order book.
  Step fillFormFromHatLine;
  Step resetFormAndApplyHandover;   // ResetFormAndApplyHandover
  Step loadNextKasiItem;            // LoadNextKasiItem
  // TestWebsyozouFtp: 0 or more reached; negative failed, and the routine
  // has switched to the manual-batch mode.
  Step testWebsyozouFtp;

  // ---- FormCloseQuery ----
  // SaveTourokuRecord(accession, mode): -9 when the user declined one of
  // its confirmations, another negative value on failure. Empty: the
  // record cannot be saved (-1).
  std::function<int(Program& program, int accession, int mode)> saveTourokuRecord;
  Step writeTienIndexKeys;          // WriteTienIndexKeys: the queued index keys
  Step flushWebsyozouQueue;         // FlushWebsyozouQueue: sends LBwebikkatu
  Step saveWebsyozouPendingList;    // SaveWebsyozouPendingList: LBwebikkatu to its file
  Step closeWebsyozouHandles;       // the transfer's open connections
  Step saveWindowLayout;            // SaveWindowLayout(0)
};


}  // namespace kv
