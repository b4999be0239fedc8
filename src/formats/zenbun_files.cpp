/*
 * Builds the numbered full-text file paths, finds the current set by probing for its base files,
 * and adds lines by rewriting each file whole under its own lock.
 */
#include "formats/zenbun_files.h"

#include "platform/byte_lines.h"
#include "platform/file_errors.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kv {

std::u16string ZenbunFilePath(std::u16string_view dataDrive, std::u16string_view stem,
                              int number) {
  return std::u16string(dataDrive) + std::u16string(kZenbunFolder) + u"\\" +
         std::u16string(stem) + IntText(number);
}

int FindLastZenbunBaseFile(Files& files, std::u16string_view dataDrive) {
  int number = 0;
  // With ZBbase0, ZBbase1 and ZBbase3 present, the probe stops at 2 and the result is 1.
  for (int i = 0; i <= kZenbunLastNumber; ++i) {
    if (!files.Exists(ZenbunFilePath(dataDrive, kZenbunBaseStem, i))) break;
    number = i;
  }
  return number;
}

int AppendZenbunLines(Files& files, const ZenbunFileLine* lines, size_t count,
                      std::u16string* errorText) {
  for (size_t i = 0; i < count; ++i) {
    const ZenbunFileLine& file = lines[i];
    // Held until the file is replaced: another terminal of this program
    // waits, then reads the new file.
    const FileLock lock = files.LockFile(file.path, true);
    std::string bytes;
    const FileStatus read = files.ReadWhole(file.path, bytes);
    // A missing file goes on with no bytes, so the replacement below creates it with just the new
    // line.
    if (read != FileStatus::kOk && read != FileStatus::kNotFound) {
      if (errorText != nullptr) *errorText = FileOpenErrorText(file.path);
      return kZenbunReadFailed;
    }
    // Files replaced in earlier rounds keep their new line when this one fails; nothing is rolled
    // back.
    if (files.ReplaceWhole(file.path, InsertLineSorted(bytes, file.line)) != FileStatus::kOk) {
      if (errorText != nullptr) *errorText = FileCreateErrorText(file.path);
      return kZenbunWriteFailed;
    }
  }
  return kZenbunAppended;
}

}  // namespace kv
