/*
 * Runs the program without a screen, for tests: it makes drive folders in a temporary place, hands
 * the program fixed or recording services, and plays user input against its form. The constructor
 * prepares the folders and keeps any error for Start; names, working folder and hooks can be
 * changed only until then. After Start, input passes through RunGuarded, which refuses it once the
 * run has ended, turns exceptions into failed results and notes whether the window closed or an
 * overlay launch took over. An action whose handler ends the run is reported as a success, so
 * callers check the run state separately. The file helpers use the same drive folders and need no
 * running program.
 */
#include "testing/headless_driver.h"

#include <sys/stat.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>

#include "formats/block_file.h"
#include "formats/record_slot.h"
#include "formats/store_state.h"
#include "formats/touroku_status.h"
#include "platform/cp932.h"
#include "platform/text.h"
#include "startup/program_entry.h"
#include "startup/startup.h"

namespace kv {

namespace fs = std::filesystem;

// ---- Names ----

const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kForm: return "Form";
    case ControlKind::kLabel: return "Label";
    case ControlKind::kButton: return "Button";
    case ControlKind::kBitBtn: return "BitBtn";
    case ControlKind::kEdit: return "Edit";
    case ControlKind::kMemo: return "Memo";
    case ControlKind::kListBox: return "ListBox";
    case ControlKind::kComboBox: return "ComboBox";
    case ControlKind::kCheckBox: return "CheckBox";
    case ControlKind::kRadioButton: return "RadioButton";
    case ControlKind::kPanel: return "Panel";
    case ControlKind::kGroupBox: return "GroupBox";
    case ControlKind::kBevel: return "Bevel";
    case ControlKind::kPageControl: return "PageControl";
    case ControlKind::kTabSheet: return "TabSheet";
    case ControlKind::kStringGrid: return "StringGrid";
    case ControlKind::kUpDown: return "UpDown";
    case ControlKind::kStatusBar: return "StatusBar";
    case ControlKind::kImage: return "Image";
    case ControlKind::kMainMenu: return "MainMenu";
    case ControlKind::kMenuItem: return "MenuItem";
  }
  // Reached only by a value outside the listed kinds; leaving out a default case lets compilers
  // warn when a new kind has no name here.
  return "control";
}

const char* MsgKindName(MsgKind kind) {
  switch (kind) {
    case MsgKind::kInfo: return "info";
    case MsgKind::kWarning: return "warning";
    case MsgKind::kError: return "error";
    case MsgKind::kConfirm: return "confirm";
    case MsgKind::kConfirmCancel: return "confirm-cancel";
  }
  return "?";
}

const char* LaunchKindName(RecordingLauncher::Kind kind) {
  switch (kind) {
    case RecordingLauncher::Kind::kOverlay: return "overlay";
    case RecordingLauncher::Kind::kWait: return "wait";
    case RecordingLauncher::Kind::kDocument: return "document";
    case RecordingLauncher::Kind::kUrl: return "url";
  }
  return "?";
}

// The name is recorded for later inspection and plays no part in the answer: whatever name is
// asked for, the configured result comes back.
FixedInstanceGuard::Result FixedInstanceGuard::Acquire(std::string_view name) {
  names_.emplace_back(name);
  return result_;
}

namespace {

// The drive letter a Windows-form path starts with, lower case; 0 for none.
char16_t DriveLetterOf(std::u16string_view path) {
  // A colon in second place is required: "D:\\X" gives 'd', while "\\\\host\\x", "D" and "1:" give
  // 0.
  if (path.size() < 2 || path[1] != u':') return 0;
  char16_t c = path[0];
  if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return c >= u'a' && c <= u'z' ? c : 0;
}

// "c" or "c:" in any case: the drive letter, lower case; 0 otherwise.
char DriveFolderLetter(const std::string& name) {
  // Stricter than DriveLetterOf, as the whole name must be the drive: "C" and "C:" give 'c', but
  // "cd" and "c:x" give 0.
  if (name.empty() || name.size() > 2 || (name.size() == 2 && name[1] != ':')) return 0;
  char c = name[0];
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return c >= 'a' && c <= 'z' ? c : 0;
}

std::string Quoted(const std::u16string& text) { return "\"" + ToUtf8(text) + "\""; }

int VirtualKey(DriverKey key) {
  switch (key) {
    case DriverKey::kEnter: return kVkReturn;
    case DriverKey::kBackspace: return kVkBack;
    case DriverKey::kTab: return kVkTab;
    case DriverKey::kEscape: return kVkEscape;
    case DriverKey::kSpace: return kVkSpace;
    case DriverKey::kDelete: return kVkDelete;
    case DriverKey::kInsert: return kVkInsert;
    case DriverKey::kUp: return kVkUp;
    case DriverKey::kDown: return kVkDown;
    case DriverKey::kLeft: return kVkLeft;
    case DriverKey::kRight: return kVkRight;
    case DriverKey::kHome: return kVkHome;
    case DriverKey::kEnd: return kVkEnd;
    case DriverKey::kPageUp: return kVkPrior;
    case DriverKey::kPageDown: return kVkNext;
    case DriverKey::kF1: return kVkF1;
  }
  return 0;
}

// The character a key makes after its KeyDown, or 0.
char16_t KeyCharacter(DriverKey key) {
  // Tab, Delete, Insert, F1 and the movement keys fall to the default: they act through KeyDown
  // alone, and SendKey sends no character for them.
  switch (key) {
    case DriverKey::kEnter: return u'\r';
    case DriverKey::kBackspace: return u'\b';
    case DriverKey::kEscape: return u'\x1b';
    case DriverKey::kSpace: return u' ';
    default: return 0;
  }
}

}  // namespace

// ---- Set-up ----

