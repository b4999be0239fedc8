#include "registers/websyozou.h"

#include <memory>
#include <optional>
#include <vector>

#include "formats/haita_lock.h"
#include "formats/touroku_status.h"
#include "formats/web_share_settings.h"
#include "formats/websyozou_line.h"
#include "platform/byte_lines.h"
#include "platform/private_file.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "program/busy_work.h"
#include "program/program.h"
#include "registers/kept_bytes.h"
#include "registration/commit_commands.h"
#include "registration/hand_over.h"
#include "store/entry_form_reset.h"
#include "store/save_transaction.h"

namespace kv {
namespace {

WebsyozouRoot RootOf(Program& program) {
  const WebShareSettings& w = program.registers.web;
  return WebsyozouRoot{program.websyozou.ftpModeFlag == 1,
                       program.form().LdataDRV->Caption(), w.webBasePath};
}

// The descrambling tables of the stored FTP password, from the local file
// the program's settings name. Without one the password stays as stored
// (the login then fails and the lines stay pending); neither the tables nor
// anything made with them is ever logged or shown.
DescrambleTables LoadDescrambleTables(Program& program) {
  const std::string& file = program.services().settings->ftpDescrambleFile;
  std::string bytes;
  switch (ReadPrivateFile(file, bytes)) {
    case PrivateFileStatus::kOk:
      if (std::optional<DescrambleTables> t = ParseDescrambleTables(bytes)) return *t;
      Info(program, u"FTPパスワードの変換表が不正です：" + FromUtf8(file));
      break;
    case PrivateFileStatus::kMissing:
      LogDetail(program, 6, u"159", u"830", u"FTPパスワード変換表なし", u"－");
      break;
    case PrivateFileStatus::kOpenToOthers:
      Info(program, u"FTPパスワードの変換表は他の利用者が読めるため使いません：" +
                                 FromUtf8(file));
      break;
    case PrivateFileStatus::kError:
      Info(program, u"FTPパスワードの変換表を読めません：" + FromUtf8(file));
      break;
  }
  return {};
}

void SetDisplayLevelButtons(Program& program, int level) {
  TMainForm& f = program.form();
  RadioButton* button = level == 10 ? f.RBhyouzi : level == 20 ? f.RBeturan
                        : level == 30 ? f.RBkasi : f.RBdel;
  button->SetChecked(true);
  // The combo box lists the levels in steps of ten, so level 20 selects item 2.
  f.CBsyozou->SetItemIndex(level / 10);
  program.app.webDisplayLevel = level;
}

// The radio buttons are left alone here; just the level and the combo box follow the click.
// SetDisplayLevelButtons is the one that also checks a button.
void RadioLevelClick(Program& program, int level) {
  program.app.webDisplayLevel = level;
  program.form().CBsyozou->SetItemIndex(level / 10);
}

// The port comes from program.registers and not from the web settings. Each call builds a new copy
// with the password in it, so callers put the result straight into a LoginScope.
FtpLogin LoginOf(Program& program) {
  const WebShareSettings& w = program.registers.web;
  return FtpLogin{ToUtf8(w.ftpServer), program.registers.ftpPort, ToUtf8(w.ftpUser),
                  ToUtf8(w.ftpPassword)};
}

// Clears the password's copy in a login once it is used.
struct LoginScope {
  FtpLogin login;
  // Being a destructor, this covers the early returns of the merge and test functions too. It
  // overwrites this copy alone; the password in program.registers.web stays for the next login.
  ~LoginScope() {
    for (char& c : login.password) c = '\0';
  }
};

void Show(Control* c, bool shown) { c->SetVisible(shown); }

// LBwebikkatu whole into the pending file, once the list holds the file.
FileStatus WritePendingFile(Program& program) {
  if (program.websyozou.pendingListLoaded == 0) return FileStatus::kOk;
  return WriteByteLines(*program.services().files, kWebsyozouPendingPath,
                        KeepingBytes(program.registers.pendingFileLines,
                                     program.form().LBwebikkatu->Items().Items()));
}

// A work mode shows only its own panel, also after the FTP fall-back.
void ShowModePanels(Program& program, bool web) {
  TMainForm& f = program.form();
  if (InWorkMode(program.app)) {
    Show(f.Pweb, false);
    Show(f.Ptouroku, false);
    return;
  }
  Show(f.Pweb, web);
  Show(f.Ptouroku, !web);
}

// Flag 1 matters: flag 0 would read the pending file again and assign it over LBwebikkatu, losing
// the entries queued since the first load.
void SetMode(Program& program, int mode) {
  program.websyozou.websyozouMode = mode;
  ApplyWebsyozouMode(program, 1);
}

}  // namespace

// ---- Transfer settings ----

int LoadWebShareSettings(Program& program) {
  Files& files = *program.services().files;
  const std::u16string path = WebShareSettingsPath(program.store.gyoumuDrive);
  std::vector<std::u16string> lines;
  if (!files.Exists(path) || ReadTextLines(files, path, lines) != FileStatus::kOk) {
    return kWebShareMissing;
  }
  bool hasPassword = false;
  for (const std::u16string& line : lines) {
    const std::vector<std::u16string> f = SplitCommaText(line);
    if (f.size() >= 2 && f[0] == u"13") hasPassword = true;
  }
  const DescrambleTables tables = hasPassword ? LoadDescrambleTables(program) : DescrambleTables{};
  WebShareSettings s = ParseWebShareSettings(lines, tables);

  TMainForm& f = program.form();
  program.websyozou.ftpModeFlag = s.ftpModeFlag;
  f.LdataDRV->SetCaption(s.driveLetter);
  if (s.hasModeLine) {
    program.websyozou.websyozouMode = s.websyozouMode;
    MenuItem* item = s.websyozouMode == 1 ? f.N15 : s.websyozouMode == 2 ? f.N16
                     : s.websyozouMode == 3 ? f.N17 : f.N21;
    item->SetChecked(true);
  }
  if (s.hasLevelLine) SetDisplayLevelButtons(program, s.webDisplayLevel);
  if (s.hasRegionLine) f.Ltiiki->SetCaption(s.regionLabel);
  f.Lwebmode->SetCaption(WebModeStatusText(s));
  program.registers.web = std::move(s);
  return kWebsyozouDone;
}

int SaveWebsyozouMode(Program& program) {
  Files& files = *program.services().files;
  const std::u16string path = WebShareSettingsPath(program.store.gyoumuDrive);
  FileStatus written = FileStatus::kError;
  {
    FileLock lock = files.LockFile(path, true);
    std::vector<ByteLine> lines;
    const FileStatus read = ReadByteLines(files, path, lines);
    if (read == FileStatus::kOk || read == FileStatus::kNotFound) {
      PutWebsyozouModeLine(lines, program.websyozou.websyozouMode);
      written = WriteByteLines(files, path, lines);
    }
  }
  if (written != FileStatus::kOk) {
    Info(program, u"更新できませんでした。");
    return kWebsyozouNotWritten;
  }
  Info(program, u"更新しました。");
  return kWebsyozouDone;
}

// ---- Lines and buckets ----

int MergeWebsyozouFile(Program& program, std::u16string_view path, std::u16string_view line,
                       std::u16string_view matchKey) {
  Files& files = *program.services().files;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!files.Exists(path)) {
      // A new bucket appears whole or not at all; one that another terminal
      // created meanwhile is merged into instead.
      const FileStatus made = files.CreateExclusive(path, JoinByteLines({MakeByteLine(line)}));
      if (made == FileStatus::kOk) return kWebsyozouDone;
      if (made != FileStatus::kExists) return kWebsyozouNotWritten;
    }
    FileLock lock = files.LockFile(path, false);
    if (!lock.Held()) continue;
    std::vector<ByteLine> bucket;
    if (ReadByteLines(files, path, bucket) != FileStatus::kOk) return kWebsyozouNotWritten;
    MergeWebsyozouLine(bucket, line, matchKey);
    return WriteByteLines(files, path, bucket) == FileStatus::kOk ? kWebsyozouDone
                                                                  : kWebsyozouNotWritten;
  }
  return kWebsyozouNotWritten;
}

