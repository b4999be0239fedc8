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

namespace kv {

// ---- Files kept in the order of the sorted lists ----
// The full-text files (and other files a sorted list box writes) are read,
// given one more line at its sorted place, and written back whole. Their
// lines stay bytes: a line's text is decoded only when a comparison needs
// it, so a large file costs little more than reading and writing it.

// The lines of a whole file as views into it (split as SplitByteLines
// splits).
std::vector<std::string_view> SplitLineViews(std::string_view file);

// The order of the sorted lists (CompareListText) on the lines' decoded
// texts, ties broken by the bytes, so the order is total. Lines whose bytes
// first differ at an ASCII digit after a common run of ASCII digits (as the
// full-text lines, which begin with six digits) are ordered by that digit
// without decoding: every collation orders digits 0 to 9 and lets the first
// difference decide there. <0, 0, >0.
int CompareLineBytes(std::string_view a, std::string_view b);

// True when every line is in order after the one before it.
bool LinesInListOrder(const std::vector<std::string_view>& lines);
// Sorts the lines as a sorted list box loads them.
void SortLinesInListOrder(std::vector<std::string_view>& lines);
// Where the sorted list box inserts LINE: its own binary search, an equal
// line going before its equal.
size_t SortedInsertIndex(const std::vector<std::string_view>& lines, std::string_view line);

// A sorted list box's LoadFromFile, Add(TEXT) and SaveToFile on the file's
// bytes: the lines are sorted only when they are not in order already, the
// new line (TEXT in code page 932) goes to its sorted place, and every line
// read is written back as its bytes. Each line is followed by CR LF.
std::string InsertLineSorted(std::string_view file, std::u16string_view text);

}  // namespace kv
