#pragma once
// Duplicate-copy groups on the form: the combo CBhukuref, the fields
// Ehukuref and Ehukuhon, the hidden lists LBhukubase and LBhukuhon with
// their paths, and the write of the save.
#include <string_view>

namespace kv {

class Program;
class WorkList;

// Adds every group whose base file exists to CBhukuref; how many.
int ListHukuhonGroups(Program& program);
// The smallest group number without a base file (its path into
// Lhukubasefnm); 0 when all 999 exist.
int NewHukuhonGroup(Program& program);
// Loads the group's copy file into LBhukuhon: the first free copy number,
// 0 when none is free or the base file is missing (with a message).
int OpenHukuhonGroup(Program& program, int group);
// Results of DeleteHukuhonEntry.
inline constexpr int kHukuhonRemoved = 1;
inline constexpr int kHukuhonRemovedReserved = 2;  // and the group is reserved
inline constexpr int kHukuhonNoSuchLine = 0;
inline constexpr int kHukuhonNoCopyFile = -1;  // or it could not be written (shown)

// Removes the open item's member line from the copy file on disk.
int DeleteHukuhonEntry(Program& program, int group, int copy);

// Results of SaveHukuFile.
inline constexpr int kHukuFileWritten = 0;
inline constexpr int kHukuFileNotWritten = -1;

// Results of ClaimNewHukuGroup, with kHukuGroupTaken of the save's steps.
inline constexpr int kHukuGroupClaimed = 0;    // made, or no group founded
inline constexpr int kHukuGroupNotMade = -1;   // a file error; the save's write tries again

// The save's claim of a group founded for the open item, before anything of
// the item is written: its base file made from LBhukubase only if no other
// terminal has made it. kHukuGroupTaken when another terminal founded the
// group first: the message is shown and the item's group choice emptied
// (Ehukuref, Ehukuhon, the prepared lists).
int ClaimNewHukuGroup(Program& program);

// The save's write of one group file (LINES to PATH): the copy file with
// the item's member line brought up to date in the file as it is now; a
// founded group's base file only when no other terminal has created it
// meanwhile.
int SaveHukuFile(Program& program, const WorkList& lines, std::u16string_view path);

void CBhukurefClick(Program& program);
void EhukurefKeyPress(Program& program, char16_t& key);
void EhukuhonKeyPress(Program& program, char16_t& key);
void BdelhukuhonClick(Program& program);

void WireHukuhonFields(Program& program);

}  // namespace kv
