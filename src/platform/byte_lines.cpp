/*
 * Keeps each line of a file as its raw bytes, so that reading, changing and rewriting the file
 * disturbs no other line. SplitLineViews does the cutting for both halves: SplitByteLines turns
 * its views into owned lines with decoded text, while InsertLineSorted keeps the views and decodes
 * only where a comparison needs it. A sorted insert splits, sorts if needed, searches for the
 * place and then writes everything out again. The views point into the caller's file bytes, which
 * must outlive them.
 */
#include "platform/byte_lines.h"

#include <algorithm>
#include <cstddef>

#include "platform/cp932.h"
#include "platform/worklist.h"

namespace kv {

// A character the code page lacks becomes "?" in bytes but stays as given in text, so the two can
// differ until the line is read again.
ByteLine MakeByteLine(std::u16string_view text) {
  return ByteLine{std::u16string(text), EncodeCp932(text)};
}

std::vector<ByteLine> SplitByteLines(std::string_view file) {
  std::vector<ByteLine> lines;
  for (std::string_view bytes : SplitLineViews(file)) {
    lines.push_back(ByteLine{DecodeCp932(bytes), std::string(bytes)});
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
  // Cleared first, so a failed read leaves the caller with no lines rather than old ones.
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

namespace kv {
namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<std::string_view> SplitLineViews(std::string_view file) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  const size_t n = file.size();
  // Stopping at n means a final line end adds nothing: "a\r\n" gives one line and then start is 3,
  // the size. An empty file gives no lines.
  while (start < n) {
    size_t end = start;
    while (end < n && file[end] != '\r' && file[end] != '\n') ++end;
    lines.push_back(file.substr(start, end - start));
    if (end < n && file[end] == '\r' && end + 1 < n && file[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

int CompareLineBytes(std::string_view a, std::string_view b) {
  // A run of ASCII digits stands at character boundaries (no byte of a
  // double-byte character is an ASCII digit), and no collation element
  // spans two digits, so the first differing digit decides as it would
  // after decoding.
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a[i] == b[i] && IsAsciiDigit(a[i])) ++i;
  // "000123" and "000124" part at the sixth digit and are settled here. "12" and "123" have no
  // differing digit, so they go on to the text comparison.
  if (i < n && a[i] != b[i] && IsAsciiDigit(a[i]) && IsAsciiDigit(b[i])) {
    return a[i] < b[i] ? -1 : 1;
  }
  const int byText = CompareListText(DecodeCp932(a), DecodeCp932(b));
  if (byText != 0) return byText;
  // Different undecodable bytes can all read as U+FFFD and tie as text; the bytes still tell them
  // apart.
  const int byBytes = a.compare(b);
  return (byBytes > 0) - (byBytes < 0);
}

bool LinesInListOrder(const std::vector<std::string_view>& lines) {
  for (size_t i = 1; i < lines.size(); ++i) {
    if (CompareLineBytes(lines[i - 1], lines[i]) > 0) return false;
  }
  return true;
}

void SortLinesInListOrder(std::vector<std::string_view>& lines) {
  std::stable_sort(lines.begin(), lines.end(), [](std::string_view x, std::string_view y) {
    return CompareLineBytes(x, y) < 0;
  });
}

size_t SortedInsertIndex(const std::vector<std::string_view>& lines, std::string_view line) {
  // The list box's loop, written out: it stays defined on lines that are
  // not in order, where the standard binary searches are not.
  ptrdiff_t min = 0;
  ptrdiff_t max = static_cast<ptrdiff_t>(lines.size()) - 1;
  while (min <= max) {
    const ptrdiff_t mid = min + (max - min) / 2;
    const int c = CompareLineBytes(line, lines[static_cast<size_t>(mid)]);
    // Among several equal lines this is the one the search happens to hit, not necessarily the
    // first.
    if (c == 0) return static_cast<size_t>(mid);
    if (c < 0) {
      max = mid - 1;
    } else {
      min = mid + 1;
    }
  }
  return static_cast<size_t>(min);
}

std::string InsertLineSorted(std::string_view file, std::u16string_view text) {
  std::vector<std::string_view> lines = SplitLineViews(file);
  if (!LinesInListOrder(lines)) SortLinesInListOrder(lines);
  const std::string added = EncodeCp932(text);
  const size_t at = SortedInsertIndex(lines, added);
  std::string out;
  // An upper bound: a line end read as a single CR or LF, or missing at the end, is written as two
  // bytes.
  out.reserve(file.size() + added.size() + 2 * lines.size() + 2);
  // Runs one past the last line, so that an index equal to the size appends, also to an empty
  // file.
  for (size_t i = 0; i <= lines.size(); ++i) {
    if (i == at) {
      out += added;
      out += "\r\n";
    }
    if (i < lines.size()) {
      out += lines[i];
      out += "\r\n";
    }
  }
  return out;
}

}  // namespace kv