HeadlessDriver::HeadlessDriver(DriverOptions options)
    : options_(std::move(options)), clock_(options_.clockStart) {
  // A constructor has no result to return, so the failure is stored as text and Start refuses to
  // run with it.
  ActionResult r = Setup();
  if (!r) setupError_ = r.message;
}

HeadlessDriver::~HeadlessDriver() {
  // The program goes first: its form and state point at the services.
  program_.reset();
  // Released before the folders are deleted, so the file service is gone by the time its drives
  // disappear.
  files_.reset();
  // An empty tempRoot_ means that no folder was made, so there is nothing to delete. The
  // error_code form keeps a failed removal from throwing out of the destructor.
  if (!tempRoot_.empty() && !options_.keepTemporaryFolder) {
    std::error_code ec;
    fs::remove_all(tempRoot_, ec);
  }
}

ActionResult HeadlessDriver::Setup() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  // mkdtemp needs the six trailing X characters and overwrites them in place, hence the modifiable
  // string; afterwards pattern holds the real folder name.
  std::string pattern = (base / "kv-driver-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return ActionResult::Fail("cannot make a temporary folder in " + base.string());
  }
  tempRoot_ = pattern;

  // Without a given folder the run gets its own drives, the local one and "d:". The plain mkdir
  // makes one level only, so EnsureLocalDrive has to come first; the || stops at its failure.
  if (options_.dosdevices.empty()) {
    dosdevices_ = tempRoot_ + "/dosdevices";
    ownDosdevices_ = true;
    DriveMap map(dosdevices_);
    if (!map.EnsureLocalDrive() || ::mkdir((dosdevices_ + "/d:").c_str(), 0755) != 0) {
      return ActionResult::Fail("cannot make the drive folders in " + dosdevices_);
    }
  } else {
    // A given folder is used in place, not copied. The fixture and the files the program writes
    // land in it, and the destructor removes only tempRoot_.
    dosdevices_ = options_.dosdevices;
    if (!fs::is_directory(dosdevices_, ec)) {
      return ActionResult::Fail("no dosdevices folder " + dosdevices_);
    }
  }

  settings_ = DefaultProgramSettings();
  settings_.home = tempRoot_ + "/home";
  ::mkdir(settings_.home.c_str(), 0700);
  settings_.dosdevices = dosdevices_;
  // Paths without a drive are resolved on the drive of the working folder; if that names none, the
  // local drive serves. SetWorkingFolder has to keep this setting and the drive map in step.
  char16_t letter = DriveLetterOf(options_.workingFolder);
  settings_.defaultDrive = letter != 0 ? letter : kLocalDrive;
  // The callback captures this, so the driver must stay at the same address for as long as files_
  // exists.
  files_ = std::make_unique<PosixFiles>(DriveMap(dosdevices_, settings_.defaultDrive),
                                        [this](std::u16string note) {
                                          fileNotes_.push_back(std::move(note));
                                        });

  // The fixture comes last because the copy asks files_ where each drive lies.
  if (!options_.fixture.empty()) return CopyIntoDrives(options_.fixture);
  return ActionResult::Ok();
}

// Copies each top-level folder of the fixture to the drive it is named after. It stops at the
// first entry that is no drive folder or cannot be copied; drives copied before that stay copied.
ActionResult HeadlessDriver::CopyIntoDrives(const std::string& hostFolder) {
  std::error_code ec;
  if (!fs::is_directory(hostFolder, ec)) {
    return ActionResult::Fail("no fixture folder " + hostFolder);
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(hostFolder, ec)) {
    std::string name = entry.path().filename().string();
    char letter = DriveFolderLetter(name);
    if (letter == 0 || !entry.is_directory(ec)) {
      return ActionResult::Fail("fixture " + hostFolder + ": " + name +
                                " is not a drive folder (\"c:\" or \"c\")");
    }
    std::string target;
    // A drive the map does not know gets a folder of its own: with "E" in the fixture and no such
    // drive, the files go to "e:" below dosdevices_.
    if (std::optional<std::string> mapped = files_->Drives().DriveFolder(letter)) {
      target = *mapped;
    } else {
      target = dosdevices_ + "/" + std::string(1, letter) + ":";
    }
    // Files with the same name are overwritten and others already on the drive remain, so a
    // fixture adds to a given folder and does not replace it. Symbolic links are copied as links,
    // not followed.
    fs::copy(entry.path(), target,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing |
                 fs::copy_options::copy_symlinks,
             ec);
    if (ec) return ActionResult::Fail("cannot copy " + entry.path().string() + ": " + ec.message());
  }
  // Catches a folder that could not be opened: the iterator is then at its end at once, the loop
  // body does not run and ec still holds the reason.
  if (ec) return ActionResult::Fail("cannot read fixture " + hostFolder + ": " + ec.message());
  return ActionResult::Ok();
}

ActionResult HeadlessDriver::SetComputerName(std::u16string name) {
  // Start copies the name into the system service, so a later change would not reach the program;
  // it is refused and not silently ignored.
  if (state_ != RunState::kNotStarted) return ActionResult::Fail("the program is started");
  options_.computerName = std::move(name);
  return ActionResult::Ok();
}

ActionResult HeadlessDriver::SetUserName(std::u16string name) {
  if (state_ != RunState::kNotStarted) return ActionResult::Fail("the program is started");
  options_.userName = std::move(name);
  return ActionResult::Ok();
}

