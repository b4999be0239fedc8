#pragma once
// The program's life from the creation of its one form to the close of its
// window: FormCreate reads the command line, the drive list, the settings,
// code lists, counters and registers in a fixed order; FormActivate (once)
// ends a start-up that failed, opens the accession number of the command
// line and sets up the panel of the work mode; FormCloseQuery offers to
// save a modified record, puts away the lock, the queues and the layout,
// and starts the program to return to.
//
// The window (or the headless driver) calls them: FormCreate once the
// program is made, FormActivate from the form's OnActivate and
// FormCloseQuery from its OnCloseQuery (InstallFormHandlers wires both).
// When the window is closed after FormCreate or FormActivate, the program
// has ended: the window is not shown (again) and the process exits with
// app.exitCode. An overlay launch that succeeds ends the program inside
// these calls: they return at once, and Program::EndedByOverlay tells it.
#include <string>
#include <string_view>
#include <vector>

#include "environment/kidou_menu_list.h"
#include "program/startup_steps.h"
#include "registration/work_modes.h"
#include "startup/program_hooks.h"

namespace kv {

class Program;

// Command-line arguments 2 of the work modes (compared exactly).
inline constexpr std::u16string_view kHatModeArg = u"ha";
inline constexpr std::u16string_view kWebKensakuModeArg = u"we";
inline constexpr std::u16string_view kKasiModeArg = u"ti";

// The hand-over files of the work modes, on the terminal's local drive.
inline constexpr std::u16string_view kHatHandoverFile = u"C:\\KV41TMP\\zthatkari.txt";
inline constexpr std::u16string_view kWebKensakuHandoverFile = u"C:\\KV41TMP\\webkensaku1.txt";
inline constexpr std::u16string_view kKasiHandoverFile = u"C:\\KV41TMP\\貸出一覧修正.txt";

// Messages.
inline constexpr std::u16string_view kWrongProgramNumberMessage =
    u"このメニューを単独で起動することはできません！";
inline constexpr std::u16string_view kNoHatLineMessage =
    u"発注仮データが取得できない為処理を中止します！";
inline constexpr std::u16string_view kHatIncompleteMessage =
    u"発注帳簿からのデータは完全ではありません。\n"
    u"この資料の登録番号を指定した後で、OPACを再検索して下さい。";
inline constexpr std::u16string_view kWebKensakuOriginText = u"このデータはWEB検索からの登録です。";
inline constexpr std::u16string_view kFtpUnreachableText = u"FTPサーバーに接続できませんでした。";

// What FormCreate left.
// The routines of the later subsystems in the step tables of the program
// (the start-up, activation and close steps and the save's steps), as the
// running program uses them. Whoever makes a program that runs the
// start-up calls this first; a test may then replace any step.
StartupSteps DefaultStartupSteps();
void InstallProgramSteps(Program& program);

enum class StartupOutcome {
  kReady,    // every step ran
  kStopped,  // an early stop (driveError 9 or a startupError): activation ends the program
  kEnded,    // the program has ended (wrong program number, update accepted)
};

// The start-up. ARGS are the arguments after the program's path. Its steps,
// numbered as in the routine:
//   1 the desktop's size; 2 the arguments; 3 the program number (not 19:
//   the program ends); 4 the drive list (unusable: the start-up stops);
//   5 the working folder; 6 the working folders and the log settings;
//   7 the work mode and its hand-over file; 8 the terminal settings;
//   9 the school settings (missing: the start-up stops); 10 the transfer
//   settings; 11 the system settings (bad or missing: the start-up stops);
//   12 the update check; 13 the saved tax rate; 14 the web-holdings mode
//   and today's date; 15 vendors, code lists and the terminal's options
//   (with the individual-library defaults); 16 the counters; 17 the
//   registers and dictionaries; 18 the running-programs line; 19 the
//   window layout.
StartupOutcome FormCreate(Program& program, const std::vector<std::u16string>& args);

// The activation; only the first call does anything. False when it closed
// the window or an overlay launch ended the program (the program ends).
// Its steps, numbered as in the routine:
//   1 no main-class digits yet; 2 an unusable drive list ends the program;
//   3 the transfer folder on a shared drive; 4 a failed start-up closes the
//   window; 5 the window layout; 6 the data range's name; 7 the first
//   pages; 8 the withdrawal state; 9 the accession number of the command
//   line; 10 the work mode's panel; 11 the real-time mode's panel; 12 the
//   ISBN into the lookup field; 13 the web-holdings register button off;
//   14 the exclusive-use level; 15 the FTP server tested; 16 ready for a
//   number.
bool FormActivate(Program& program);

// The close query: true grants the close. False when the user declined a
// confirmation of the save offered at close, or when that save found the
// new duplicate-copy group it was to found taken (its message asks for
// another); nothing else of the close has run then. False also when the
// return launch at its end ended the program: the close goes no further.
// Its steps, numbered as in the routine:
//   1 open files (each routine closes its own); 2 the save offered for a
//   modified record; 3 the per-record lock released; 4 the queued index
//   keys; 5 the pending web-holdings lines flushed; 6 the pending list
//   saved; 7 the transfer's connections (each closed by its own routine);
//   8 the window layout; 9 the running-programs line removed; 10 to 12 the
//   program to return to (order book, loan status, the program that mends
//   a failed start-up); 13 the close granted.
bool FormCloseQuery(Program& program);

// Points the form's OnActivate and OnCloseQuery at the two routines above.
void InstallFormHandlers(Program& program);

// The three routines as the headless driver runs them.
ProgramHooks SpineHooks();


// The origin text that Lkensaku shows for a caller code of the correction
// mode, and the callerSubMode the code gives (0 and no text for another
// code).
struct CallerCode {
  int callerSubMode = 0;
  std::u16string_view originText;
};
CallerCode CallerCodeOf(std::u16string_view code);

}  // namespace kv