int MergeWebsyozouFtp(Program& program, std::u16string_view path, std::u16string_view line,
                      std::u16string_view matchKey) {
  FtpClient& ftp = *program.services().ftp;
  Files& files = *program.services().files;
  const std::optional<std::string> work = files.HostPath(kFtpWorkFilePath);
  if (!work) return kFtpBucketUnread;
  files.Delete(kFtpWorkFilePath);
  LoginScope scope{LoginOf(program)};
  const std::string remote = ToUtf8(path);
  // One login for the download and the upload.
  const std::unique_ptr<FtpConnection> connection = ftp.Connect(scope.login);
  if (!connection) return kFtpNoService;

  std::vector<ByteLine> bucket;
  switch (connection->Get(remote, *work)) {
    case FtpStatus::kOk:
      if (ReadByteLines(files, kFtpWorkFilePath, bucket) != FileStatus::kOk) {
        files.Delete(kFtpWorkFilePath);
        return kFtpBucketUnread;
      }
      break;
    case FtpStatus::kNoSuchFile:
      break;
    case FtpStatus::kLoginRefused:
    case FtpStatus::kNoConnection:
    case FtpStatus::kTlsRequired:
      return kFtpNoConnection;
    default:
      // Never replace a server bucket that could not be read.
      files.Delete(kFtpWorkFilePath);
      return kFtpBucketUnread;
  }
  MergeWebsyozouLine(bucket, line, matchKey);
  if (WriteByteLines(files, kFtpWorkFilePath, bucket) != FileStatus::kOk) {
    files.Delete(kFtpWorkFilePath);
    return kFtpBucketUnread;
  }
  // The bucket is replaced whole or not at all, so that a cut upload never
  // loses the other schools' lines; only a server that refuses renames has
  // it stored in place.
  bool storedDirectly = false;
  const FtpStatus put = connection->Replace(*work, remote, storedDirectly);
  files.Delete(kFtpWorkFilePath);
  if (storedDirectly) {
    LogDetail(program, 6, u"159", u"833", u"FTP名前変更不可・直接転送", std::u16string(path));
  }
  return put == FtpStatus::kOk ? kWebsyozouDone : kFtpUploadFailed;
}

