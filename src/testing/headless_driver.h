#pragma once
// The headless driver: the whole program core without a window, for the
// end-to-end tests. It makes the platform a test controls - a drive tree of
// its own (or the test's), the manual clock, message boxes answered from a
// queue, the recording launcher, fixed computer and user names - runs one
// kv::Program on it, and feeds the user's actions into the form model as
// the window does (controls.h, "For the window"): typed characters through
// UserKey, keys through UserKeyDown and UserKey, clicks, focus moves, combo
// picks, tab clicks, menu picks and the close box.
//
// Every action returns an ActionResult: ok, or why the action could not
// reach its control (missing, hidden, disabled, on a page in the back, a
// focus refused or taken back by an Exit handler, the run already ended).
// An overlay launch made inside an action ends the run exactly where the
// real launcher would end the process: the recording launcher answers
// kOverlayEndsNow, the program returns from it at once, the driver sends
// nothing more of the action, the action counts as done, and every later
// action fails. A window closed by an action ends the run too. The state
// stays readable after the end.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/controls.h"
#include "platform/files.h"
#include "platform/ftp_client.h"
#include "platform/http_client.h"
#include "platform/posix_files.h"
#include "platform/settings.h"
#include "program/program.h"
#include "startup/program_hooks.h"
#include "testing/test_services.h"

namespace kv {

struct ActionResult {
  bool ok = true;
  std::string message;  // why it failed (UTF-8); empty when ok

  static ActionResult Ok() { return {}; }
  static ActionResult Fail(std::string why) { return {false, std::move(why)}; }
  explicit operator bool() const { return ok; }
};

// The keys a test presses (besides typing text). Each goes to the focused
// control as the window sends it: UserKeyDown with the virtual key, then,
// for the keys that make a character (Enter #13, Backspace #8, Escape #27,
// Space), UserKey with that character - both even when KeyDown consumed the
// key. Tab makes no character: after its KeyDown the focus moves to the
// next control that can take it (Shift: the previous), in the form's
// creation order, as the dialog manager moves it.
enum class DriverKey {
  kEnter, kBackspace, kTab, kEscape, kSpace, kDelete, kInsert,
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kF1,
};

// How the run stands.
enum class RunState {
  kNotStarted,
  kRunning,
  kClosed,   // the window closed (close box, or a command closed it)
  kOverlay,  // an overlay launch ended the process
  kSecondInstance,  // the single-instance guard named another copy: nothing ran
};

struct DriverOptions {
  // An existing dosdevices folder ("c:", "d:", ... inside) to run on. Empty:
  // the driver makes a fresh one with "c:" and "d:" in a temporary folder
  // and removes it at the end.
  std::string dosdevices;
  // A host folder copied into the drive tree before the run (empty: none).
  // Its top-level folders are the drives: "c:" or "c" (any letter, any
  // case), each copied into that drive's folder, merged with what is there.
  std::string fixture;
  // The working folder, a Windows-form path on one of the drives; made when
  // missing. Its drive is the drive map's default (current) drive.
  std::u16string workingFolder = u"C:\\";
  std::u16string computerName = u"KVTERM01";
  std::u16string userName = u"librarian";
  DateTime clockStart = {2026, 4, 1, 9, 0, 0, 0};
  // The real libcurl HTTP and FTP clients (127.0.0.1 servers of the test);
  // without them the program has no network. The settings give their
  // time-outs unless the options below are set.
  bool network = false;
  std::optional<HttpClientOptions> httpOptions;
  std::optional<FtpClientOptions> ftpOptions;
  // Clients of the test's own, used in place of the curl ones when set.
  HttpClient* http = nullptr;
  FtpClient* ftp = nullptr;
  // The start-up the driver runs (none: the form comes up as designed).
  ProgramHooks hooks = DefaultProgramHooks();
  // Keep the temporary folder at the end (to look at a failed run).
  bool keepTemporaryFolder = false;
};

// The single-instance guard of a headless run: answers what the test sets.
class FixedInstanceGuard final : public InstanceGuard {
 public:
  Result Acquire(std::string_view name) override;
  void SetResult(Result result) { result_ = result; }
  const std::vector<std::string>& names() const { return names_; }

