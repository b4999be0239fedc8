#include "platform/byte_lines.h"

#include "platform/cp932.h"

namespace kv {

ByteLine MakeByteLine(std::u16string_view text) {
  return ByteLine{std::u16string(text), EncodeCp932(text)};
}

std::vector<ByteLine> SplitByteLines(std::string_view file) {
  std::vector<ByteLine> lines;
  size_t start = 0;
  const size_t n = file.size();
  while (start < n) {
    size_t end = start;
    while (end < n && file[end] != '\r' && file[end] != '\n') ++end;
    const std::string_view bytes = file.substr(start, end - start);
    lines.push_back(ByteLine{DecodeCp932(bytes), std::string(bytes)});
    if (end < n && file[end] == '\r' && end + 1 < n && file[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

std::string JoinByteLines(const std::vector<ByteLine>& lines) {
  std::string file;
  for (const ByteLine& line : lines) {
    file += line.bytes;
    file += "\r\n";
  }
  return file;
}

FileStatus ReadByteLines(Files& files, std::u16string_view path, std::vector<ByteLine>& lines) {
  lines.clear();
  std::string bytes;
  const FileStatus status = files.ReadWhole(path, bytes);
  if (status != FileStatus::kOk) return status;
  lines = SplitByteLines(bytes);
  return FileStatus::kOk;
}

FileStatus WriteByteLines(Files& files, std::u16string_view path,
                          const std::vector<ByteLine>& lines) {
  return files.ReplaceWhole(path, JoinByteLines(lines));
}

}  // namespace kv
