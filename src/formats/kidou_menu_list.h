#pragma once
// The suite's running-programs list of one terminal:
// gyoumuDrive + "\KURAVELGYO\KIDOU41\kidoumenu" + terminal + ".txt", one line
// per program running at that terminal, "<program number>,<title>" in code
// page 932. Every program of the suite enters its line when it starts and
// removes it when it ends or hands over to another program; a line belongs
// to the program whose number is the line's leading integer. The lines of
// the other programs are given back byte for byte.
#include <string>
#include <string_view>

namespace kv {

// The named lock of every terminal's list.
inline constexpr std::u16string_view kKidouMenuLockName = u"kidoumenu";

// The two modes of UpdateKidouMenuList.
inline constexpr int kKidouMenuRemove = 0;
inline constexpr int kKidouMenuEnter = 1;

// GYOUMU_DRIVE: the drive prefix "X:" of the drive list.
std::u16string KidouMenuListPath(std::u16string_view gyoumuDrive, int terminal);

// "19,書誌登録".
std::u16string KidouMenuLine(int program, std::u16string_view title);

// The list file FILE (its bytes as read; empty for a missing file) after
// PROGRAM's lines are taken out, every one of them (a run that ended
// without its close leaves one behind), and, with MODE kKidouMenuEnter,
// its line added at the end. Every other line keeps its bytes; each line
// ends with CR LF. No line left gives an empty file.
std::string RewriteKidouMenuList(std::string_view file, int program, std::u16string_view title,
                                 int mode);

}  // namespace kv
