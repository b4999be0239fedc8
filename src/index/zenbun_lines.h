#pragma once
// The full-text files on the program: the number of the current set, found
// at start-up, and the three lines of every save (zenbun_files.h).

namespace kv {

class Program;
struct ZenbunLines;

// Sets zenbunFileNumber; 0.
int FindLastZenbunBaseFile(Program& program);

// zenbunBaseLine, zenbunKobetuLine and zenbunToukeiLine into ZBbase,
// ZBkobetu and ZBtoukei of the current number, in that order. 0; on a file
// that cannot be read or written its error is shown once and the files after
// it keep their old contents (a negative result).
int AppendZenbunLines(Program& program, const ZenbunLines& lines);

}  // namespace kv
