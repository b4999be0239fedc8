#pragma once
// The re-registration queue on the form: the list LBsai (the image of the
// queue file), the routines the save calls and the panel Psai.
namespace kv {

class Program;

// AppendSaitourokuLine(accession, code1, missing-holdings flag): the item's
// stored line joins LBsai and the file. 0 written, -1 the file was not.
int AppendSaitourokuLine(Program& program, int accession, int code1, int missingFlag);
// MarkSaitourokuDone for the save of ACCESSION: 1 the line taken from the
// queue (the Tag of BsaiOK) was marked done or removed; 0 the Tag named no
// line of ACCESSION (the Tag is cleared and the save is an ordinary one);
// -1 the file could not be written.
int MarkSaitourokuDone(Program& program, int accession);
// The queue file into LBsai: the number of lines then, -9 when it is missing
// (the list is left as it was), -1 when it cannot be read.
int LoadSaitourokuList(Program& program);
// The old binary file added to LBsai: the number of lines then, -9 missing,
// -1 unreadable. Nothing is written until the next write of the list.
int ImportOldSaitourokuFile(Program& program);
// Writes LBsai: the file as it is now with this terminal's changes applied,
// through a temporary file and a rename, under the file's lock. 0 written.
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
