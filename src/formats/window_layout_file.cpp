#include "formats/window_layout_file.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/cp932.h"
#include "platform/text.h"

namespace kv {
namespace {

int Bounded(int value, int lo, int hi) {
  return value >= lo && value <= hi ? value : kKeepWindowValue;
}

}  // namespace

std::optional<WindowLayoutValues> ParseWindowLayout(std::string_view file) {
  const std::vector<std::u16string> lines = SplitLines(DecodeCp932(file));
  if (lines.size() < 4) return std::nullopt;
  auto value = [&lines](size_t i) {
    return LeadingIntInRange(lines[i], INT_MIN, INT_MAX, kKeepWindowValue);
  };
  return WindowLayoutValues{value(0), value(1), value(2), value(3)};
}

WindowLayoutValues BoundLayoutOnRead(const WindowLayoutValues& read, int screenWidth,
                                     int screenHeight) {
  return WindowLayoutValues{Bounded(read.width, 500, screenWidth),
                            Bounded(read.height, 100, screenHeight),
                            Bounded(read.left, 0, screenWidth - 50),
                            Bounded(read.top, 0, screenHeight - 50)};
}

WindowLayoutValues BoundLayoutOnWrite(const WindowLayoutValues& window, int screenWidth,
                                      int screenHeight) {
  return WindowLayoutValues{std::min(window.width, screenWidth),
                            std::min(window.height, screenHeight), std::max(window.left, 0),
                            std::max(window.top, 0)};
}

std::string WindowLayoutFileBytes(const WindowLayoutValues& values) {
  std::string file;
  for (int v : {values.width, values.height, values.left, values.top}) {
    file += ToUtf8(IntText(v));
    file += "\r\n";
  }
  return file;
}

}  // namespace kv
