/*
 * Builds the comma-separated acceptance line of one ordered item and appends a line to a file as
 * one write in code page 932, after looking at no more than the file's last byte.
 */
#include "formats/hat_ukeire.h"

#include "platform/cp932.h"

namespace kv {

std::u16string HatUkeireLine(const HatUkeireValues& v) {
  std::u16string line(v.orderNumber);
  line += u',';
  line += v.orderDate;
  line += u',';
  line += v.ukeireDate;
  line += u",2:受入済み,";
  line += v.mise;
  line += u',';
  line += v.himoku;
  line += u',';
  line += v.siryou;
  return line;
}

FileStatus AppendLineInPlace(Files& files, std::u16string_view path, std::u16string_view line) {
  std::string bytes;
  const int64_t size = files.Size(path);
  // With a size of zero or less there is no last byte to look at.
  if (size > 0) {
    std::string last;
    const FileStatus read = files.ReadAt(path, size - 1, 1, last);
    if (read != FileStatus::kOk) return read;
    if (last != "\n" && last != "\r") bytes = "\r\n";
  }
  bytes += EncodeCp932(line);
  bytes += "\r\n";
  return files.Append(path, bytes);
}

}  // namespace kv
