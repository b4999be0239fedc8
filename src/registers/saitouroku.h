#pragma once
// The re-registration queue on the form: the list LBsai (the image of the
// queue file), the routines the save calls and the panel Psai.
namespace kv {

class Program;

// Results of the writers; the loaders give the number of lines or a failure.
inline constexpr int kSaitourokuWritten = 0;
inline constexpr int kSaitourokuWriteFailed = -1;
inline constexpr int kSaitourokuFileMissing = -9;  // the list is left as it was
inline constexpr int kSaitourokuUnreadable = -1;

// AppendSaitourokuLine(accession, code1, missing-holdings flag): the item's
// stored line joins LBsai and the file.
int AppendSaitourokuLine(Program& program, int accession, int code1, int missingFlag);
// MarkSaitourokuDone for the save of ACCESSION: kSaitourokuMarked, the line
// taken from the queue (the Tag of BsaiOK) was marked done or removed;
// kSaitourokuNotTaken, the Tag named no line of ACCESSION (the Tag is
// cleared and the save is an ordinary one); kSaitourokuWriteFailed.
int MarkSaitourokuDone(Program& program, int accession);
// The queue file into LBsai.
int LoadSaitourokuList(Program& program);
// The old binary file added to LBsai. Nothing is written until the next
// write of the list.
int ImportOldSaitourokuFile(Program& program);
// Writes LBsai: the file as it is now with this terminal's changes applied,
// through a temporary file and a rename, under the file's lock.
int WriteSaitourokuList(Program& program);

// The menu command N14 and the panel's handlers.
void N14Click(Program& program);
void LBsaiClick(Program& program);
void BsaiOKClick(Program& program);
void BsaiDELClick(Program& program);
void BsaiKOUSINClick(Program& program);
void CBseirisaiClick(Program& program);
void CBsaiRenzokuClick(Program& program);
void LloadOldClick(Program& program);
void LpsaicloseClick(Program& program);

void WireSaitourokuPanel(Program& program);

}  // namespace kv
