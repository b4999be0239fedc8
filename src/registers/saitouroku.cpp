/*
 * Keeps the queue of items to be registered again, shown in LBsai and stored in a file that
 * several terminals share. A change is made in the list and also recorded in saitourokuOps, so
 * that WriteSaitourokuList can apply it to a file another terminal has changed meanwhile.
 * BsaiOKClick takes a line: it notes the line's index in BsaiOK's Tag, sets the mode and opens the
 * item. After the save, MarkSaitourokuDone uses that Tag to mark the line done (mode 1) or remove
 * it (mode 2).
 */
#include "registers/saitouroku.h"

#include <vector>

#include "formats/normalize_text.h"
#include "formats/saitouroku_queue.h"
#include "platform/byte_lines.h"
#include "platform/text.h"
#include "program/program.h"
#include "registers/kept_bytes.h"

namespace kv {
namespace {

constexpr std::u16string_view kNoQueueMessage = u"再登録が必要なデータはありません。";

void ShowCount(Program& program) {
  TMainForm& f = program.form();
  f.LsaiNum->SetCaption(IntText(f.LBsai->Items().Count()) + u" 件");
}

std::u16string QueuePath(Program& program) {
  return SaitourokuQueuePath(program.store.dataDrive);
}

// Each list change meant for the file has to be recorded here as well. A merge rebuilds the list
// from the file and these operations, so an unrecorded change would vanish.
void Remember(Program& program, SaitourokuOp::Kind kind, std::u16string line) {
  program.registers.saitourokuOps.push_back({kind, std::move(line)});
}

}  // namespace

int WriteSaitourokuList(Program& program) {
  Files& files = *program.services().files;
  RegistersState& r = program.registers;
  const std::u16string path = QueuePath(program);
  // Two terminals of this program never write the queue at once; the
  // suite's other programs see the file as before.
  FileLock lock = files.LockFile(path, true);
  std::string bytes;
  const FileStatus read = files.ReadWhole(path, bytes);
  // A missing file counts as an empty queue. Any other read failure stops before the write, so
  // that a queue that could not be read is not replaced.
  if (read != FileStatus::kOk && read != FileStatus::kNotFound) return kSaitourokuWriteFailed;
  ItemList& list = program.form().LBsai->Items();
  std::vector<ByteLine> out;
  // The whole content is compared, so any byte another program changed leads to the merge below.
  if (read == FileStatus::kOk && r.saitourokuWritten && bytes == r.saitourokuWrittenBytes) {
    // Nobody has written the file since this terminal did: the list already
    // holds the file with this terminal's changes, in order.
    out = KeepingBytesInOrder(std::move(r.saitourokuWrittenLines), list.Items());
  } else {
    // Another terminal wrote meanwhile: its file, with this terminal's
    // changes applied, becomes the list, in the list's order.
    std::vector<ByteLine> merged = MergeSaitourokuQueue(SplitByteLines(bytes), r.saitourokuOps);
    std::vector<std::u16string> texts;
    texts.reserve(merged.size());
    for (const ByteLine& line : merged) texts.push_back(line.text);
    // Lines may move here, so an index into the list taken before the write must not be used after
    // it.
    list.Assign(texts);
    out = KeepingBytes(merged, list.Items());
  }
  std::string written = JoinByteLines(out);
  if (files.ReplaceWhole(path, written) != FileStatus::kOk) {
    // The remembered lines may have been moved from above and no longer match the file. The
    // operations are kept, so the next merge can apply them again.
    r.saitourokuWritten = false;  // the next write merges with the file again
    return kSaitourokuWriteFailed;
  }
  // Cleared after the replacement has succeeded, since the file now contains these changes. The
  // bytes and lines stored next must describe this same file state for the comparison in the next
  // write.
  r.saitourokuOps.clear();
  r.saitourokuWritten = true;
  r.saitourokuWrittenBytes = std::move(written);
  r.saitourokuWrittenLines = std::move(out);
  return kSaitourokuWritten;
}

int AppendSaitourokuLine(Program& program, int accession, int code1, int missingFlag) {
  TMainForm& f = program.form();
  const int code2 = SaitourokuCode2(missingFlag, f.Etokki->Text());
  // The ISBN of the fetched record comes first; the JAN field is used when that is empty.
  std::u16string isbn = program.lookup.fetchedSyosi.isbn;
  if (isbn.empty()) isbn = f.Ejan->Text();
  program.log.logDetail = IntText(accession);
  const std::u16string line = SaitourokuStoredLine(accession, code1, code2, NormalizeIsbn(isbn));
  f.LBsai->Items().Add(line);
  Remember(program, SaitourokuOp::kAppend, line);
  return WriteSaitourokuList(program);
}

int MarkSaitourokuDone(Program& program, int accession) {
  TMainForm& f = program.form();
  RegistersState& r = program.registers;
  ItemList& list = f.LBsai->Items();
  const int tag = f.BsaiOK->Tag();
  // Only the line taken for this very number: after a failed opening the
  // librarian may have opened another one, and N14 may have reloaded the
  // list since the line was taken.
  const std::optional<SaitourokuIdentity> id =
      tag >= 0 && tag < list.Count() ? SaitourokuIdentityOf(list[tag]) : std::nullopt;
  // The line is compared by its accession, or by its leading number when no identity can be read
  // from it. On a mismatch the Tag is reset and the queue stays untouched.
  const bool ownLine = tag >= 0 && tag < list.Count() &&
                       (id ? id->accession : LeadingInt(list[tag])) == accession;
  if (!ownLine) {
    f.BsaiOK->SetTag(-1);
    return kSaitourokuNotTaken;
  }
  // Copied before the list changes, because the recorded operation must name the line by its text
  // before the change.
  const std::u16string taken = list[tag];
  int result = kSaitourokuMarked;
  if (r.saitourokuMode == 2) {
    list.Delete(tag);
    ShowCount(program);
    Remember(program, SaitourokuOp::kRemove, taken);
    // A failed write does not undo the change in the list; its recorded operation waits for the
    // next write.
    if (WriteSaitourokuList(program) != kSaitourokuWritten) result = kSaitourokuWriteFailed;
  } else if (std::optional<std::u16string> done = SaitourokuDoneLine(taken)) {
    list.Put(tag, *done);
    Remember(program, SaitourokuOp::kMarkDone, taken);
    if (WriteSaitourokuList(program) != kSaitourokuWritten) result = kSaitourokuWriteFailed;
  }
  // -1 means that no line is taken, so saving the item again does not mark a second line.
  f.BsaiOK->SetTag(-1);
  // In continuous mode the panel returns for the next item and the mode stays; otherwise the mode
  // ends with this one.
  if (r.saitourokuRenzoku == 0) {
    r.saitourokuMode = 0;
  } else {
    f.Psai->SetVisible(true);
  }
  return result;
}

int LoadSaitourokuList(Program& program) {
  Files& files = *program.services().files;
  if (!files.Exists(QueuePath(program))) return kSaitourokuFileMissing;
  std::vector<ByteLine> lines;
  const FileStatus read = ReadByteLines(files, QueuePath(program), lines);
  if (read == FileStatus::kNotFound) return kSaitourokuFileMissing;
  if (read != FileStatus::kOk) return kSaitourokuUnreadable;
  ItemList& list = program.form().LBsai->Items();
  for (const ByteLine& line : lines) {
    // Lines without a display form are left out, so the result counts the list's entries and not
    // the file's lines. The list is not cleared here; N14Click does that before the call.
    if (std::optional<std::u16string> shown = SaitourokuDisplayForm(line.text)) list.Add(*shown);
  }
  return list.Count();
}

int ImportOldSaitourokuFile(Program& program) {
  Files& files = *program.services().files;
  const std::u16string path = SaitourokuOldQueuePath(program.store.dataDrive);
  std::string bytes;
  const FileStatus read = files.ReadWhole(path, bytes);
  if (read == FileStatus::kNotFound) return kSaitourokuFileMissing;
  if (read != FileStatus::kOk) return kSaitourokuUnreadable;
  ItemList& list = program.form().LBsai->Items();
  for (std::u16string& line : DecodeOldSaitourokuFile(bytes)) {
    // The list gets its copy first, because the next statement moves the text away. Nothing is
    // written here: the imported lines reach the queue file with the next write.
    list.Add(line);
    Remember(program, SaitourokuOp::kAppend, std::move(line));
  }
  return list.Count();
}

void N14Click(Program& program) {
  TMainForm& f = program.form();
  // The same menu item closes an open panel.
  if (f.Psai->Visible()) {
    f.Psai->SetVisible(false);
    return;
  }
  if (f.Psyosi->Enabled()) {
    Info(program, u"既に登録番号が指定されています。\n番号指定前に、この機能を選択して下さい。");
    return;
  }
  // The list comes from the file again: changes not saved are dropped.
  f.LBsai->Items().Clear();
  program.registers.saitourokuOps.clear();
  // A missing file and an empty queue lead to the same message.
  if (LoadSaitourokuList(program) < 1) {
    Info(program, kNoQueueMessage);
    return;
  }
  ShowCount(program);
  f.Psai->SetLeft(8);
  f.Psai->SetTop(8);
  f.Psai->SetVisible(true);
}

void LBsaiClick(Program& program) {
  program.form().BsaiOK->SetEnabled(true);
  program.form().BsaiDEL->SetEnabled(true);
}

void BsaiOKClick(Program& program) {
  TMainForm& f = program.form();
  RegistersState& r = program.registers;
  const int index = f.LBsai->ItemIndex();
  const std::vector<std::u16string> fields =
      index >= 0 && index < f.LBsai->Items().Count() ? SplitCommaText(f.LBsai->Items()[index])
                                                     : std::vector<std::u16string>{};
  // With no valid selection FIELDS is empty, so this one test covers that case and a line that is
  // too short.
  if (fields.size() < 5) {
    Info(program, u"選択したデータが不正です！");
    return;
  }
  f.BsaiKOUSIN->SetEnabled(false);
  f.BsaiOK->SetEnabled(false);
  f.BsaiDEL->SetEnabled(false);
  f.Psai->SetVisible(false);
  // The state before the first item taken is what the panel's close brings
  // back; unchecking runs the boxes' own handlers.
  if (!r.checkBoxesRemembered) {
    r.autoKobetuWasChecked = f.CBautokobetuload->Checked();
    r.sintyakuWasChecked = f.CBsintyakuN->Checked();
    r.checkBoxesRemembered = true;
  }
  f.CBautokobetuload->SetChecked(false);
  f.CBsintyakuN->SetChecked(false);
  f.Eznum->SetText(fields[0]);
  f.Ejan->SetText(fields[3]);
  r.saitourokuMode = f.CBseirisai->Checked() ? 2 : 1;
  f.BsaiOK->SetTag(index);
  f.Eznum->SetFocus();
  // Enter is sent last, so that whatever it starts finds the mode, the Tag and both fields already
  // set.
  f.Eznum->UserKey(u'\r');
}

void BsaiDELClick(Program& program) {
  TMainForm& f = program.form();
  const int index = f.LBsai->ItemIndex();
  if (index >= 0 && index < f.LBsai->Items().Count()) {
    // Recorded before the deletion, while the line's text can still be read from the list.
    Remember(program, SaitourokuOp::kRemove, f.LBsai->Items()[index]);
    f.LBsai->Items().Delete(index);
  }
  ShowCount(program);
  f.BsaiDEL->SetEnabled(false);
  f.BsaiOK->SetEnabled(false);
  f.BsaiKOUSIN->SetEnabled(true);
}

void CBseirisaiClick(Program& program) {
  TMainForm& f = program.form();
  ItemList& list = f.LBsai->Items();
  bool removed = false;
  // Runs from the end, so that a deletion does not shift the lines still to be visited.
  for (int i = list.Count() - 1; i >= 0; --i) {
    const std::vector<std::u16string> fields = SplitCommaText(list[i]);
    // Only a line whose fifth field is "0" stays: "5,1,2,3,0" is kept, while "5,1,2,3,1" and the
    // short "5,1,2" are removed.
    if (fields.size() >= 5 && fields[4] == u"0") continue;
    Remember(program, SaitourokuOp::kRemove, list[i]);
    list.Delete(i);
    removed = true;
  }
  ShowCount(program);
  if (removed) f.BsaiKOUSIN->SetEnabled(true);
}

void BsaiKOUSINClick(Program& program) {
  TMainForm& f = program.form();
  const bool written = WriteSaitourokuList(program) == kSaitourokuWritten;
  // Counted after the write, since a merge may have replaced the list.
  ShowCount(program);
  Info(program, written ? u"更新しました。" : u"更新できませんでした。");
  f.BsaiKOUSIN->SetEnabled(false);
  f.BsaiDEL->SetEnabled(false);
  if (program.registers.saitourokuRenzoku != 1) f.Psai->SetVisible(false);
}

void CBsaiRenzokuClick(Program& program) {
  program.registers.saitourokuRenzoku = program.form().CBsaiRenzoku->Checked() ? 1 : 0;
}

void LloadOldClick(Program& program) {
  if (ImportOldSaitourokuFile(program) > 0) {
    ShowCount(program);
  } else {
    Info(program, kNoQueueMessage);
  }
}

void LpsaicloseClick(Program& program) {
  TMainForm& f = program.form();
  RegistersState& r = program.registers;
  if (r.checkBoxesRemembered) {
    // Boxes are ticked again but never unticked, so one the user has ticked meanwhile stays
    // ticked.
    if (r.autoKobetuWasChecked) f.CBautokobetuload->SetChecked(true);
    if (r.sintyakuWasChecked) f.CBsintyakuN->SetChecked(true);
    r.checkBoxesRemembered = false;
  }
  r.saitourokuMode = 0;
  r.saitourokuRenzoku = 0;
  f.Psai->SetVisible(false);
}

void WireSaitourokuPanel(Program& program) {
  TMainForm& f = program.form();
  Program* p = &program;
  // The handlers are plain functions; each lambda keeps the function and the Program pointer, so
  // the Program must outlive the controls' events.
  auto on = [p](Control* c, void (*handler)(Program&)) { c->OnClick = [p, handler] { handler(*p); }; };
  on(f.N14, N14Click);
  on(f.LBsai, LBsaiClick);
  on(f.BsaiOK, BsaiOKClick);
  on(f.BsaiDEL, BsaiDELClick);
  on(f.BsaiKOUSIN, BsaiKOUSINClick);
  on(f.CBseirisai, CBseirisaiClick);
  on(f.CBsaiRenzoku, CBsaiRenzokuClick);
  on(f.LloadOld, LloadOldClick);
  on(f.Lpsaiclose, LpsaicloseClick);
}

}  // namespace kv