int RegisterWebsyozou(Program& program, int accession, int mode) {
  TMainForm& f = program.form();
  f.Lwebsyozou->SetTag(0);
  const std::u16string accessionText = AccessionText(accession);
  std::u16string level = u"30";
  program.app.webDisplayLevel = 30;
  if (f.RBdel->Checked()) {
    level = u"00";
    program.app.webDisplayLevel = 0;
  } else if (f.RBhyouzi->Checked()) {
    level = u"10";
    program.app.webDisplayLevel = 10;
  } else if (f.RBeturan->Checked()) {
    level = u"20";
    program.app.webDisplayLevel = 20;
  }
  const std::vector<WebsyozouKey> keys =
      WebsyozouKeys(f.Eisbn->Text(), f.Ezenkoku->Text(), f.EsyosiID->Text());
  if (keys.empty()) return kWebsyozouDone;
  const WebsyozouRoot root = RootOf(program);
  const std::u16string& school = program.school.schoolNumberText;
  const std::u16string& region = program.registers.web.webRegionCode;
  ItemList& pending = f.LBwebikkatu->Items();
  int last = kWebsyozouDone;
  bool queued = false;
  for (const WebsyozouKey& key : keys) {
    const std::u16string line = WebsyozouLineText(key.text, accessionText, school, region, level);
    const std::u16string matchKey = WebsyozouMatchKey(key.text, accessionText, school);
    const std::u16string path = WebsyozouBucketPath(key, root);
    if (mode == 1) {
      last = root.ftp ? MergeWebsyozouFtp(program, path, line, matchKey)
                      : MergeWebsyozouFile(program, path, line, matchKey);
      program.log.lastResult = last;
      if (last == kWebsyozouDone) continue;
    }
    pending.Add(path + u"," + line);
    queued = true;
  }
  if (mode == 1) {
    if (last != kWebsyozouDone) return kWebsyozouPending;
    f.Lwebsyozou->SetTag(1);
    return kWebsyozouDone;
  }
  return queued ? kWebsyozouPending : kWebsyozouDone;
}

// ---- Modes ----