ActionResult HeadlessDriver::SetWorkingFolder(std::u16string winPath) {
  if (state_ != RunState::kNotStarted) return ActionResult::Fail("the program is started");
  char16_t letter = DriveLetterOf(winPath);
  if (letter == 0) {
    return ActionResult::Fail("the working folder needs a drive: " + ToUtf8(winPath));
  }
  options_.workingFolder = std::move(winPath);
  settings_.defaultDrive = letter;
  // Replaces the map inside the existing file service, which keeps its note callback. Without this
  // step, paths without a drive would still go to the former default.
  files_->Drives() = DriveMap(dosdevices_, letter);
  return ActionResult::Ok();
}

// Allowed only before the start because Start looks at which hooks are set once, when it connects
// them to the form.
ActionResult HeadlessDriver::SetHooks(ProgramHooks hooks) {
  if (state_ != RunState::kNotStarted) return ActionResult::Fail("the program is started");
  options_.hooks = std::move(hooks);
  return ActionResult::Ok();
}

// ---- The run ----

ActionResult HeadlessDriver::Start(std::vector<std::u16string> args) {
  if (!setupError_.empty()) return ActionResult::Fail(setupError_);
  // A driver serves one run: no path leads back to kNotStarted, so a second run needs a new
  // driver.
  if (state_ != RunState::kNotStarted) return ActionResult::Fail("the program was started already");
  args_ = std::move(args);

  // The folder must lie on a drive that has a host path; if it does not exist yet, it is created.
  // The host form goes to the system service, while options_ keeps the Windows form.
  std::optional<std::string> folder = files_->HostPath(options_.workingFolder);
  if (!folder || (!files_->FolderExists(options_.workingFolder) &&
                  files_->MakeFolders(options_.workingFolder) != FileStatus::kOk)) {
    return ActionResult::Fail("cannot use the working folder " + ToUtf8(options_.workingFolder));
  }
  system_ = std::make_unique<FixedSystemInfo>(options_.computerName, options_.userName, *folder);

  // A client supplied by the test wins over the network option. Real clients are made only for the
  // ones still null, so a test can replace HTTP and keep real FTP, or the reverse.
  HttpClient* http = options_.http;
  FtpClient* ftp = options_.ftp;
  if (options_.network) {
    FtpLogSink sink = [this](std::u16string line) { ftpLog_.push_back(std::move(line)); };
    if (http == nullptr) {
      http_ = options_.httpOptions ? std::make_unique<CurlHttpClient>(*options_.httpOptions)
                                   : std::make_unique<CurlHttpClient>(settings_);
      http = http_.get();
    }
    if (ftp == nullptr) {
      if (options_.ftpOptions) {
        FtpClientOptions o = *options_.ftpOptions;
        // A log given in the options is kept; then ftpLog_ receives nothing from this client.
        if (!o.log) o.log = sink;
        ftp_ = std::make_unique<CurlFtpClient>(std::move(o));
      } else {
        ftp_ = std::make_unique<CurlFtpClient>(settings_, sink);
      }
      ftp = ftp_.get();
    }
  }

  Services services;
  services.messages = &boxes_;
  services.clock = &clock_;
  services.launcher = &launcher_;
  services.system = system_.get();
  services.files = files_.get();
  // Without a client of the test's or the network's, the program has none.
  if (http != nullptr) services.http = http;
  if (ftp != nullptr) services.ftp = ftp;
  services.instance = &instance_;
  services.settings = &settings_;

  // The entry's guard comes first: a second copy shows its box and ends
  // before anything is made or read.
  if (RefusedAsSecondCopy(services)) {
    state_ = RunState::kSecondInstance;
    return ActionResult::Ok();
  }

  // Must be set before RunGuarded, whose first step is to refuse any state other than kRunning.
  state_ = RunState::kRunning;
  ActionResult made = RunGuarded([&]() {
    program_ = std::make_unique<Program>(services);
    // The program's own steps go in first, so a hook assigned below takes the place of a handler
    // they may have set. onCreate runs last, when the form already has its handlers.
    InstallProgramSteps(*program_);
    const ProgramHooks& hooks = options_.hooks;
    TMainForm& form = program_->form();
    if (hooks.onActivate) {
      form.OnActivate = [this] { options_.hooks.onActivate(*program_); };
    }
    if (hooks.onCloseQuery) {
      form.OnCloseQuery = [this](bool& canClose) {
        canClose = options_.hooks.onCloseQuery(*program_);
      };
    }
    if (hooks.onCreate) hooks.onCreate(*program_, args_);
    return ActionResult::Ok();
  });
  if (!made) return made;
  if (program_ == nullptr) return ActionResult::Fail("the program could not be made");
  if (!Running()) return ActionResult::Ok();  // the start-up ended the run
  // Activation is a guarded step of its own: an end during creation is noted first, and the window
  // is then not activated.
  return RunGuarded([&]() {
    program_->application().UserActivateWindow();
    return ActionResult::Ok();
  });
}

ActionResult HeadlessDriver::CheckRunning() const {
  switch (state_) {
    case RunState::kRunning: return ActionResult::Ok();
    case RunState::kNotStarted: return ActionResult::Fail("the program is not started");
    case RunState::kClosed: return ActionResult::Fail("the run has ended: the window is closed");
    case RunState::kOverlay:
      return ActionResult::Fail("the run has ended with the overlay launch of " +
                                Quoted(overlay_ ? overlay_->program : u""));
    case RunState::kSecondInstance:
      return ActionResult::Fail("the run has ended: another copy of the program is running");
  }
  return ActionResult::Fail("the run has ended");
}

// Empty while there is no end to report. A closed window gives the program's own exit code, an
// overlay launch gives kExitOk, and a refused second copy has its fixed code without any program
// object.
std::optional<int> HeadlessDriver::ExitCode() const {
  switch (state_) {
    case RunState::kNotStarted:
    case RunState::kRunning:
      return std::nullopt;
    case RunState::kSecondInstance:
      return kExitAlreadyRunning;
    case RunState::kOverlay:
      return kExitOk;
    case RunState::kClosed:
      break;
  }
  return program_ != nullptr ? program_->app.exitCode : kExitOk;
}

