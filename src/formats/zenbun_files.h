#pragma once
// The three full-text line files that the suite's full-text search and
// statistics read, in dataDrive + "\KURAVELDAT\ZENBUNsyosi", no extension,
// k = the number of the current set in decimal:
//   ZBbase<k>    acc6 "///" bibliographic text ",$$" acc6
//   ZBkobetu<k>  acc6 "///" bibliographic text "///" holdings text ",$$" acc6
//   ZBtoukei<k>  acc6 "///" holdings text ",$$" acc6
// Code page 932, one line per registration, each ended by CR LF, in the
// order of the sorted lists: ascending accession, lines of one accession side
// by side. Lines are only ever added; a registration saved again adds a
// further line. This program never starts a new set number.
//
// No lock file guards them (the suite's other programs take none). Each line
// is added by re-reading the file just before the write, inserting the line
// and replacing the file through a temporary file; between terminals of this
// program an OS advisory lock on the file itself serialises that, which peers
// neither see nor need.
#include <string>
#include <string_view>

namespace kv {

class Files;

inline constexpr std::u16string_view kZenbunFolder = u"\\KURAVELDAT\\ZENBUNsyosi";
inline constexpr std::u16string_view kZenbunBaseStem = u"ZBbase";
inline constexpr std::u16string_view kZenbunKobetuStem = u"ZBkobetu";
inline constexpr std::u16string_view kZenbunToukeiStem = u"ZBtoukei";
inline constexpr int kZenbunLastNumber = 999;

// dataDrive + kZenbunFolder + "\" + STEM + NUMBER.
std::u16string ZenbunFilePath(std::u16string_view dataDrive, std::u16string_view stem,
                              int number);

// The number of the current set: the last of the unbroken run of ZBbase
// files from ZBbase0 (a gap ends the search), 0 when even ZBbase0 is
// missing. The other two stems are not looked at.
int FindLastZenbunBaseFile(Files& files, std::u16string_view dataDrive);

// The line of one file of one save, and where it goes.
struct ZenbunFileLine {
  std::u16string_view path;
  std::u16string_view line;
};

// AppendZenbunLines results.
inline constexpr int kZenbunAppended = 0;
inline constexpr int kZenbunReadFailed = -1;
inline constexpr int kZenbunWriteFailed = -2;

// Adds each line to its file in the order given (a missing file is
// created); every line already there keeps its bytes. The first file that
// cannot be read or written ends the call, with the class library's file
// error text in ERROR_TEXT: the files after it keep their old contents.
int AppendZenbunLines(Files& files, const ZenbunFileLine* lines, size_t count,
                      std::u16string* errorText = nullptr);

}  // namespace kv