 private:
  Result result_ = Result::kFirst;
  std::vector<std::string> names_;
};

class HeadlessDriver {
 public:
  explicit HeadlessDriver(DriverOptions options = {});
  ~HeadlessDriver();
  HeadlessDriver(const HeadlessDriver&) = delete;
  HeadlessDriver& operator=(const HeadlessDriver&) = delete;

  // Empty when the drive tree and services are ready; otherwise why not
  // (Start then fails with it).
  const std::string& SetupError() const { return setupError_; }

  // ---- The platform of the run ----
  const std::string& Dosdevices() const { return dosdevices_; }
  // The temporary folder of the run (the program's home lies in it).
  const std::string& TemporaryFolder() const { return tempRoot_; }
  PosixFiles& Files() { return *files_; }
  ManualClock& Clock() { return clock_; }
  ScriptedMessageBoxes& Boxes() { return boxes_; }
  RecordingLauncher& Launcher() { return launcher_; }
  FixedInstanceGuard& Instance() { return instance_; }
  // The settings the program gets; change them before Start.
  ProgramSettings& Settings() { return settings_; }
  // Notes of the file layer (a rename refused and the file rewritten) and
  // the FTP client's log lines.
  const std::vector<std::u16string>& FileNotes() const { return fileNotes_; }
  const std::vector<std::u16string>& FtpLog() const { return ftpLog_; }
  // Copies a host folder into the drive tree as DriverOptions::fixture does.
  ActionResult CopyIntoDrives(const std::string& hostFolder);
  // Names and working folder of the run; only before Start.
  ActionResult SetComputerName(std::u16string name);
  ActionResult SetUserName(std::u16string name);
  ActionResult SetWorkingFolder(std::u16string winPath);
  // Replaces the hooks; only before Start.
  ActionResult SetHooks(ProgramHooks hooks);

  // ---- The run ----
  // Records the command line (the arguments after the program's name),
  // makes the program, runs the creation hook and activates the window.
  ActionResult Start(std::vector<std::u16string> args = {u"19"});
  RunState State() const { return state_; }
  // False from the overlay launch that ends the run on, also inside the
  // action that made it.
  bool Running() const { return state_ == RunState::kRunning && !launcher_.EndingOverlay(); }
  const std::vector<std::u16string>& Args() const { return args_; }
  // The overlay launch that ended the run.
  const std::optional<OverlayLaunched>& EndingOverlay() const { return overlay_; }
  // The process's exit code once the run has ended: -1 for a second
  // instance, 0 after an overlay launch, else the program's own; nothing
  // while it runs or before the start.
  std::optional<int> ExitCode() const;
  // Null before Start.
  Program* program() { return program_.get(); }
  TMainForm& Form() { return program_->form(); }
  Application& App() { return program_->application(); }

  // Runs FN as a user action would run (the overlay launch and the closed
  // window end the run), for routines a test calls directly.
  ActionResult Do(const std::function<void(Program&)>& fn);

  // ---- User actions ----
  // Focuses NAME as a mouse click does (the old control's Exit, NAME's
  // Enter), then types TEXT one UTF-16 unit at a time through UserKey, each
  // to the control that has the focus then (a handler may move it on, as
  // with a real keyboard). "\n" in TEXT is the Enter key.
  ActionResult Type(std::string_view name, std::u16string_view text);
  // Types into the focused control.
  ActionResult TypeHere(std::u16string_view text);
  ActionResult Press(DriverKey key, ShiftState shift = kNoShift);
  // A focus request as a mouse click or the Tab key makes it.
  ActionResult Focus(std::string_view name);
  // A click. Buttons, check boxes, radio buttons, edits and memos take the
  // focus first (and the click is dropped when an Exit handler keeps it
  // elsewhere); check boxes toggle, radio buttons check; labels, panels and
  // images fire OnClick; a menu item is picked through the opened menu; a
  // tab sheet is its tab's click; a combo or list box only takes the focus
  // (use Pick for their items).
  ActionResult Click(std::string_view name);
  ActionResult DoubleClick(std::string_view name);
  // A combo's item picked from its dropped-down list, or a list box's item
  // clicked.
  ActionResult Pick(std::string_view name, int index);
  ActionResult Pick(std::string_view name, std::u16string_view itemText);
  ActionResult DropDown(std::string_view name);
  ActionResult CloseUp(std::string_view name);
  // A tab click: SHEET is a tab sheet's name.
  ActionResult ChoosePage(std::string_view sheet);
  ActionResult ChoosePage(std::string_view pageControl, int index);
  ActionResult ClickUpDown(std::string_view name, UpDownButton button);
  // Pastes into NAME (focused first); no KeyPress, as on the platform.
  ActionResult Paste(std::string_view name, std::u16string_view text);
  // Puts the caret (and selection) of the text control NAME.
  ActionResult Select(std::string_view name, int start, int length = 0);
  ActionResult ActivateWindow();
  ActionResult DeactivateWindow();
  // The close box: the close query may refuse (the run goes on, ok).
  ActionResult Close();