void HeadlessDriver::NoteEnd() {
  // The first end stands: once the state has left kRunning, later calls change nothing.
  if (state_ != RunState::kRunning) return;
  // The overlay is tested before the window, so a run that launched an overlay and also closed its
  // form counts as an overlay end.
  if (launcher_.EndingOverlay()) {
    overlay_ = launcher_.EndingOverlay();
    state_ = RunState::kOverlay;
  } else if (program_ != nullptr && program_->form().Closed()) {
    state_ = RunState::kClosed;
  }
}

ActionResult HeadlessDriver::RunGuarded(const std::function<ActionResult()>& action) {
  // A launch the test made outside an action has ended the run as well.
  if (launcher_.EndingOverlay()) NoteEnd();
  // Checked after noting an outside launch, so the refusal names the overlay and the action is not
  // run.
  if (ActionResult r = CheckRunning(); !r) return r;
  ActionResult result;
  try {
    result = action();
    // Where the real launcher ends the process: the action is done.
    if (launcher_.EndingOverlay()) result = ActionResult::Ok();
  } catch (const std::exception& e) {
    result = ActionResult::Fail(std::string("a handler threw: ") + e.what());
  } catch (...) {
    result = ActionResult::Fail("a handler threw an exception");
  }
  // Reached on the exception paths too, so a handler that closed the window and then threw still
  // ends the run.
  NoteEnd();
  return result;
}

// Gives a test direct access to the program under the same guard as user input; fn can rely on
// program_ being set, because the guard lets it through only in a running state.
ActionResult HeadlessDriver::Do(const std::function<void(Program&)>& fn) {
  return RunGuarded([&]() {
    fn(*program_);
    return ActionResult::Ok();
  });
}

// ---- Looking things up ----

Control* HeadlessDriver::Find(std::string_view name) const {
  return program_ != nullptr ? program_->form().FindControl(name) : nullptr;
}

// Like Find, but says why nothing was found. On failure out is null, so a stale pointer does not
// survive the call.
ActionResult HeadlessDriver::Lookup(std::string_view name, Control*& out) const {
  out = nullptr;
  if (program_ == nullptr) return ActionResult::Fail("the program is not started");
  out = program_->form().FindControl(name);
  if (out == nullptr) return ActionResult::Fail("no control named " + std::string(name));
  return ActionResult::Ok();
}

std::optional<std::u16string> HeadlessDriver::Text(std::string_view name) const {
  Control* c = Find(name);
  if (c == nullptr) return std::nullopt;
  return c->Text();
}

Control* HeadlessDriver::Focused() const {
  return program_ != nullptr ? program_->application().Focused() : nullptr;
}

CursorShape HeadlessDriver::Cursor() const {
  return program_ != nullptr ? program_->application().Cursor() : CursorShape::kNormal;
}

// Returns the first obstacle to user input, or an empty string if there is none. The walks go from
// the control up to, but not including, the form, and each finishes before the next begins: a
// disabled edit on a hidden panel is reported as lying in the hidden panel.
std::string HeadlessDriver::WhyNoInput(const Control& c) const {
  const kv::Form& form = c.OwnerForm();
  if (form.Closed()) return "the window is closed";
  if (form.App().ModalOpen()) return "a message box is open";
  for (const Control* p = &c; p != nullptr && p != &form; p = p->Parent()) {
    if (!p->Visible()) {
      return p == &c ? "it is hidden" : "it lies in " + p->Name() + ", which is hidden";
    }
  }
  for (const Control* p = &c; p != nullptr && p != &form; p = p->Parent()) {
    if (p->Kind() == ControlKind::kTabSheet && !static_cast<const TabSheet*>(p)->Active()) {
      return "it lies on the tab sheet " + p->Name() + ", which is not the active page";
    }
  }
  for (const Control* p = &c; p != nullptr && p != &form; p = p->Parent()) {
    if (!p->Enabled()) {
      return p == &c ? "it is disabled" : "it lies in " + p->Name() + ", which is disabled";
    }
  }
  return {};
}

// ---- Actions ----

ActionResult HeadlessDriver::FocusControl(Control& c) {
  // A mouse click on an inactive window activates it first.
  if (!program_->application().Active()) program_->application().UserActivateWindow();
  // Activation runs handlers, which may end the run. That counts as success although the focus did
  // not move, so callers test Running() again before they go on.
  if (!Running()) return ActionResult::Ok();
  if (c.Focused()) return ActionResult::Ok();
  // Asked before TakesFocus so that the message names the real obstacle, such as a hidden parent,
  // and not just the kind of control.
  if (std::string why = WhyNoInput(c); !why.empty()) {
    return ActionResult::Fail(c.Name() + " cannot take the focus: " + why);
  }
  if (!c.TakesFocus()) {
    return ActionResult::Fail(c.Name() + " cannot take the focus: a " + KindName(c.Kind()) +
                              " takes none");
  }
  if (c.UserFocus()) return ActionResult::Ok();
  // The control that holds the focus now tells the cases apart: if there is one, the message
  // blames its Exit handler, otherwise the focus was simply refused.
  Control* now = program_->application().Focused();
  return ActionResult::Fail(c.Name() + " did not get the focus: it " +
                            (now != nullptr ? "stayed on " + now->Name() +
                                                  " (its Exit handler kept it)"
                                            : std::string("was refused")));
}

ActionResult HeadlessDriver::Focus(std::string_view name) {
  return RunGuarded([&]() {
    Control* c = nullptr;
    if (ActionResult r = Lookup(name, c); !r) return r;
    return FocusControl(*c);
  });
}

