#pragma once
// The lines of a text file that other terminals and programs of the suite
// write too (index buckets, full-text files, the queue, the pending list,
// duplicate-copy files). Each line keeps the bytes it was read as, so a
// whole-file rewrite gives back every line this program did not change byte
// for byte, also one whose bytes do not decode in code page 932 (its text
// holds U+FFFD there and is never encoded again).
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace kv {

struct ByteLine {
  std::u16string text;  // the line decoded from code page 932
  std::string bytes;    // the line as read or as it will be written, no line end

  bool operator==(const ByteLine&) const = default;
};

// A line this program writes: its text and the text's code page 932 bytes.
ByteLine MakeByteLine(std::u16string_view text);

// Splits a whole file the way SplitLines splits its text (CR LF, a lone CR
// and a lone LF each end a line; a final line end adds no empty line). CR and
// LF never occur inside a code page 932 character, so the byte lines and the
// decoded lines always correspond one to one.
std::vector<ByteLine> SplitByteLines(std::string_view file);

// The lines, each followed by CR LF.
std::string JoinByteLines(const std::vector<ByteLine>& lines);

// Reads the file whole into lines; kNotFound when it is missing.
FileStatus ReadByteLines(Files& files, std::u16string_view path, std::vector<ByteLine>& lines);
// Writes the lines whole through ReplaceWhole.
FileStatus WriteByteLines(Files& files, std::u16string_view path,
                          const std::vector<ByteLine>& lines);

}  // namespace kv
