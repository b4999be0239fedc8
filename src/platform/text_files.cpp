// The suite's text files: code page 932, CR LF, read and written whole.
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/worklist.h"

namespace kv {
namespace {

// The last line gets its CR LF too, so SplitLines later finds as many entries: "a" and "" become
// "a", CR LF, CR LF. No lines give no bytes.
std::string EncodeLines(const std::vector<std::u16string>& lines) {
  std::string bytes;
  for (const auto& line : lines) {
    bytes += EncodeCp932(line);
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace

// The old contents of lines are dropped before the read, so a failure hands back an empty vector
// and never stale text.
FileStatus ReadTextLines(Files& files, std::u16string_view path,
                         std::vector<std::u16string>& lines) {
  lines.clear();
  std::string bytes;
  FileStatus status = files.ReadWhole(path, bytes);
  if (status != FileStatus::kOk) return status;
  lines = SplitLines(DecodeCp932(bytes));
  return FileStatus::kOk;
}

FileStatus WriteTextLines(Files& files, std::u16string_view path,
                          const std::vector<std::u16string>& lines) {
  return files.ReplaceWhole(path, EncodeLines(lines));
}

// Only the status tells a failed read from an empty file, as both leave the list empty; what it
// held before is gone either way.
FileStatus LoadWorkList(Files& files, std::u16string_view path, WorkList& list) {
  list.Clear();
  std::vector<std::u16string> lines;
  FileStatus status = ReadTextLines(files, path, lines);
  if (status != FileStatus::kOk) return status;
  list.Assign(lines);  // one by one, so a sorted list sorts them
  return FileStatus::kOk;
}

FileStatus SaveWorkList(Files& files, std::u16string_view path, const WorkList& list) {
  return files.ReplaceWhole(path, EncodeLines(list.Items()));
}

}  // namespace kv