// Sends the text unit by unit without a guard of its own, so it must be called from inside
// RunGuarded, as Type and TypeHere do.
ActionResult HeadlessDriver::TypeUnits(std::u16string_view text) {
  Application& app = program_->application();
  for (size_t i = 0; i < text.size(); ++i) {
    // A key that closed the window ends the typing, as the keys after it
    // reach no window.
    if (!Running() || program_->form().Closed()) break;
    // Asked again for each unit, because a handler may move the focus: if the first unit of "12"
    // makes the form jump to the next field, "2" is typed there.
    Control* target = app.Focused();
    // The index equals the number of UTF-16 units already sent, so a failure on the fourth unit
    // reads "after 3 characters".
    std::string after = i == 0 ? "" : " (after " + std::to_string(i) + " characters)";
    if (target == nullptr) return ActionResult::Fail("no control has the focus" + after);
    if (!app.Active()) return ActionResult::Fail("the window is not active" + after);
    // A line feed stands for the Enter key and gets a KeyDown as well as a character. Other units
    // are sent as characters only, without a KeyDown.
    if (text[i] == u'\n') {
      if (ActionResult r = SendKey(DriverKey::kEnter, kNoShift); !r) return r;
      continue;
    }
    if (!target->UserKey(text[i])) {
      std::string why = WhyNoInput(*target);
      return ActionResult::Fail(target->Name() + " takes no keys" + after +
                                (why.empty() ? "" : ": " + why));
    }
  }
  return ActionResult::Ok();
}

ActionResult HeadlessDriver::Type(std::string_view name, std::u16string_view text) {
  return RunGuarded([&]() {
    Control* c = nullptr;
    if (ActionResult r = Lookup(name, c); !r) return r;
    // Both ways out return r: a failed result if the focus was refused, a success if taking the
    // focus ended the run.
    if (ActionResult r = FocusControl(*c); !r || !Running()) return r;
    return TypeUnits(text);
  });
}

ActionResult HeadlessDriver::TypeHere(std::u16string_view text) {
  return RunGuarded([&]() { return TypeUnits(text); });
}

// Plays one key in the order a window sees it: KeyDown, then the character if the key makes one,
// then the focus move for Tab. Like TypeUnits it relies on the caller's guard.
ActionResult HeadlessDriver::SendKey(DriverKey key, ShiftState shift) {
  Application& app = program_->application();
  Control* target = app.Focused();
  if (target == nullptr) return ActionResult::Fail("no control has the focus");
  if (!app.Active()) return ActionResult::Fail("the window is not active");
  if (!target->UserKeyDown(VirtualKey(key), shift)) {
    std::string why = WhyNoInput(*target);
    return ActionResult::Fail(target->Name() + " takes no keys" + (why.empty() ? "" : ": " + why));
  }
  // A KeyDown that closed the window ends the key here, so no character is sent to a closed form.
  if (!Running() || program_->form().Closed()) return ActionResult::Ok();
  if (char16_t ch = KeyCharacter(key); ch != 0) {
    // The character goes to the control the key went down on; when its
    // KeyDown moved the focus away, the model drops it.
    target->UserKey(ch);
    return ActionResult::Ok();
  }
  // Tab moves the focus only if the KeyDown handler left it where it was; otherwise one key press
  // would move it twice.
  if (key != DriverKey::kTab || app.Focused() != target) return ActionResult::Ok();
  const std::vector<Control*>& order = program_->form().Controls();
  size_t n = order.size();
  size_t at = 0;
  while (at < n && order[at] != target) ++at;
  // A target outside the form's control list has no neighbours to move to, so the focus stays and
  // the key still counts as sent.
  if (at == n) return ActionResult::Ok();
  bool back = (shift & kShiftDown) != 0;
  for (size_t step = 1; step < n; ++step) {
    // Adding n before subtracting keeps the unsigned index from wrapping: with 5 controls,
    // Shift+Tab at 0 gives (0 + 5 - 1) % 5 = 4, and Tab at 4 gives 5 % 5 = 0. Steps stop at n - 1,
    // so the target itself is not tried.
    Control* next = order[back ? (at + n - step) % n : (at + step) % n];
    if (next->TakesFocus() && next->CanFocus()) {
      // The search ends at the first control that can take the focus, even if the move is refused;
      // an Exit handler that holds the focus is not bypassed by trying the next one.
      next->UserFocus();
      break;
    }
  }
  return ActionResult::Ok();
}

ActionResult HeadlessDriver::Press(DriverKey key, ShiftState shift) {
  return RunGuarded([&]() { return SendKey(key, shift); });
}