  // ---- Reading back ----
  Control* Find(std::string_view name) const;
  template <class T>
  T* FindAs(std::string_view name) const {
    Control* c = Find(name);
    return c != nullptr && c->Kind() == T::kKind ? static_cast<T*>(c) : nullptr;
  }
  // The text or caption of NAME; nothing when there is no such control.
  std::optional<std::u16string> Text(std::string_view name) const;
  Control* Focused() const;
  CursorShape Cursor() const;
  const std::vector<ScriptedMessageBoxes::Shown>& BoxesShown() const { return boxes_.shown(); }
  const std::vector<RecordingLauncher::Launch>& Launches() const {
    return launcher_.launches();
  }

  // ---- The drive tree (Windows-form paths) ----
  bool FileExists(std::u16string_view path);
  std::optional<std::string> FileBytes(std::u16string_view path);
  // The file in code page 932, split into lines.
  std::optional<std::vector<std::u16string>> FileLines(std::u16string_view path);
  ActionResult WriteFileBytes(std::u16string_view path, std::string_view bytes);
  // Writes LINES in code page 932, each ended by CR LF (folders made).
  ActionResult WriteFileLines(std::u16string_view path, const std::vector<std::u16string>& lines);
  bool FolderExists(std::u16string_view path);
  // Accession N registered on the data drive DATA_DRIVE ("D:"): the two
  // record texts in their slots and a status record "registered" (block
  // files and folders made as needed).
  ActionResult WriteRegisteredRecord(std::u16string_view dataDrive, int n,
                                     std::u16string_view syosiText,
                                     std::u16string_view kobetuText);

  // Why a user action cannot reach C now (hidden, disabled, page, modal,
  // closed), or empty when it can.
  std::string WhyNoInput(const Control& c) const;

 private:
  ActionResult Setup();
  ActionResult CheckRunning() const;
  ActionResult RunGuarded(const std::function<ActionResult()>& action);
  ActionResult Lookup(std::string_view name, Control*& out) const;
  ActionResult FocusControl(Control& c);
  ActionResult TypeUnits(std::u16string_view text);
  ActionResult SendKey(DriverKey key, ShiftState shift);
  ActionResult PickIndex(Control& c, int index);
  void NoteEnd();

  DriverOptions options_;
  std::string setupError_;
  std::string tempRoot_;
  std::string dosdevices_;
  bool ownDosdevices_ = false;

  // The services outlive the program (declared first, destroyed last).
  ManualClock clock_;
  ScriptedMessageBoxes boxes_;
  RecordingLauncher launcher_;
  FixedInstanceGuard instance_;
  ProgramSettings settings_;
  std::unique_ptr<PosixFiles> files_;
  std::unique_ptr<FixedSystemInfo> system_;
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<FtpClient> ftp_;
  std::vector<std::u16string> fileNotes_;
  std::vector<std::u16string> ftpLog_;

  std::vector<std::u16string> args_;
  RunState state_ = RunState::kNotStarted;
  std::optional<OverlayLaunched> overlay_;
  std::unique_ptr<Program> program_;
};

// Names for messages and the scenario language.
const char* KindName(ControlKind kind);
const char* MsgKindName(MsgKind kind);          // "info", "warning", ...
const char* LaunchKindName(RecordingLauncher::Kind kind);  // "overlay", ...

}  // namespace kv
