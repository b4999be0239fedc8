/*
 * Manages groups of duplicate copies, each kept in a shared folder as a base file of keys and a
 * copy file of member lines. The form's handlers pick, found or edit a group and leave its texts
 * and paths in hidden lists and captions, which the save later turns into files. A founded group
 * exists on the form alone until ClaimNewHukuGroup creates its base file; newHukuGroupBasePath is
 * set for that time. SaveHukuFile then writes the files, and the base file has to go before the
 * copy file so that a lost race also stops the copy file. Key updates in EhukurefKeyPress and
 * removals in DeleteHukuhonEntry go to disk at once.
 */
#include "registers/hukuhon.h"

#include <optional>
#include <vector>

#include "formats/hukuhon_files.h"
#include "platform/byte_lines.h"
#include "platform/text.h"
#include "platform/worklist.h"
#include "program/program.h"
#include "registers/kept_bytes.h"

namespace kv {
namespace {

constexpr std::u16string_view kBadGroupMessage = u"複本参照番号が不正です！";
constexpr std::u16string_view kNotWrittenMessage = u"複本データを更新できませんでした！";
constexpr std::u16string_view kGroupTakenMessage =
    u"この複本グループ番号は他の端末で使用されました。グループを選び直してください。";

std::u16string_view DataDrive(Program& program) { return program.store.dataDrive; }

// The group numbers whose base file the folder holds (names compared
// without regard to case, as the suite's file names are).
std::vector<bool> ExistingGroups(Program& program) {
  // One slot more than the highest group number, so that a group number can be used as the index
  // directly.
  std::vector<bool> exists(kMaxHukuGroup + 1, false);
  for (const std::u16string& name : program.services().files->List(HukuhonFolder(DataDrive(program)))) {
    std::u16string lower = LowerSimple(name);
    // The shortest name that fits is 13 units: 8 for the prefix, one digit and 4 for the
    // extension. "HUKUBASE12.TXT" has 14, so the part parsed below is substr(8, 2), "12".
    if (lower.size() < 13 || lower.substr(0, 8) != u"hukubase" ||
        lower.substr(lower.size() - 4) != u".txt") {
      continue;
    }
    if (std::optional<int> g = ParseHukuGroupText(lower.substr(8, lower.size() - 12))) {
      exists[*g] = true;
    }
  }
  return exists;
}

std::vector<std::u16string> Texts(const std::vector<ByteLine>& lines) {
  std::vector<std::u16string> texts;
  texts.reserve(lines.size());
  for (const ByteLine& l : lines) texts.push_back(l.text);
  return texts;
}

// Read, change and write one shared group file under its advisory lock.
// CHANGE gets the file's lines (empty when the file is missing) and returns
// false to leave the file as it is. kOk also when nothing was written.
template <typename Change>
FileStatus RewriteGroupFile(Program& program, std::u16string_view path, bool create,
                            Change change) {
  Files& files = *program.services().files;
  if (!create && !files.Exists(path)) return FileStatus::kNotFound;
  // Taken before the read and kept until the function returns, so another terminal that takes the
  // same lock cannot write between this read and this write and have its lines lost.
  FileLock lock = files.LockFile(path, create);
  if (!lock.Held()) return FileStatus::kError;
  std::vector<ByteLine> now;
  const FileStatus read = ReadByteLines(files, path, now);
  // With CREATE a missing file counts as an empty one. Any other read failure ends here, before
  // CHANGE runs, so a file that could not be read is not overwritten.
  if (read != FileStatus::kOk && !(create && read == FileStatus::kNotFound)) return read;
  std::vector<std::u16string> lines = Texts(now);
  if (!change(lines)) return FileStatus::kOk;
  // Lines that CHANGE left alone go back with the bytes they were read with; new or altered texts
  // are encoded afresh.
  return WriteByteLines(files, path, KeepingBytes(now, lines));
}

// An empty result has already been reported to the user, so the callers just return.
std::optional<int> TypedGroup(Program& program) {
  std::optional<int> group = ParseHukuGroupText(program.form().Ehukuref->Text());
  if (!group) Info(program, kBadGroupMessage);
  return group;
}

// The JAN code stands in for an empty ISBN, and Ebunrui2 for an empty Ebunrui. The fallback looks
// at empty text alone, so an ISBN field with unusable text still wins over the JAN code.
HukubaseKeys FormKeys(TMainForm& f) {
  HukubaseKeys k;
  k.isbn = !f.Eisbn->Text().empty() ? f.Eisbn->Text() : f.Ejan->Text();
  k.zenkoku = f.Ezenkoku->Text();
  k.bookName = f.EbookN->Text();
  k.bunrui = !f.Ebunrui->Text().empty() ? f.Ebunrui->Text() : f.Ebunrui2->Text();
  return k;
}

int64_t ItemAccession(Program& program) {
  return LeadingInt(program.record.indexAccessionText);
}

// The group's copy file as lines. One missing beside its base file (a save
// cut between the two writes) is started as a new group's is, so that the
// next save writes it with its member line and the next copy is offered the
// next number; no list is made up from other files.
FileStatus ReadCopyLines(Program& program, int group, std::vector<std::u16string>& lines) {
  Files& files = *program.services().files;
  const FileStatus read = ReadTextLines(files, HukuhonCopyPath(DataDrive(program), group), lines);
  // The base file decides whether the group exists. When both files are missing, kNotFound goes
  // back to the caller, so a mistyped number does not bring a group into being.
  if (read != FileStatus::kNotFound ||
      !files.Exists(HukuhonBasePath(DataDrive(program), group))) {
    return read;
  }
  lines = NewHukuhonLines(group);
  return FileStatus::kOk;
}

// The item's group choice given up: the prepared files and the item's
// member line.
void ForgetPreparedGroupFiles(TMainForm& f, RegistersState& r) {
  f.LBhukubase->Items().Clear();
  f.LBhukuhon->Items().Clear();
  f.Lhukubasefnm->SetCaption(u"");
  f.Lhukuhonfnm->SetCaption(u"");
  f.Lhukuhondata->SetCaption(u"");
  r.newHukuGroupBasePath.clear();
}

// A founded group's base file, made only if no other terminal has made it.
FileStatus CreateFoundedBase(Program& program, const WorkList& lines, std::u16string_view path) {
  // Neither a lock nor a test for the file comes first: the exclusive creation itself decides
  // between two terminals that founded the same number, and the later one gets kExists.
  std::vector<ByteLine> out;
  for (const std::u16string& text : lines.Items()) out.push_back(MakeByteLine(text));
  return program.services().files->CreateExclusive(path, JoinByteLines(out));
}

}  // namespace

int ListHukuhonGroups(Program& program) {
  const std::vector<bool> exists = ExistingGroups(program);
  ItemList& items = program.form().CBhukuref->Items();
  int count = 0;
  // Groups are appended in rising order to what the combo already holds; the combo is not cleared
  // first.
  for (int g = 1; g <= kMaxHukuGroup; ++g) {
    if (!exists[g]) continue;
    items.Add(IntText(g));
    ++count;
  }
  return count;
}

// The number is a proposal, since nothing is created on disk. With groups 1, 2 and 4 present it
// gives 3, and a second terminal asking before the save gets 3 as well; ClaimNewHukuGroup settles
// which of them keeps it.
int NewHukuhonGroup(Program& program) {
  const std::vector<bool> exists = ExistingGroups(program);
  for (int g = 1; g <= kMaxHukuGroup; ++g) {
    if (exists[g]) continue;
    program.form().Lhukubasefnm->SetCaption(HukuhonBasePath(DataDrive(program), g));
    return g;
  }
  return 0;
}

int OpenHukuhonGroup(Program& program, int group) {
  TMainForm& f = program.form();
  Files& files = *program.services().files;
  if (!files.Exists(HukuhonBasePath(DataDrive(program), group))) {
    Info(program, u"指定した複本基礎ファイルは存在しません！\n新規グループを撰んで下さい。");
    return 0;
  }
  // Only the copy path is set here. For a joined group Lhukubasefnm stays as the caller left it.
  f.Lhukuhonfnm->SetCaption(HukuhonCopyPath(DataDrive(program), group));
  std::vector<std::u16string> lines;
  ReadCopyLines(program, group, lines);
  f.LBhukuhon->Items().Assign(lines);
  return FreeHukuCopyNumber(lines);
}

void CBhukurefClick(Program& program) {
  TMainForm& f = program.form();
  RegistersState& r = program.registers;
  // An item that already has a copy number must first give it up through BdelhukuhonClick, which
  // empties this field. Otherwise its old member line would stay in the file of the former group.
  if (LeadingInt(f.Ehukuhon->Text()) > 0) {
    Info(program, u"既に複本番号が登録されています。\n付け替える場合は、一度削除して下さい。");
    return;
  }
  ForgetPreparedGroupFiles(f, r);
  int copy = 0;
  // Index 0 and no selection (-1) both take the founding branch, so a group to join has to stand
  // at index 1 or later.
  if (f.CBhukuref->ItemIndex() > 0) {
    const std::u16string text = f.CBhukuref->Text();
    f.Ehukuref->SetText(text);
    std::optional<int> group = ParseHukuGroupText(text);
    if (!group) {
      Info(program, kBadGroupMessage);
      return;
    }
    copy = OpenHukuhonGroup(program, *group);
    // 0 stands for a missing base file as well as for a group without a free number. No member
    // line has been prepared at this point.
    if (copy == 0) return;
  } else {
    const int group = NewHukuhonGroup(program);
    if (group == 0) {
      Info(program, u"これ以上複本基礎ファイルを作ることができません！");
      return;
    }
    // Both lists are held on the form until the save; choosing a new group writes no file.
    f.LBhukubase->Items().Assign(NewHukubaseLines(group, f.Eisbn->Text(), f.Ezenkoku->Text(),
                                                  f.EbookN->Text(), f.Ebunrui->Text()));
    f.LBhukuhon->Items().Assign(NewHukuhonLines(group));
    f.CBhukuref->Items().Add(IntText(group));
    f.CBhukuref->SetItemIndex(-1);
    f.Ehukuref->SetText(IntText(group));
    copy = 1;
    f.Lhukuhonfnm->SetCaption(HukuhonCopyPath(DataDrive(program), group));
    // NewHukuhonGroup put the path into the caption. The copy kept here marks the group as founded
    // by this item, and later code compares the two texts, so they must stay identical.
    r.newHukuGroupBasePath = f.Lhukubasefnm->Caption();
  }
  // The member line in the form copy number, item number, 0: copy 3 of item 120045 becomes
  // "3,120045,0". SaveHukuFile splits this caption again and uses the first two fields.
  f.Lhukuhondata->SetCaption(IntText(copy) + u"," + f.Lznum->Caption() + u",0");
  f.Ehukuhon->SetText(IntText(copy));
  f.Ehukuhon->SetFocus();
}

void EhukuhonKeyPress(Program& program, char16_t& key) {
  // Set before the test for Enter, so each key typed in the field marks the record as changed.
  program.record.recordModified = 1;
  if (key != u'\r') return;
  TMainForm& f = program.form();
  std::optional<int> group = TypedGroup(program);
  if (!group) return;
  const std::u16string copyPath = HukuhonCopyPath(DataDrive(program), *group);
  f.Lhukuhonfnm->SetCaption(copyPath);
  f.Lhukubasefnm->SetCaption(HukuhonBasePath(DataDrive(program), *group));
  // Typing another group ends the founding of the earlier one, and the save then makes no base
  // file for it.
  if (f.Lhukubasefnm->Caption() != program.registers.newHukuGroupBasePath) {
    program.registers.newHukuGroupBasePath.clear();
  }
  f.Lhukuhondata->SetCaption(f.Ehukuhon->Text() + u"," + f.Lznum->Caption() + u",0");
  std::vector<std::u16string> lines;
  // A founded group has no files yet, so the read gives kNotFound and LBhukuhon keeps the lines
  // prepared for it.
  if (ReadCopyLines(program, *group, lines) == FileStatus::kOk) {
    // This changes the shown list, not the file; the save puts the line from Lhukuhondata into the
    // file. The item number is cut to its last six digits: 1120045 % 1000000 is 120045.
    UpdateHukuhonCopyLine(lines, LeadingInt(f.Ehukuhon->Text()),
                          LeadingInt(f.Eznum->Text()) % 1000000);
    f.LBhukuhon->Items().Assign(lines);
    Info(program, u"複本データの反映は、この資料を登録した時のみです。");
  }
  f.Etuika->SetFocus();
}

void EhukurefKeyPress(Program& program, char16_t& key) {
  if (key != u'\r') return;
  TMainForm& f = program.form();
  std::optional<int> group = TypedGroup(program);
  if (!group) return;
  const std::u16string basePath = HukuhonBasePath(DataDrive(program), *group);
  f.Lhukuhonfnm->SetCaption(HukuhonCopyPath(DataDrive(program), *group));
  f.Lhukubasefnm->SetCaption(basePath);
  if (basePath != program.registers.newHukuGroupBasePath) {
    program.registers.newHukuGroupBasePath.clear();
  }
  // A founded group has no base file before the save, so its prepared lines in LBhukubase are left
  // alone.
  if (program.services().files->Exists(basePath)) {
    bool updated = false;
    std::vector<std::u16string> shown;
    // Returning UPDATED makes RewriteGroupFile skip the write when the keys on the form already
    // match the file. The lines are copied out in both cases for display.
    const FileStatus r = RewriteGroupFile(program, basePath, false, [&](auto& lines) {
      updated = UpdateHukubaseKeys(lines, FormKeys(f)) == 1;
      shown = lines;
      return updated;
    });
    // When the file could not be locked or read, the callback never ran and this empties the list.
    f.LBhukubase->Items().Assign(shown);
    // The status is tested first because UPDATED is already true when the write itself fails.
    if (r != FileStatus::kOk) {
      Info(program, kNotWrittenMessage);
    } else if (updated) {
      Info(program, u"複本基礎データを更新しました。");
    }
  }
  f.Ehukuhon->SetFocus();
}

int DeleteHukuhonEntry(Program& program, int group, int copy) {
  TMainForm& f = program.form();
  f.LBhukuhon->Items().Clear();
  const std::u16string path = HukuhonCopyPath(DataDrive(program), group);
  int removed = 0;
  bool reserved = false;
  const FileStatus r = RewriteGroupFile(program, path, false, [&](auto& lines) {
    // The list shows the file's lines as they stand after the attempt, also when nothing was
    // removed. In that case the callback returns false and the file is not rewritten.
    removed = RemoveHukuhonEntry(lines, copy, ItemAccession(program), reserved);
    f.LBhukuhon->Items().Assign(lines);
    return removed > 0;
  });
  if (r == FileStatus::kNotFound) return kHukuhonNoCopyFile;
  // A failed lock, read or write shares its code with a missing file, but its message is shown
  // here. BdelhukuhonClick tells the two apart by looking for the file, so that the user does not
  // get two messages.
  if (r != FileStatus::kOk) {
    Info(program, kNotWrittenMessage);
    return kHukuhonNoCopyFile;
  }
  if (removed == 0) return kHukuhonNoSuchLine;
  return reserved ? kHukuhonRemovedReserved : kHukuhonRemoved;
}

void BdelhukuhonClick(Program& program) {
  TMainForm& f = program.form();
  std::optional<int> group = TypedGroup(program);
  if (!group) return;
  const int r = DeleteHukuhonEntry(program, *group, LeadingIntInRange(f.Ehukuhon->Text(), 0, 100000, 0));
  program.log.lastResult = r;
  constexpr std::u16string_view kRemoved =
      u"複本データからこの複本番号を削除しました。\n複本番号を変更したのでこの資料は必ず再登録して下さい。";
  if (r < 0) {
    // A copy file that could not be written has had its message.
    if (program.services().files->Exists(HukuhonCopyPath(DataDrive(program), *group))) return;
    Info(program, u"複本データが見つかりません！");
    return;
  }
  if (r == kHukuhonNoSuchLine) {
    Info(program, u"複本データにこの複本番号はありません！");
    return;
  }
  Info(program, kRemoved);
  if (r == kHukuhonRemovedReserved) {
    Info(program,
                  u"この複本には予約があります。\n｛複本管理｝メニューで複本データの整合性を確認して下さい。");
  }
  // The fields are emptied after a successful removal only. With Ehukuhon empty, CBhukurefClick
  // lets the user choose a group again.
  f.CBhukuref->SetText(u"");
  f.Ehukuref->SetText(u"");
  f.Ehukuhon->SetText(u"");
}

int ClaimNewHukuGroup(Program& program) {
  TMainForm& f = program.form();
  RegistersState& r = program.registers;
  const std::u16string path = f.Lhukubasefnm->Caption();
  const WorkList& lines = f.LBhukubase->Items().List();
  // Without a founded group, after a change to another group or with no lines to write there is
  // nothing to claim. The result is still kHukuGroupClaimed, so the save goes on.
  if (r.newHukuGroupBasePath.empty() || path != r.newHukuGroupBasePath || lines.Count() == 0) {
    return kHukuGroupClaimed;
  }
  const FileStatus made = CreateFoundedBase(program, lines, path);
  // The mark has to go once the file exists. SaveHukuFile would otherwise try the exclusive
  // creation again, meet this terminal's own file and report the group as taken.
  if (made == FileStatus::kOk) {
    // Written whole again by the save, with the same lines.
    r.newHukuGroupBasePath.clear();
    return kHukuGroupClaimed;
  }
  // The mark stays after a file error, so that SaveHukuFile still creates the file exclusively.
  if (made != FileStatus::kExists) return kHukuGroupNotMade;
  // The group belongs to the other terminal's item now; it stays in the
  // combo, and this item may join it or found another.
  ForgetPreparedGroupFiles(f, r);
  f.Ehukuref->SetText(u"");
  f.Ehukuhon->SetText(u"");
  Info(program, kGroupTakenMessage);
  return kHukuGroupTaken;
}

int SaveHukuFile(Program& program, const WorkList& lines, std::u16string_view path) {
  TMainForm& f = program.form();
  RegistersState& r = program.registers;
  // Three cases follow: the base file of a founded group is created exclusively, the copy file is
  // merged with what is on disk, and any other path is replaced by LINES.
  if (path == f.Lhukubasefnm->Caption() && !r.newHukuGroupBasePath.empty() &&
      path == r.newHukuGroupBasePath) {
    r.newHukuGroupBasePath.clear();
    const FileStatus made = CreateFoundedBase(program, lines, path);
    if (made == FileStatus::kOk) return kHukuFileWritten;
    if (made == FileStatus::kExists) {
      // The item's copy file comes next in the save. Remembering its path makes that write fail
      // too; without this the item's member line would land in the other terminal's group.
      r.refusedHukuCopyPath = f.Lhukuhonfnm->Caption();
      Info(program, kGroupTakenMessage);
    }
    return kHukuFileNotWritten;
  }
  if (path == f.Lhukuhonfnm->Caption()) {
    if (!r.refusedHukuCopyPath.empty() && path == r.refusedHukuCopyPath) {
      // The refusal holds for one write, so a later save to the same path goes through.
      r.refusedHukuCopyPath.clear();
      return kHukuFileNotWritten;
    }
    // The item's member line as prepared, put into the file as it is now,
    // so member lines other terminals wrote meanwhile stay.
    const std::vector<std::u16string> prepared = SplitCommaText(f.Lhukuhondata->Caption());
    const FileStatus w = RewriteGroupFile(program, path, true, [&](auto& now) {
      // A missing or empty file starts from the prepared lines; otherwise the lines on disk win
      // over the list on the form.
      if (now.empty()) now = lines.Items();
      // A caption with fewer than two fields means that no member line was prepared, and the lines
      // are written without one.
      if (prepared.size() >= 2) {
        UpdateHukuhonCopyLine(now, LeadingInt(prepared[0]), LeadingInt(prepared[1]) % 1000000);
      }
      return true;
    });
    return w == FileStatus::kOk ? kHukuFileWritten : kHukuFileNotWritten;
  }
  const FileStatus w = RewriteGroupFile(program, path, true, [&](auto& now) {
    now = lines.Items();
    return true;
  });
  return w == FileStatus::kOk ? kHukuFileWritten : kHukuFileNotWritten;
}

void WireHukuhonFields(Program& program) {
  TMainForm& f = program.form();
  // The handlers keep this pointer, so the Program must live as long as they can be called.
  Program* p = &program;
  f.CBhukuref->OnClick = [p] { CBhukurefClick(*p); };
  f.Ehukuref->OnKeyPress = [p](char16_t& key) { EhukurefKeyPress(*p, key); };
  f.Ehukuhon->OnKeyPress = [p](char16_t& key) { EhukuhonKeyPress(*p, key); };
  f.Bdelhukuhon->OnClick = [p] { BdelhukuhonClick(*p); };
}

}  // namespace kv