// Acts as the mouse would on the given kind of control: tabs and menu items have their own paths,
// lists only take the focus, and the rest get a plain click after the checks for input.
ActionResult HeadlessDriver::Click(std::string_view name) {
  return RunGuarded([&]() -> ActionResult {
    Control* c = nullptr;
    if (ActionResult r = Lookup(name, c); !r) return r;
    Application& app = program_->application();
    switch (c->Kind()) {
      case ControlKind::kTabSheet: {
        auto* sheet = static_cast<TabSheet*>(c);
        PageControl* pages = sheet->Pages();
        if (pages == nullptr) return ActionResult::Fail(c->Name() + " is on no page control");
        if (!app.Active()) app.UserActivateWindow();
        if (!Running()) return ActionResult::Ok();
        // The page control is asked, not the sheet: a sheet that is not in front would be reported
        // as lying on an inactive page, which is the very reason to click its tab.
        if (std::string why = WhyNoInput(*pages); !why.empty()) {
          return ActionResult::Fail(pages->Name() + " takes no click: " + why);
        }
        if (!sheet->Visible()) return ActionResult::Fail(c->Name() + ": its tab is hidden");
        bool ok = pages->UserSelectTab(sheet->PageIndex());
        if (!Running()) return ActionResult::Ok();
        // Both are tested because the selection may be accepted and a handler may still bring
        // another page to the front.
        if (!ok || !sheet->Active()) {
          Control* now = app.Focused();
          return ActionResult::Fail(
              "the page did not change to " + c->Name() +
              (now != nullptr && now != pages
                   ? ": the focus stayed on " + now->Name() + " (its Exit handler kept it)"
                   : ": the page control's OnChanging refused"));
        }
        return ActionResult::Ok();
      }
      case ControlKind::kMenuItem: {
        auto* item = static_cast<MenuItem*>(c);
        if (!app.Active()) app.UserActivateWindow();
        if (!Running()) return ActionResult::Ok();
        if (item->IsSeparator()) return ActionResult::Fail(c->Name() + " is a separator");
        if (std::string why = WhyNoInput(*c); !why.empty()) {
          return ActionResult::Fail("the menu item " + c->Name() + " cannot be picked: " + why);
        }
        // The menu is opened before the item is picked, so handlers that run on opening can still
        // enable or disable the item. After a refusal it is closed again and does not stay open
        // for the next action.
        app.UserOpenMenu();
        if (!item->UserClick()) {
          app.UserCloseMenu();
          return ActionResult::Fail("the menu item " + c->Name() + " cannot be picked");
        }
        return ActionResult::Ok();
      }
      case ControlKind::kComboBox:
      case ControlKind::kListBox:
      case ControlKind::kPageControl:
        // A click on these only gives them the focus, because it names no item or page; Pick and
        // ChoosePage do the choosing.
        return FocusControl(*c);
      case ControlKind::kUpDown:
        return ActionResult::Fail(c->Name() + " is an up-down: click one of its arrows");
      case ControlKind::kMainMenu:
      case ControlKind::kForm:
        return ActionResult::Fail(c->Name() + " takes no click");
      default:
        break;
    }
    if (!app.Active()) app.UserActivateWindow();
    if (!Running()) return ActionResult::Ok();
    if (std::string why = WhyNoInput(*c); !why.empty()) {
      return ActionResult::Fail(c->Name() + " takes no click: " + why);
    }
    if (c->UserClick()) return ActionResult::Ok();
    // A click reported as dropped is no error if the run ended on the way.
    if (!Running()) return ActionResult::Ok();
    Control* now = app.Focused();
    return ActionResult::Fail(
        "the click on " + c->Name() + " was dropped" +
        (now != nullptr ? ": the focus stayed on " + now->Name() + " (its Exit handler kept it)"
                        : std::string()));
  });
}

ActionResult HeadlessDriver::DoubleClick(std::string_view name) {
  // The first click is a complete guarded action with its own handlers. If it fails or ends the
  // run, no double click follows; otherwise the control is looked up again, since those handlers
  // may have changed the form.
  ActionResult first = Click(name);
  if (!first || !Running()) return first;
  return RunGuarded([&]() {
    Control* c = nullptr;
    if (ActionResult r = Lookup(name, c); !r) return r;
    if (!c->UserDoubleClick()) return ActionResult::Fail(c->Name() + " takes no double click");
    return ActionResult::Ok();
  });
}

ActionResult HeadlessDriver::PickIndex(Control& c, int index) {
  if (c.Kind() == ControlKind::kListBox) {
    auto& list = static_cast<ListBox&>(c);
    // Indexes count from 0, so 3 items allow 0 to 2. The range is tested before the focus moves; a
    // wrong index therefore triggers no Enter or Exit handler.
    if (index < 0 || index >= list.Items().Count()) {
      return ActionResult::Fail(c.Name() + " has no item " + std::to_string(index) + " (" +
                                std::to_string(list.Items().Count()) + " items)");
    }
    if (ActionResult r = FocusControl(c); !r || !Running()) return r;
    if (!list.UserSelect(index)) return ActionResult::Fail(c.Name() + ": the pick was refused");
    return ActionResult::Ok();
  }
  if (c.Kind() != ControlKind::kComboBox) {
    return ActionResult::Fail(c.Name() + " is a " + KindName(c.Kind()) + ", no combo or list box");
  }
  auto& combo = static_cast<ComboBox&>(c);
  if (index < 0 || index >= combo.Items().Count()) {
    return ActionResult::Fail(c.Name() + " has no item " + std::to_string(index) + " (" +
                              std::to_string(combo.Items().Count()) + " items)");
  }
  if (ActionResult r = FocusControl(c); !r || !Running()) return r;
  // As with the mouse: the list drops down, then the item is picked.
  if (!combo.UserDropDown()) return ActionResult::Fail(c.Name() + ": its list did not drop down");
  // The drop-down handler may end the run, and the pick is then left out.
  if (!Running()) return ActionResult::Ok();
  if (!combo.UserPick(index)) {
    // The list was opened by this call, so a refused pick closes it again and leaves the combo as
    // a user would after giving up.
    combo.UserCloseUp();
    return ActionResult::Fail(c.Name() + ": the pick of item " + std::to_string(index) +
                              " was refused");
  }
  return ActionResult::Ok();
}

ActionResult HeadlessDriver::Pick(std::string_view name, int index) {
  return RunGuarded([&]() {
    Control* c = nullptr;
    if (ActionResult r = Lookup(name, c); !r) return r;
    return PickIndex(*c, index);
  });
}

