// Start-up, activation and close of the program.
#include "startup/startup.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "controls/controls.h"
#include "environment/code_lists.h"
#include "environment/drive_list_loader.h"
#include "environment/school_settings.h"
#include "environment/tanmatu_panel.h"
#include "environment/tanmatu_settings.h"
#include "formats/block_file.h"
#include "formats/haita_lock.h"
#include "formats/kidou_menu_list.h"
#include "formats/saved_tax_rate.h"
#include "formats/touroku_status.h"
#include "lookup/lookup_steps.h"
#include "index/index_steps.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "program/overlay_launch.h"
#include "program/program.h"
#include "registers/registers_steps.h"
#include "registers/saitouroku.h"
#include "registration/commit_commands.h"
#include "registration/entry_fields.h"
#include "registration/hand_over.h"
#include "registration/kobetu_defaults.h"
#include "registration/periphery_steps.h"
#include "registration/price_handlers.h"
#include "registration/touroku_opening.h"
#include "registration/work_modes.h"
#include "store/entry_form_reset.h"
#include "store/fetched_syosi_form.h"
#include "store/kobetu_parser.h"
#include "store/save_transaction.h"
#include "store/store_form.h"
#include "store/record_memos.h"

namespace kv {
namespace {

// Accession numbers the record store takes.
constexpr int64_t kMaxAccession = 999999;

// The dash the suite's log uses for "no detail".
constexpr std::u16string_view kNoDetail = u"－";

// ---- Small helpers over the form ----

void Shown(Control* c, bool visible) {
  c->SetVisible(visible);
}
void Caption(Control* c, std::u16string text) {
  c->SetText(std::move(text));
}
void TagOf(Control* c, int tag) {
  c->SetTag(tag);
}


// Runs an optional step, keeping its result in lastResult; FALLBACK when
// the step is not there.
int RunStep(Program& p, const StartupSteps::Step& step, int fallback = 0) {
  if (!step) return fallback;
  int result = step(p);
  p.log.lastResult = result;
  return result;
}

// ---- Launches ----

// A bare-name launch from the working folder, falling back to the menu
// updater when it fails; when neither starts, the librarian is told. True
// when one started: the program has ended.
bool LaunchWithUpdaterFallback(Program& p, std::u16string_view file,
                               std::u16string_view argText) {
  return OverlayLaunchOrReport(p, {{std::u16string(file), argText},
                                   {SuiteProgramPath(p, kMenuUpdaterFile), u"6 1/19"}});
}

// ---- Start-up pieces ----

// The commands a work mode and the correction mode take away: the menu
// items that would register, cancel, end or hand over in the ordinary way.
void DisableOrdinaryMenuItems(TMainForm& f) {
  for (Control* c : std::initializer_list<Control*>{f.N2, f.N3, f.N4, f.N5, f.N9, f.N10,
                                                    f.N30, f.WEB2}) {
    c->SetEnabled(false);
  }
}

// Loads a hand-over file whole into LIST. False when it is missing or
// cannot be read: the mode then has nothing to work on.
bool LoadHandover(Program& p, std::u16string_view path, ListBox* list) {
  Files& files = *p.services().files;
  if (!files.Exists(path)) return false;
  std::vector<std::u16string> lines;
  if (ReadTextLines(files, path, lines) != FileStatus::kOk) return false;
  list->Items().Assign(lines);
  return true;
}

// The drive letter of the working folder, as the drive map gives it.
char16_t WorkingDrive(Program& p, const std::string& folder) {
  const ProgramSettings& settings = *p.services().settings;
  if (settings.dosdevices.empty()) return kLocalDrive;
  return DriveMap(settings.dosdevices, settings.defaultDrive).DriveOf(folder);
}

// The work mode of argument 2 and what it hands over, read at start-up
// after the log settings.
void TakeWorkMode(Program& p, const std::vector<std::u16string>& args) {
  TMainForm& f = p.form();
  AppState& a = p.app;
  const std::u16string mode = args.size() >= 2 ? args[1] : std::u16string();
  if (args.size() >= 2 && mode == kHatModeArg) {
    a.hatMode = 1;
    if (!LoadHandover(p, kHatHandoverFile, f.LBhatkari)) {
      Log(p, 6, u"101", u"655", u"発注データ不在の為終了！", kNoDetail);
      a.startupError = kStartupNoHatData;
    }
    Caption(f.Lhatdatacount, IntText(f.LBhatkari->Items().Count()));
    DisableOrdinaryMenuItems(f);
    f.Btouroku->SetEnabled(false);
    f.Bcancel->SetEnabled(false);
  } else if (args.size() >= 2 && mode == kWebKensakuModeArg) {
    a.webKensakuMode = 1;
    if (!LoadHandover(p, kWebKensakuHandoverFile, f.LBwebdata)) {
      Log(p, 6, u"102", u"656", u"Web検索データ不在の為終了！", kNoDetail);
      a.startupError = kStartupNoWebData;
    }
    DisableOrdinaryMenuItems(f);
    Shown(f.Bwebtouroku, false);
    f.Btouroku->SetEnabled(false);
    f.Bcancel->SetEnabled(false);
    Shown(f.Pwebkensaku, true);
  } else if (args.size() >= 2 && mode == kKasiModeArg) {
    a.kasiMode = 1;
    if (!LoadHandover(p, kKasiHandoverFile, f.LBkasidata)) {
      Log(p, 6, u"103", u"657", u"貸出中番号データ不在の為終了！", kNoDetail);
      a.startupError = kStartupNoKasiData;
    }
  } else if (args.size() == 3) {
    // Correction of one item. Only a number the record store can hold
    // opens anything; 0, text, and numbers past 999,999 leave the program
    // without a record and without the caller's mode.
    int64_t n = LeadingInt(args[2]);
    if (n >= 1 && n <= kMaxAccession) {
      p.record.tourokuNumber = static_cast<int>(n);
      LogDetail(p, 2, u"104", u"236", u"他メニューからの起動", IntText(n) + u"/" + mode);
      a.openRecordPending = 1;
      a.argTourokuText = IntText(n);
      CallerCode caller = CallerCodeOf(mode);
      a.callerSubMode = caller.callerSubMode;
      if (caller.callerSubMode == 3) Caption(f.Lkensaku, std::u16string(caller.originText));
    } else {
      p.record.tourokuNumber = 0;
    }
    DisableOrdinaryMenuItems(f);
    f.Btouroku->SetEnabled(false);
    f.Bcancel->SetEnabled(false);
    f.Bwebtouroku->SetEnabled(false);
  }
}

// At start-up, after the update check: the tax rate saved with Bszeisave.
void LoadSavedTaxRate(Program& p) {
  TMainForm& f = p.form();
  TagOf(f.Bszeisave, kNoSavedTaxRate);
  Files& files = *p.services().files;
  const std::u16string path = SavedTaxRatePath(p.drives.gyoumuDrive);
  if (!files.Exists(path)) return;
  std::vector<std::u16string> lines;
  if (ReadTextLines(files, path, lines) != FileStatus::kOk || lines.empty()) return;
  int rate = SavedTaxRateFromText(lines.front());
  TagOf(f.Bszeisave, rate);
  f.UDzei->SetPosition(rate);
}

// ---- Activation pieces ----

// At activation: the lock, the status and both records of the number of
// the command line, as the opening of a number does them.
bool OpenCommandLineRecord(Program& p) {
  TMainForm& f = p.form();
  AppState& a = p.app;
  const int n = p.record.tourokuNumber;

  if (TakeRecordLock(p, n) == kHaitaDeclined) {
    p.record.tourokuNumber = 0;
    return false;
  }

  // What the previous contents of the form left in the working values must
  // not leak into this record.
  ResetFetchedSyosi(f, p.record, p.lookup, p.syosi, p.storeState, p.bunrui);
  TourokuStatusTargets targets{a.zyosekiMode, a.webDisplayLevel};
  int r = ReadTourokuStatusToForm(p.store, p.storeState, f, n, targets);
  p.log.lastResult = r;
  if (r != kTourokuInUse) return false;

  r = ReadBsyosiRecordToMemo(p.store, n, *f.Mbsyosi);
  p.log.lastResult = r;
  if (r != kRecordRead) return false;
  LoadSyosiMemoToForm(p);

  r = ReadLsyosiRecordToMemo(p.store, n, *f.Mlsyosi);
  p.log.lastResult = r;
  if (r != kRecordRead) return false;
  LoadKobetuMemoToForm(p);

  Caption(f.Lznum, IntText(n));
  p.record.indexAccessionText = IntText(n);
  p.record.tourokuNumberText = AccessionText(n);
  p.record.existingRecordFlag = 1;
  return true;
}

// In a work mode only the work mode's own panel is shown: the web panel
// and the ordinary register panel would offer a second set of commands.
void HideOrdinaryPanelsInWorkMode(Program& p) {
  if (!InWorkMode(p.app)) return;
  Shown(p.form().Ptouroku, false);
  Shown(p.form().Pweb, false);
}

// At activation, after the command line's number: the work mode's panel and
// hand-over list. False when the program has ended.
bool SetUpWorkModePanel(Program& p) {
  TMainForm& f = p.form();
  AppState& a = p.app;
  if (a.hatMode != 0) {
    Shown(f.Ptouroku, false);
    Shown(f.Phat, true);
    int r = RunStep(p, p.steps.fillFormFromHatLine, kHatListEmpty);
    if (r < 0) {
      Info(p, kNoHatLineMessage);
      p.record.recordModified = 0;
      Log(p, 0, u"114", u"003", u"メニュー終了", u"コール");
      UpdateRunningProgramsLine(p, kKidouMenuRemove);
      Log(p, 0, u"115", u"004", u"発注帳簿管理", u"コール");
      if (LaunchWithUpdaterFallback(p, kOrderBookFile, u"37 zt")) return false;
      // The running-programs line is gone already; the close steps would
      // only try the order book a second time.
      EndProgramWithoutClose(p);
      return false;
    }
    Info(p, kHatIncompleteMessage);
    f.BBclose->SetEnabled(false);
    f.Bhatsave->SetEnabled(true);
  } else if (a.webKensakuMode != 0) {
    Caption(f.Lkensaku, std::u16string(kWebKensakuOriginText));
    Shown(f.Ptouroku, false);
    Shown(f.Pwebkensaku, true);
    RunStep(p, p.steps.resetFormAndApplyHandover);
    f.BBclose->SetEnabled(false);
  } else if (a.kasiMode != 0) {
    Shown(f.Ptouroku, false);
    Shown(f.Pkasiitiran, true);
    RunStep(p, p.steps.loadNextKasiItem);
    f.BBclose->SetEnabled(false);
    f.Ejan->SetEnabled(true);
    f.Bjanenter->SetEnabled(true);
    SetAccessionControlsEnabled(f, false);
  } else if (a.callerSubMode >= 1 && a.callerSubMode <= 5) {
    f.Bwktouroku->SetEnabled(true);
    if (a.callerSubMode != 3) {
      static constexpr std::u16string_view kCodes[] = {u"sk", u"si", u"", u"da", u"hu"};
      Caption(f.Lkensaku,
              std::u16string(CallerCodeOf(kCodes[a.callerSubMode - 1]).originText));
    }
    Shown(f.Ptouroku, false);
    Shown(f.Pwebkensaku, true);
    f.Ejan->SetEnabled(true);
    f.Bjanenter->SetEnabled(true);
    f.BBclose->SetEnabled(false);
  } else {
    Shown(f.Ptouroku, true);
  }
  return true;
}

std::u16string_view LockLevelText(int lockLevel) {
  switch (lockLevel) {
    case 1: return u"排他無効";
    case 2: return u"自動排他";
    case 3: return u"排他有効";
    default: return {};
  }
}

// ---- Close pieces ----

struct ReturnProgram {
  int startupError;
  std::u16string_view file;
  std::u16string_view args;
};
// The programs started at close after a failed start-up (from the suite's
// program folder; 7 is the loan-list mode's own return, started before).
constexpr ReturnProgram kReturnPrograms[] = {
    {kStartupNoWebData, u"kv41websearch.exe", u"44 w"},
    {kStartupNoSchoolSettings, u"kv41school.exe", u"14 4"},
    {kStartupBarcodeFormat, u"kv41system.exe", u"15 zt"},
    {kStartupNoSystemSettings, u"kv41system.exe", u"15 zt"},
    {kStartupNoKasiData, kLoanStatusFile, u"31 zt"},
};

}  // namespace

CallerCode CallerCodeOf(std::u16string_view code) {
  static constexpr struct {
    std::u16string_view code;
    CallerCode caller;
  } kCallers[] = {
      {u"sk", {1, u"このデータは書誌検索からの修正です。"}},
      {u"si", {2, u"このデータは蔵書資料からの修正です。"}},
      {u"zto", {3, u"このデータは蔵書統計からの修正です。"}},
      {u"ztk", {3, u"このデータは統計再集計からの修正です。"}},
      {u"da", {4, u"このﾃﾞｰﾀはﾃﾞｰﾀﾒﾝﾃﾅﾝｽからの修正です。"}},
      {u"hu", {5, u"このﾃﾞｰﾀは複本管理からの修正です。"}},
  };
  for (const auto& c : kCallers) {
    if (c.code == code) return c.caller;
  }
  return {};
}

StartupOutcome FormCreate(Program& p, const std::vector<std::u16string>& args) {
  TMainForm& f = p.form();
  AppState& a = p.app;
  Services& s = p.services();

  // 1. The desktop's size bounds the window layout.
  a.screenWidth = a.desktopWidth;
  a.screenHeight = a.desktopHeight;
  a.screenWidth50 = a.screenWidth - 50;
  a.screenHeight50 = a.screenHeight - 50;

  // 2, 3. Only the suite starts this program, with its number first.
  const int64_t programArg = args.empty() ? 0 : LeadingInt(args[0]);
  if (programArg != kProgramNumber) {
    Info(p, kWrongProgramNumberMessage);
    EndProgramWithoutClose(p);
    return StartupOutcome::kEnded;
  }

  // The lock routines' waiting sign and file errors, and the handlers of
  // the options panel, which the option file's loader relies on.
  WireHaitaWaitSign(p.store, f);
  WireTanmatuPanel(f, TanmatuPanel{p.store, p.tanmatu, p.log, &p.system.webDataRange});
  // The registration road: the accession field and its buttons, the
  // register and cancel commands and the lookup field.
  WireTourokuOpening(p);
  WireEntryFields(p);
  WireCommitCommands(p);
  WireWorkModes(p);
  // The price and tax fields, the saved tax rate and the author mark.
  WirePriceHandlers(p);

  // 4. The drive list.
  int r = LoadDriveList(s, p.drives);
  p.log.lastResult = r;
  if (r == kDriveListNetEnvShort || r == kDriveListNetEnvBadTop) {
    p.drives.driveError = kDriveListUnusable;
    return StartupOutcome::kStopped;
  }
  if (r < 0) {
    // Every shared path then resolves on the current drive.
    p.drives.systemDrive.clear();
    p.drives.dataDrive.clear();
    p.drives.gyoumuDrive.clear();
  }
  p.store.dataDrive = p.drives.dataDrive;
  p.store.gyoumuDrive = p.drives.gyoumuDrive;

  // 5. The working folder.
  const std::string folder = s.system->WorkingFolder();
  Caption(f.Lsyspath, FromUtf8(folder));
  Caption(f.Dlist, DlistCaption(WorkingDrive(p, folder), p.drives));

  // 6. Working folders and the log; nothing is logged before this.
  EnsureDataFolders(s, p.drives);
  LoadLogSettings(s, p.log, p.drives.gyoumuDrive, kProgramNumber);

  // 7. The work mode and its hand-over file.
  TakeWorkMode(p, args);

  // 8. Terminal settings: without them the terminal number stays 0.
  r = LoadTanmatuSettings(p.store, f, p.tanmatu);
  p.log.lastResult = r;
  if (r < 0) LogDetail(p, 6, u"105", u"605", u"端末設定ファイル不在エラー", IntText(r));

  // 9. School settings.
  r = LoadSchoolSettings(s, f, p.drives.gyoumuDrive, p.school);
  p.log.lastResult = r;
  if (r < 0) {
    LogDetail(p, 6, u"107", u"605", u"学校設定データ不在エラー", IntText(r));
    a.startupError = kStartupNoSchoolSettings;
    return StartupOutcome::kStopped;
  }

  // 10. Transfer settings of the web holdings.
  RunStep(p, p.steps.loadWebShareSettings);

  // 11. System settings: the lock level and retries take effect whatever
  // the file gave.
  r = LoadSystemSettings(s, f, p.drives.gyoumuDrive, p.system);
  p.log.lastResult = r;
  p.store.lockLevel = p.system.lockLevel;
  p.store.lockRetryCount = p.system.lockRetryCount;
  if (r == kBarcodeFormatIncomplete) {
    LogDetail(p, 6, u"108", u"628", u"蔵書登録番号の形式が不正です！", IntText(r));
    a.startupError = kStartupBarcodeFormat;
    return StartupOutcome::kStopped;
  }
  if (r < 0) {
    LogDetail(p, 6, u"110", u"605", u"システム設定データ不在エラー", IntText(r));
    a.startupError = kStartupNoSystemSettings;
    return StartupOutcome::kStopped;
  }
  ApplyBarcodeSettings(f, p.school, p.system, p.barcode);

  // 12. The update check and its offer.
  if (p.system.noUpdateCheckA == 0 && p.system.noUpdateCheckB == 0) {
    a.newerBuildResult = RunStep(p, p.steps.checkMenuUpdate, kNoNewerBuild);
    if (a.newerBuildResult == kNewerBuildListed &&
        Confirm(p, kUpdateOfferMessage, kUpdateCaption)) {
      Log(p, 2, u"111", u"215", u"メニューアップデート実行", u"kv41bibentry.exe");
      Info(p, kUpdateRunningMessage);
      const OverlayTarget updater{SuiteProgramPath(p, kMenuUpdaterFile), u"6 1/19/0/0/0"};
      if (!OverlayLaunchOrReport(p, {updater})) EndProgramWithoutClose(p);
      return StartupOutcome::kEnded;
    }
  }

  // 13. The saved tax rate.
  LoadSavedTaxRate(p);

  // 14. The web-holdings mode (and its pending list); today's date.
  RunStep(p, p.steps.applyWebsyozouMode);
  SetTodayText(s, p.log);

  // 15. Vendors, code lists, this program's terminal options.
  r = LoadMiseList(s, f, p.drives.gyoumuDrive, p.mise);
  p.log.lastResult = r;
  if (r < 0) {
    LogDetail(p, 6, u"112", u"635", u"個別館データファイル不在エラー", u"書店設定/" + IntText(r));
  }
  for (int type = kSyubetuList; type <= kSiryouList; ++type) {
    p.log.lastResult = LoadCodeList(s, f, p.drives.gyoumuDrive, type);
  }
  p.log.lastResult = LoadZousyoTanmatuSettings(p.store, f, p.tanmatu);
  if (f.CBautokobetuload->Tag() == 1) {
    RunStep(p, p.steps.applyKobetuDefaults);
  }

  // 16. The counters.
  r = LoadEbaseCountersToForm(p.store, p.storeState, f);
  p.log.lastResult = r;
  if (r < 0) LogDetail(p, 6, u"113", u"634", u"蔵書基礎ファイル不在エラー", IntText(r));

  // 17. Registers and dictionaries.
  RunStep(p, p.steps.listHukuhonGroups);
  int queued = RunStep(p, p.steps.loadSaitourokuList, kSaitourokuFileMissing);
  Caption(f.LsaiNum, IntText(std::max(queued, 0)) + u" 件");
  RunStep(p, p.steps.findLastZenbunBaseFile);
  RunStep(p, p.steps.loadKanaWordDictionary);
  RunStep(p, p.steps.loadCompoundWordDictionary);
  RunStep(p, p.steps.loadDeleteWordDictionary);

  // 18. This program's running-programs line.
  UpdateRunningProgramsLine(p, kKidouMenuEnter);
  Log(p, 0, u"106", u"002", u"メニュー起動", IntText(programArg));

  // 19. The stored window layout; hints stay ten seconds.
  RunStep(p, p.steps.loadWindowLayout);
  TagOf(f.BsaiOK, -1);
  p.application().SetHintHidePauseMs(10000);
  return a.startupError > 0 ? StartupOutcome::kStopped : StartupOutcome::kReady;
}

bool FormActivate(Program& p) {
  AppState& a = p.app;
  if (a.activationDone != 0 || a.endRequested != 0) return !p.form().Closed();
  a.activationDone = 1;
  TMainForm& f = p.form();

  // What was wrong in the program's own settings file, once, now that the
  // window is up (the standard error has had it since the start); the
  // program goes on with the values the box names.
  if (const ProgramSettings& settings = *p.services().settings; !settings.problems.empty()) {
    p.services().messages->Show(MsgKind::kWarning, SettingsProblemsText(settings.problems),
                                kSettingsProblemsCaption);
  }

  // 1. No main-class digit yet for either classification.
  TagOf(f.Ebunrui, 10);
  TagOf(f.Ebunrui2, 10);

  // 2. An unusable drive list ends the program here.
  if (p.drives.driveError == kDriveListUnusable) {
    f.Close();
    return false;
  }

  // 3. The transfer folder on a shared drive.
  if (p.websyozou.ftpModeFlag == 0 && !f.LdataDRV->Caption().empty()) {
    Files& files = *p.services().files;
    const std::u16string transfer = f.LdataDRV->Caption() + u":\\KV41DATA";
    if (!files.FolderExists(transfer)) files.MakeFolders(transfer);
  }

  // 4. A failed start-up closes the window; the close returns to the
  // program that can mend it.
  if (a.startupError > 0) {
    f.Close();
    return false;
  }

  // 5. The design geometry, and the stored layout.
  a.designGeometryTaken = 1;
  RunStep(p, p.steps.activateWindowLayout);

  // 6. The data range's name without its leading number and comma.
  const std::u16string& range = f.CBwebdatahani->Text();
  f.Lndltype->SetCaption(range.size() > 2 ? range.substr(2, 20) : std::u16string());

  // 7. First pages.
  f.PCbase->SetActivePage(f.TSbasekihon);
  f.PCkobetu->SetActivePage(a.callerSubMode == 5 ? f.TSkobetusyousai : f.TSkobetukihon);

  // 8. Withdrawal state.
  a.zyosekiMode = 0;
  PutZyosekiState(*f.CBzyoseki, a.zyosekiMode);

  // 9. The accession number of the command line.
  bool opened = false;
  if (a.openRecordPending != 0) {
    if (!OpenCommandLineRecord(p)) {
      p.record.recordModified = 0;
      Info(p, kCannotCorrectMessage);
      f.Close();
      return false;
    }
    f.Psyosi->SetEnabled(true);
    f.PbaseData->SetEnabled(true);
    // As after any opening: no second number (and lock) while this one is
    // open.
    SetAccessionControlsEnabled(f, false);
    a.openRecordPending = 0;
    Caption(f.Eznum, a.argTourokuText);
    f.EbookN->SetFocus();
    p.record.recordModified = 1;
    opened = true;
  }

  // 10, 11. The panel of the work mode; in the real-time web mode the web
  // panel takes the register panel's place.
  if (!SetUpWorkModePanel(p)) return false;
  if (p.websyozou.websyozouMode == 1) Shown(f.Ptouroku, false);
  HideOrdinaryPanelsInWorkMode(p);

  // 12, 13.
  if (!f.Eisbn->Text().empty()) {
    f.Ejan->SetText(f.Eisbn->Text());
  }
  f.Bwebtouroku->SetEnabled(false);

  // 14. The exclusive-use level.
  std::u16string_view level = LockLevelText(p.store.lockLevel);
  if (level.empty()) {
    Shown(f.Lhaita, false);
  } else {
    Caption(f.Lhaita, std::u16string(level));
    Shown(f.Lhaita, true);
  }

  // 15. The FTP server of the real-time mode, tested once.
  if (p.websyozou.ftpModeFlag == 1 && p.websyozou.websyozouMode == 1 &&
      p.steps.testWebsyozouFtp) {
    if (RunStep(p, p.steps.testWebsyozouFtp) < 0) {
      Caption(f.Lwebmode, std::u16string(kFtpUnreachableText));
      HideOrdinaryPanelsInWorkMode(p);
    }
  }

  // 16. Ready for a number, unless the loan list or the opened record has
  // put the focus where the work goes on (a second number opened from
  // Eznum would replace the lock of the first).
  if (a.kasiMode == 0 && !opened) {
    f.Eznum->SetEnabled(true);
    f.Eznum->SetFocus();
  }
  return true;
}

bool FormCloseQuery(Program& p) {
  AppState& a = p.app;
  if (a.endRequested != 0) return true;
  TMainForm& f = p.form();

  // 1. Every file is closed by the routine that opened it.

  // 2. A modified record.
  if (p.record.recordModified != 0) {
    if (Confirm(p, kSaveAtCloseQuestion, kSaveAtCloseCaption)) {
      int r = p.steps.saveTourokuRecord
                  ? p.steps.saveTourokuRecord(p, p.record.tourokuNumber, kSaveResetForm)
                  : kSaveNothing;
      p.log.lastResult = r;
      // The user declined inside the save, or the save asked for another
      // duplicate-copy group: the window stays, with the record, its lock
      // and the queues as they were, and nothing of the item stored.
      if (r == kSaveDeclined || r == kSaveGroupTaken) return false;
      if (r < 0) {
        LogDetail(p, 9, u"116", u"821", u"基本書誌不在",
                  IntText(p.record.tourokuNumber) + u"/" + IntText(r));
      }
    }
    p.record.recordModified = 0;
  }

  // 3. The per-record lock.
  ReleaseRecordLock(p);

  // 4. Queued index keys, also those queued before delayed writing was
  // switched off.
  if (f.LBtienIndex->Items().Count() > 0) {
    Shown(f.Ptien, true);
    Caption(f.LtienIndexNum,
            IntText(f.LBtienIndex->Items().Count()) + u" 件のインデックスを書き込み中・・");
    Shown(f.LtienIndexNum, true);
    RunStep(p, p.steps.writeTienIndexKeys);
  }

  // 5 to 7. The pending web-holdings lines: flushed in the real-time and
  // automatic-batch modes, then what is left saved whole.
  if (p.websyozou.pendingListLoaded != 0) {
    const int mode = p.websyozou.websyozouMode;
    if (mode == 1 || mode == 2) {
      p.application().SetCursor(CursorShape::kHourglass);
      if (f.LBwebikkatu->Items().Count() > 0) {
        RunStep(p, p.steps.flushWebsyozouQueue);
      }
      p.application().SetCursor(CursorShape::kNormal);
    }
    RunStep(p, p.steps.saveWebsyozouPendingList);
  }
  RunStep(p, p.steps.closeWebsyozouHandles);
  // The save leaves the hourglass to its callers.
  p.application().SetCursor(CursorShape::kNormal);

  // 8. The layout, only once the window's own geometry has been taken.
  if (a.designGeometryTaken != 0) RunStep(p, p.steps.saveWindowLayout);

  // 9. This program's running-programs line. With an unusable drive list
  // no shared file is touched.
  if (p.drives.driveError != kDriveListUnusable) UpdateRunningProgramsLine(p, kKidouMenuRemove);
  Log(p, 0, u"117", u"003", u"メニュー終了", kNoDetail);

  // 10, 11. The work modes' own returns.
  if (a.hatMode != 0) {
    LogDetail(p, 0, u"118", u"004", u"Kuravelメニューコール", std::u16string(kOrderBookFile));
    if (LaunchWithUpdaterFallback(p, kOrderBookFile, u"37 zt")) return false;
    a.startupError = kStartupNoError;
  }
  if (a.kasiMode != 0) {
    Log(p, 0, u"119", u"003", u"貸出状況", u"コール");
    if (LaunchWithUpdaterFallback(p, kLoanStatusFile, u"31 zt")) return false;
    a.startupError = kStartupNoKasiData;
  }

  // 12. The program that mends a failed start-up.
  for (const ReturnProgram& ret : kReturnPrograms) {
    if (ret.startupError != a.startupError) continue;
    LogDetail(p, 0, u"120", u"004", u"Kuravelメニューコール",
              std::u16string(ret.file) + u" " + std::u16string(ret.args));
    if (ret.startupError != kStartupNoKasiData &&
        OverlayLaunchOrReport(p, {{SuiteProgramPath(p, ret.file), ret.args}})) {
      return false;
    }
    break;
  }

  // 13.
  a.exitCode = 0;
  return true;
}

void InstallFormHandlers(Program& program) {
  Program* p = &program;
  program.form().OnActivate = [p] { FormActivate(*p); };
  program.form().OnCloseQuery = [p](bool& canClose) { canClose = FormCloseQuery(*p); };
}

ProgramHooks SpineHooks() {
  ProgramHooks hooks;
  hooks.onCreate = [](Program& program, const std::vector<std::u16string>& args) {
    FormCreate(program, args);
  };
  hooks.onActivate = [](Program& program) { FormActivate(program); };
  hooks.onCloseQuery = [](Program& program) { return FormCloseQuery(program); };
  return hooks;
}

StartupSteps DefaultStartupSteps() {
  StartupSteps steps;
  // The start-up only reads the individual-library defaults; the opening
  // of a number and the lookup apply them.
  steps.applyKobetuDefaults = [](Program& p) {
    ApplyKobetuDefaults(p, kKobetuLoadOnly);
    return 0;
  };
  steps.saveTourokuRecord = [](Program& p, int accession, int mode) {
    return SaveTourokuRecord(p, accession, mode);
  };
  return steps;
}

void InstallProgramSteps(Program& program) {
  program.steps = DefaultStartupSteps();
  program.saveSteps = SaveSteps{};
  InstallWorkModeSteps(program);
  InstallLookupSteps(program);
  InstallPeripherySteps(program);
  InstallRegistersSteps(program);
  InstallIndexSteps(program);
}

}  // namespace kv
