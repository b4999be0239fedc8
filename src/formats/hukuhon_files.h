#pragma once
// Duplicate-copy group files in dataDrive + "\KURAVELDAT\複本41\" (group
// numbers 1 to 999, decimal, no leading zeros):
//   HUKUBASE<g>.txt  the group's keys, one "digit,value" line each:
//                    0 group, 1 ISBN (or JAN), 2 national number, 3 title,
//                    4 classification (or the local one)
//   HUKU<g>.txt      header lines a,<g> b,0 c,0 d,0 e,0 (d,1: reserved),
//                    then member lines copy,accession,0 (copy 1 to 100);
//                    empty lines may stand where a member line was emptied
// Both are code page 932 text with CR LF, shared with the suite's
// duplicate-copy management program.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr int kMaxHukuGroup = 999;
inline constexpr int kMaxHukuCopy = 100;

std::u16string HukuhonFolder(std::u16string_view dataDrive);
std::u16string HukuhonBasePath(std::u16string_view dataDrive, int group);
std::u16string HukuhonCopyPath(std::u16string_view dataDrive, int group);

// The group of a typed group text: one to three ASCII digits naming 1 to
// 999 with no leading zero; nothing otherwise (so a path built from it is
// always the one typed).
std::optional<int> ParseHukuGroupText(std::u16string_view text);

// The base file of a new group.
std::vector<std::u16string> NewHukubaseLines(int group, std::u16string_view isbn,
                                             std::u16string_view zenkoku,
                                             std::u16string_view bookName,
                                             std::u16string_view bunrui);
// The copy file of a new group: its five header lines.
std::vector<std::u16string> NewHukuhonLines(int group);

// The smallest copy number 1..100 that no member line (of at least three
// fields) uses; 0 when all are used.
int FreeHukuCopyNumber(const std::vector<std::u16string>& copyLines);

// Brings the item's member line up to date in the copy file's lines (see
// the function for the rules); 1 when a line changed or was added.
int UpdateHukuhonCopyLine(std::vector<std::u16string>& copyLines, int64_t copy,
                          int64_t accession);

// The form values the base file's key lines come from, each with its
// fall-back already applied (ISBN else JAN, class else local class).
struct HukubaseKeys {
  std::u16string isbn, zenkoku, bookName, bunrui;
};
// Refreshes key lines 1 to 4 from KEYS (an empty value keeps its line) and
// appends the missing ones that have a value; 1 when a line was written.
int UpdateHukubaseKeys(std::vector<std::u16string>& baseLines, const HukubaseKeys& keys);

// Removes every member line of COPY and ACCESSION (compared as integers).
// RESERVED is set when a "d" header line's third character is "1".
// Gives how many lines went.
int RemoveHukuhonEntry(std::vector<std::u16string>& copyLines, int64_t copy, int64_t accession,
                       bool& reserved);

}  // namespace kv