ActionResult HeadlessDriver::Pick(std::string_view name, std::u16string_view itemText) {
  return RunGuarded([&]() {
    Control* c = nullptr;
    if (ActionResult r = Lookup(name, c); !r) return r;
    const ItemList* items = nullptr;
    if (c->Kind() == ControlKind::kComboBox) items = &static_cast<ComboBox*>(c)->Items();
    if (c->Kind() == ControlKind::kListBox) items = &static_cast<ListBox*>(c)->Items();
    // Still null for any kind other than the two tested above, which is what separates a wrong
    // control from one with no items.
    if (items == nullptr) {
      return ActionResult::Fail(c->Name() + " is a " + KindName(c->Kind()) +
                                ", no combo or list box");
    }
    for (int i = 0; i < items->Count(); ++i) {
      // The whole text must match, including case and spaces. With equal items the first one is
      // picked; a later one can be reached only by its index.
      if (items->Get(i) == itemText) return PickIndex(*c, i);
    }
    std::string all;
    // Only the first 20 items go into the message, so a long list does not flood the test output.
    for (int i = 0; i < items->Count() && i < 20; ++i) {
      all += (i ? ", " : "") + Quoted(items->Get(i));
    }
    return ActionResult::Fail(c->Name() + " has no item " + Quoted(std::u16string(itemText)) +
                              " (items: " + (all.empty() ? "none" : all) + ")");
  });
}

ActionResult HeadlessDriver::DropDown(std::string_view name) {
  return RunGuarded([&]() {
    Control* c = nullptr;
    if (ActionResult r = Lookup(name, c); !r) return r;
    if (c->Kind() != ControlKind::kComboBox) {
      return ActionResult::Fail(c->Name() + " is no combo box");
    }
    if (ActionResult r = FocusControl(*c); !r || !Running()) return r;
    // The list stays open after a success, so a test can look at the items a handler filled in and
    // then use CloseUp.
    if (!static_cast<ComboBox*>(c)->UserDropDown()) {
      return ActionResult::Fail(c->Name() + ": its list did not drop down");
    }
    return ActionResult::Ok();
  });
}

ActionResult HeadlessDriver::CloseUp(std::string_view name) {
  return RunGuarded([&]() {
    Control* c = nullptr;
    if (ActionResult r = Lookup(name, c); !r) return r;
    if (c->Kind() != ControlKind::kComboBox) {
      return ActionResult::Fail(c->Name() + " is no combo box");
    }
    // Neither activates the window nor moves the focus; it succeeds only while the list is open.
    if (!static_cast<ComboBox*>(c)->UserCloseUp()) {
      return ActionResult::Fail(c->Name() + ": its list is not dropped down");
    }
    return ActionResult::Ok();
  });
}

ActionResult HeadlessDriver::ChoosePage(std::string_view sheet) {
  // Only a control of the wrong kind is refused here. An unknown name or a run that has ended is
  // left to Click, which has the proper message.
  if (Control* c = Find(sheet); c != nullptr && c->Kind() != ControlKind::kTabSheet) {
    return ActionResult::Fail(c->Name() + " is no tab sheet");
  }
  return Click(sheet);
}

ActionResult HeadlessDriver::ChoosePage(std::string_view pageControl, int index) {
  // Asked first, so that a driver without a running program reports that, and not a wrong page
  // control.
  if (ActionResult r = CheckRunning(); !r) return r;
  auto* pages = FindAs<PageControl>(pageControl);
  if (pages == nullptr) return ActionResult::Fail(std::string(pageControl) + " is no page control");
  TabSheet* sheet = pages->Page(index);
  if (sheet == nullptr) {
    return ActionResult::Fail(pages->Name() + " has no page " + std::to_string(index) + " (" +
                              std::to_string(pages->PageCount()) + " pages)");
  }
  // Going by the sheet's name puts this overload on the same path as a click on the tab, with its
  // checks and handlers.
  return Click(sheet->Name());
}

ActionResult HeadlessDriver::ClickUpDown(std::string_view name, UpDownButton button) {
  return RunGuarded([&]() {
    Control* c = nullptr;
    if (ActionResult r = Lookup(name, c); !r) return r;
    if (c->Kind() != ControlKind::kUpDown) return ActionResult::Fail(c->Name() + " is no up-down");
    if (!program_->application().Active()) program_->application().UserActivateWindow();
    if (!Running()) return ActionResult::Ok();
    // The focus is left alone, unlike with lists and edits; an obstacle is reported before the
    // arrow is tried.
    if (std::string why = WhyNoInput(*c); !why.empty()) {
      return ActionResult::Fail(c->Name() + " takes no click: " + why);
    }
    if (!static_cast<UpDown*>(c)->UserClickButton(button)) {
      return ActionResult::Fail(c->Name() + ": the arrow click was refused");
    }
    return ActionResult::Ok();
  });
}

ActionResult HeadlessDriver::Paste(std::string_view name, std::u16string_view text) {
  return RunGuarded([&]() {
    Control* c = nullptr;
    if (ActionResult r = Lookup(name, c); !r) return r;
    // The cast accepts any class derived from TextControl, so no list of kinds has to be kept
    // here.
    auto* edit = dynamic_cast<TextControl*>(c);
    if (edit == nullptr) return ActionResult::Fail(c->Name() + " is no text control");
    if (ActionResult r = FocusControl(*c); !r || !Running()) return r;
    if (!edit->UserPaste(text)) return ActionResult::Fail(c->Name() + ": the paste was refused");
    return ActionResult::Ok();
  });
}

ActionResult HeadlessDriver::Select(std::string_view name, int start, int length) {
  return RunGuarded([&]() {
    Control* c = nullptr;
    if (ActionResult r = Lookup(name, c); !r) return r;
    auto* edit = dynamic_cast<TextControl*>(c);
    if (edit == nullptr) return ActionResult::Fail(c->Name() + " is no text control");
    // Sets the selection directly, without activating, focusing or asking WhyNoInput, so it also
    // works on a control that a user could not reach at that moment.
    edit->UserSetSelection(start, length);
    return ActionResult::Ok();
  });
}

