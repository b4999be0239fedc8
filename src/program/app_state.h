#pragma once
// The program's own module state: the constants of this program of the
// suite, what the start-up learns from its command line, the open item's
// status values, and what the activation and the close act on. All of it
// is zero or empty when the program starts. The open record itself is
// OpenRecord (program/open_record.h).
#include <string>
#include <string_view>

namespace kv {

// ---- Program constants ----
inline constexpr int kProgramNumber = 19;   // argument 1; running-programs line; log
inline constexpr int kBuildNumber = 128;    // compared with the suite's build list
inline constexpr std::u16string_view kProgramTitle = u"書誌登録";
// The name of the single-instance guard.
inline constexpr std::string_view kInstanceName = "kv41bibentry";
// Markers the suite's update tooling finds in the program file; never read here.
inline constexpr std::u16string_view kBuildMarker = u"BBLD1128,2026/09/06$";
inline constexpr std::u16string_view kMenuMarker = u"MENUNAME,書誌登録$";

// The suite's programs this program returns to, and the menu updater.
inline constexpr std::u16string_view kMenuUpdaterFile = u"kv41autoupdate.exe";
inline constexpr std::u16string_view kOrderBookFile = u"kv41order.exe";
inline constexpr std::u16string_view kLoanStatusFile = u"kv41overdue.exe";

// ---- startupError: why the start-up failed, and whom the close returns to ----
inline constexpr int kStartupNoError = 0;
inline constexpr int kStartupNoHatData = 1;        // order hand-over file missing
inline constexpr int kStartupNoWebData = 2;        // web-search hand-over file missing
inline constexpr int kStartupNoSchoolSettings = 3; // school41.txt missing or unreadable
inline constexpr int kStartupBarcodeFormat = 4;    // ksysenv41.txt: barcode format incomplete
inline constexpr int kStartupNoSystemSettings = 6; // ksysenv41.txt missing or unreadable
inline constexpr int kStartupNoKasiData = 7;       // loan-list hand-over file missing

// driveError of an unusable drive list: the program ends at activation.
inline constexpr int kDriveListUnusable = 9;

struct AppState {
  int startupError = kStartupNoError;

  // The work modes of argument 2: order receipt "ha", web-search hand-over
  // "we", loan-list correction "ti".
  int hatMode = 0;
  int webKensakuMode = 0;
  int kasiMode = 0;
  // 1 to 5 when another program started this one to correct one accession
  // number (the caller code of argument 2); 0 otherwise.
  int callerSubMode = 0;

  // An accession number came on the command line and is opened at
  // activation; cleared once it is open. argTourokuText is that number in
  // decimal, shown in Eznum when it is open.
  int openRecordPending = 0;
  std::u16string argTourokuText;

  // The open item's withdrawal state (0 normal, 1 withdrawn, 2 missing) and
  // publication level (0, 10, 20, 30), as its status record gave them.
  int zyosekiMode = 0;
  int webDisplayLevel = 0;

  // The desktop's right and bottom edge: the window sets them before the
  // form is created (the headless runs keep these). The start-up copies
  // them into the bounds of the window layout.
  int desktopWidth = 1920;
  int desktopHeight = 1080;
  int screenWidth = 0;
  int screenHeight = 0;
  int screenWidth50 = 0;   // screenWidth - 50
  int screenHeight50 = 0;  // screenHeight - 50

  // The start-up's update check: 1 a newer build is listed, 0 not (or the
  // check did not run), -1 no build list. The update command reads it.
  int newerBuildResult = 0;

  // The first activation has run; later activations do nothing.
  int activationDone = 0;
  // The activation took the window's design geometry. Only then may the
  // close rewrite the stored layout: before it, the window still has its
  // design size and would overwrite what the librarian left.
  int designGeometryTaken = 0;

  // The program ends at once without its close steps (a wrong program
  // number, the accepted update offer, the failed return to the order book).
  int endRequested = 0;
  // The process's exit code once the window has closed.
  int exitCode = 0;
};

// The order-receipt, web-search hand-over, loan-list and correction modes
// have register commands of their own; the ordinary ones stay off there.
inline bool InWorkMode(const AppState& a) {
  return a.hatMode != 0 || a.webKensakuMode != 0 || a.kasiMode != 0 || a.callerSubMode > 0;
}

// The web-holdings mode as the start-up and the close see it. The routines
// of the web-holdings transfer set these: the mode (0 off, 1 real time,
// 2 automatic batch, 3 manual batch) and the pending list when they load
// the settings and show the mode, the transfer kind with the transfer
// settings.
struct WebsyozouModeState {
  int websyozouMode = 0;
  // 1: the transfer goes to an FTP server; 0: to a shared drive.
  int ftpModeFlag = 0;
  // The pending list was loaded at start-up (a mode above 0 then). Only then
  // does the close flush and save it: a list never loaded must not replace
  // the unsent lines of earlier runs in the pending file.
  int pendingListLoaded = 0;
};

}  // namespace kv