int ApplyWebsyozouMode(Program& program, int flag) {
  TMainForm& f = program.form();
  WebsyozouModeState& w = program.websyozou;
  int mode = w.websyozouMode;
  if (mode < 0 || mode > 3) {
    mode = w.websyozouMode = 0;
    flag = 1;  // the menus stay
  }
  if (mode == 1) {
    ShowModePanels(program, true);
    f.Bwebclose->SetCaption(u"ﾘｱﾙ");
    f.Bwebclose->SetTag(1);
    Show(f.Bwebclose, true);
    f.N21->SetChecked(false);
    f.N15->SetChecked(true);
  } else if (mode == 2 || mode == 3) {
    Show(f.Bwebclose, false);
    ShowModePanels(program, false);
    f.Bwebclose->SetTag(mode);
    f.N21->SetChecked(false);
    (mode == 2 ? f.N16 : f.N17)->SetChecked(true);
  } else {
    Show(f.Bwebclose, false);
    f.Bwebclose->SetTag(0);
    ShowModePanels(program, false);
    for (MenuItem* item : {f.N15, f.N16, f.N17}) item->SetChecked(false);
    f.N21->SetChecked(true);
    if (flag == 0) {
      Show(f.WEB2, false);
      Show(f.WEB3, false);
    }
  }
  if (flag == 0 && mode > 0) {
    // From here on the close may replace the pending file: it holds this
    // list, which now holds the file.
    w.pendingListLoaded = 1;
    Files& files = *program.services().files;
    std::vector<ByteLine>& lines = program.registers.pendingFileLines;
    if (files.Exists(kWebsyozouPendingPath) &&
        ReadByteLines(files, kWebsyozouPendingPath, lines) == FileStatus::kOk) {
      std::vector<std::u16string> texts;
      for (const ByteLine& l : lines) texts.push_back(l.text);
      f.LBwebikkatu->Items().Assign(texts);
    }
  }
  return kWebsyozouDone;
}

// The menu changes the mode in memory; it reaches the settings file only through N19Click.
void N15Click(Program& program) { program.form().N15->SetChecked(true); SetMode(program, 1); }
void N16Click(Program& program) { program.form().N16->SetChecked(true); SetMode(program, 2); }
void N17Click(Program& program) { program.form().N17->SetChecked(true); SetMode(program, 3); }
void N21Click(Program& program) { program.form().N21->SetChecked(true); SetMode(program, 0); }

void N19Click(Program& program) {
  if (SaveWebsyozouMode(program) == kWebsyozouDone) Info(program, u"WEB設定を更新しました。");
}

void BwebcloseClick(Program& program) {
  TMainForm& f = program.form();
  // Steps through the modes 0, 1, 2, 3 and back to 0: from tag 3 the sum is 4, which wraps to 0
  // and shows "×". The mode is set directly and not through SetMode, because ApplyWebsyozouMode
  // hides this button in every mode but 1 and the cycle would stop there.
  int tag = f.Bwebclose->Tag() + 1;
  if (tag > 3) tag = 0;
  f.Bwebclose->SetTag(tag);
  program.websyozou.websyozouMode = tag;
  ShowModePanels(program, tag == 1);
  // Indexed by the mode; the wrap above keeps the index within 0 to 3.
  static constexpr std::u16string_view kCaptions[] = {u"×", u"ﾘｱﾙ", u"自一括", u"手一括"};
  f.Bwebclose->SetCaption(std::u16string(kCaptions[tag]));
}

void BwebtourokuClick(Program& program) {
  OpenRecord& record = program.record;
  TMainForm& f = program.form();
  program.log.logDetail = IntText(record.tourokuNumber);
  const int r = SaveTourokuRecord(program, record.tourokuNumber, kSaveResetForm);
  program.log.lastResult = r;
  if (r == kSaveDeclined) return;
  // The bibliographic slot could not be written, or the new duplicate-copy
  // group was taken: the item stays open, with its lock, for another try,
  // as after the register command.
  if (SaveKeepsRecordOpen(r)) {
    NormalCursor(program);
    return;
  }
  ReleaseHeldRecordLock(program);
  if (r < 0) LogDetail(program, 9, u"158", u"814", u"基本書誌不在", IntText(record.tourokuNumber));
  program.application().SetCursor(CursorShape::kNormal);
  ResetEntryForm(program, kResetAll);
  ShowFirstPages(f);
  SetWaitingForNumber(program);
}

// ---- Connection test, flush, pending list ----