ActionResult HeadlessDriver::ActivateWindow() {
  return RunGuarded([&]() {
    program_->application().UserActivateWindow();
    return ActionResult::Ok();
  });
}

ActionResult HeadlessDriver::DeactivateWindow() {
  return RunGuarded([&]() {
    program_->application().UserDeactivateWindow();
    return ActionResult::Ok();
  });
}

ActionResult HeadlessDriver::Close() {
  return RunGuarded([&]() {
    if (program_->application().ModalOpen()) return ActionResult::Fail("a message box is open");
    program_->form().UserClose();
    // Success means that the request was made, not that the window closed: an OnCloseQuery handler
    // may refuse, and the run then goes on.
    return ActionResult::Ok();
  });
}

// ---- Files ----

bool HeadlessDriver::FileExists(std::u16string_view path) { return files_->Exists(path); }

// Answers from the drive folders alone, so it can be used before Start and after the run has
// ended.
bool HeadlessDriver::FolderExists(std::u16string_view path) { return files_->FolderExists(path); }

// Puts a registered record on a data drive as test data: bibliographic slot, holdings slot, then
// status. It builds its own context from the file service and the clock, so the program need not
// be started. A failure midway leaves the parts already written.
ActionResult HeadlessDriver::WriteRegisteredRecord(std::u16string_view dataDrive, int n,
                                                   std::u16string_view syosiText,
                                                   std::u16string_view kobetuText) {
  if (!IsStoreAccession(n)) return ActionResult::Fail("no accession number: " + std::to_string(n));
  Services services;
  services.files = files_.get();
  services.clock = &clock_;
  // Filled by position, so a change in the order or number of StoreContext's members has to be
  // followed here.
  StoreContext ctx{services, std::u16string(dataDrive), u"", 0, 5, 0, {}, {}, {}};
  const std::u16string root = std::u16string(dataDrive) + u"\\KURAVELDAT\\";
  for (const char16_t* folder : {u"ZBDATA41", u"ZLDATA41", u"KZFLAG41"}) {
    if (files_->MakeFolders(root + folder) != FileStatus::kOk) {
      return ActionResult::Fail("cannot make the folder " + ToUtf8(root + folder));
    }
  }
  // A throwaway state that WriteBsyosiRecord needs; what it changes there does not reach a running
  // program.
  StoreState state;
  if (WriteBsyosiRecord(ctx, state, n, syosiText) != kRecordWritten ||
      WriteLsyosiRecord(ctx, n, kobetuText) != kRecordWritten) {
    return ActionResult::Fail("cannot write the records of " + std::to_string(n));
  }
  const int block = BlockOfAccession(n);
  const std::u16string status = StatusBlockFilePath(dataDrive, block);
  // The block file has to be there before one record is written into its middle; the lambda
  // supplies a blank block for the case that it must be made.
  if (EnsureBlockFile(*files_, status, [block] { return BuildBlankStatusBlock(block); }) !=
      kRecordWritten) {
    return ActionResult::Fail("cannot make " + ToUtf8(status));
  }
  TourokuStatusRecord record;
  record.accession = n;
  record.statusCode = kStatusRegistered;
  // Records have a fixed length, so index 3 starts after three of them. The index is widened
  // before the multiplication, which keeps the product in 64 bits.
  const int64_t offset = static_cast<int64_t>(IndexInBlock(n)) * TourokuStatusRecord::kBytes;
  if (files_->WriteAt(status, offset, record.Encode()) != FileStatus::kOk) {
    return ActionResult::Fail("cannot write the status record of " + std::to_string(n));
  }
  return ActionResult::Ok();
}

std::optional<std::string> HeadlessDriver::FileBytes(std::u16string_view path) {
  std::string bytes;
  // An empty file gives an empty string, while a file that cannot be read gives no value; tests
  // can tell the two apart.
  if (files_->ReadWhole(path, bytes) != FileStatus::kOk) return std::nullopt;
  return bytes;
}

std::optional<std::vector<std::u16string>> HeadlessDriver::FileLines(std::u16string_view path) {
  std::vector<std::u16string> lines;
  if (ReadTextLines(*files_, path, lines) != FileStatus::kOk) return std::nullopt;
  return lines;
}

ActionResult HeadlessDriver::WriteFileBytes(std::u16string_view path, std::string_view bytes) {
  // Either slash ends the folder part. A bare file name or a path whose only slash comes first has
  // no folder to make.
  size_t cut = path.find_last_of(u"\\/");
  if (cut != std::u16string_view::npos && cut > 0) {
    std::u16string_view folder = path.substr(0, cut);
    // A bare drive is not a folder to create: for "C:\\a.txt" the part before the slash is "C:",
    // and the write goes straight on.
    if (!(folder.size() == 2 && folder[1] == u':') && !files_->FolderExists(folder) &&
        files_->MakeFolders(folder) != FileStatus::kOk) {
      return ActionResult::Fail("cannot make the folder " + ToUtf8(folder));
    }
  }
  if (files_->ReplaceWhole(path, bytes) != FileStatus::kOk) {
    return ActionResult::Fail("cannot write " + ToUtf8(path));
  }
  return ActionResult::Ok();
}

ActionResult HeadlessDriver::WriteFileLines(std::u16string_view path,
                                            const std::vector<std::u16string>& lines) {
  std::u16string text;
  // The last line gets its line end too: "a" and "b" give the 6 bytes of "a\r\nb\r\n", and an
  // empty list gives an empty file.
  for (const std::u16string& line : lines) text += line + u"\r\n";
  return WriteFileBytes(path, EncodeCp932(text));
}

}  // namespace kv