int TestWebsyozouFtp(Program& program) {
  if (program.registers.ftpTested != 0) return kWebsyozouDone;
  program.registers.ftpTested = 1;
  {
    LoginScope scope{LoginOf(program)};
    if (program.services().ftp->Test(scope.login) == FtpStatus::kOk) return kWebsyozouDone;
  }
  program.websyozou.websyozouMode = 3;
  ApplyWebsyozouMode(program, 1);
  program.form().Lwebmode->SetCaption(u"FTPサーバーに接続できませんでした。");
  return kFtpUnreachable;
}

int FlushWebsyozouQueue(Program& program) {
  TMainForm& f = program.form();
  f.Pwebsousin->SetVisible(true);
  // A day's lines take minutes to go out; a process ended meanwhile must
  // find every one of them in the file. A line sent twice only replaces its
  // own line in the bucket. A file that cannot be written here is reported
  // by the write after the flush.
  WritePendingFile(program);
  const WebsyozouRoot root = RootOf(program);
  if (root.ftp) {
    FtpClient* ftp = program.services().ftp;
    FtpStatus tested = FtpStatus::kFailed;
    RunBusyWork(program, [&program, ftp, &tested] {
      LoginScope scope{LoginOf(program)};
      tested = ftp->Test(scope.login);
    });
    if (tested != FtpStatus::kOk) {
      f.Pwebsousin->SetVisible(false);
      return kFtpNoConnection;
    }
  }
  ItemList& list = f.LBwebikkatu->Items();
  Clock* clock = program.services().clock;
  int index = 0;
  while (index < list.Count()) {
    program.application().SetCursor(CursorShape::kHourglass);
    const std::optional<WebsyozouPendingEntry> e = ParseWebsyozouPendingEntry(list[index]);
    if (!e) {
      list.Delete(index);
      continue;
    }
    // The path came from a file another program also writes: only a
    // bucket's own shape is ever written to.
    if (!IsWebsyozouBucketPath(e->path, root)) {
      LogDetail(program, 6, u"159", u"831", u"Web所蔵送信先不正",
                IntText(e->accession));
      ++index;
      continue;
    }
    // The merge, the status mark and the pause touch files, the server and
    // the clock only; the list and the panel change on the window's thread.
    int r = kWebsyozouDone;
    RunBusyWork(program, [&] {
      r = root.ftp ? MergeWebsyozouFtp(program, e->path, e->line, e->matchKey)
                   : MergeWebsyozouFile(program, e->path, e->line, e->matchKey);
      if (r == kWebsyozouDone) {
        MarkTourokuStatusSent(program.store, program.storeState, e->accession, e->level);
      }
    });
    program.log.lastResult = r;
    if (r == kWebsyozouDone) {
      list.Delete(index);
    } else {
      ++index;
    }
    RunBusyWork(program, [clock] { clock->SleepMs(500); });
  }
  return kWebsyozouDone;
}

int SaveWebsyozouPendingList(Program& program) {
  const FileStatus w = WritePendingFile(program);
  if (w == FileStatus::kOk) return kWebsyozouDone;
  LogDetail(program, 9, u"159", u"832", u"WEB所蔵未送信データ保存失敗",
            IntText(program.form().LBwebikkatu->Items().Count()));
  Info(program, u"WEB所蔵の未送信データを保存できませんでした！");
  return kWebsyozouNotWritten;
}

void WireWebsyozouControls(Program& program) {
  TMainForm& f = program.form();
  Program* p = &program;
  // The lambdas hold a plain pointer, so the program has to outlive the controls' use of them.
  auto on = [p](Control* c, void (*handler)(Program&)) {
    c->OnClick = [p, handler] { handler(*p); };
  };
  on(f.N15, N15Click);
  on(f.N16, N16Click);
  on(f.N17, N17Click);
  on(f.N21, N21Click);
  on(f.N19, N19Click);
  on(f.Bwebclose, BwebcloseClick);
  on(f.Bwebtouroku, BwebtourokuClick);
  // The fixed levels match the texts "00" to "30" that RegisterWebsyozou derives again from the
  // buttons at the save.
  f.RBdel->OnClick = [p] { RadioLevelClick(*p, 0); };
  f.RBhyouzi->OnClick = [p] { RadioLevelClick(*p, 10); };
  f.RBeturan->OnClick = [p] { RadioLevelClick(*p, 20); };
  f.RBkasi->OnClick = [p] { RadioLevelClick(*p, 30); };
}

}  // namespace kv
