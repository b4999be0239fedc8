/*
 * Checks that the text of a window layout file becomes four values, one a line (width, height,
 * left and top), and that four values become such text again. The bound for reading swaps an
 * out-of-range value for kKeepWindowValue, while the bound for writing pulls it to the nearest
 * limit. The tests work on plain values, with no file and no window.
 */
#include "formats/window_layout_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kv {
namespace {

constexpr int K = kKeepWindowValue;

TEST(WindowLayoutFileTest, ParsesFourLines) {
  struct Case {
    std::string file;
    std::optional<WindowLayoutValues> expected;
  };
  // Leading digits count, so " 700x" gives 700, while "abc" and a blank line give 0. Too large a
  // number gives K. A fifth line is ignored, but three lines give no layout.
  const std::vector<Case> cases = {
      {"1000\r\n700\r\n100\r\n50\r\n", WindowLayoutValues{1000, 700, 100, 50}},
      {"1000\n700\n100\n50", WindowLayoutValues{1000, 700, 100, 50}},
      {"1000\r\n700\r\n100\r\n50\r\n9\r\n", WindowLayoutValues{1000, 700, 100, 50}},
      {"abc\r\n 700x\r\n-20\r\n\r\n", WindowLayoutValues{0, 700, -20, 0}},
      {"99999999999\r\n1\r\n2\r\n3\r\n", WindowLayoutValues{K, 1, 2, 3}},
      {"1000\r\n700\r\n100\r\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(ParseWindowLayout(c.file), c.expected);
  }
}

TEST(WindowLayoutFileTest, BoundsOnRead) {
  struct Case {
    WindowLayoutValues read, expected;
  };
  // Each value is judged alone: top may reach 1080 - 50 = 1030, so 1031 becomes K.
  const std::vector<Case> cases = {
      {{1000, 700, 100, 50}, {1000, 700, 100, 50}},
      {{300, 700, 100, 50}, {K, 700, 100, 50}},       // narrower than 500
      {{1000, 700, 1900, 50}, {1000, 700, K, 50}},    // beyond 1920 - 50
      {{1920, 1080, 1870, 1030}, {1920, 1080, 1870, 1030}},
      {{1921, 99, -1, 1031}, {K, K, K, K}},
      {{0, 0, 0, 0}, {K, K, 0, 0}},                   // a left of 0 stays 0
      {{500, 100, 0, 0}, {500, 100, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BoundLayoutOnRead(c.read, 1920, 1080), c.expected);
  }
}

TEST(WindowLayoutFileTest, BoundsOnWriteAndBytes) {
  // Clamped, not marked K: 2000 becomes 1920 and -30 becomes 0.
  EXPECT_EQ(BoundLayoutOnWrite({2000, 1200, -30, -1}, 1920, 1080),
            (WindowLayoutValues{1920, 1080, 0, 0}));
  EXPECT_EQ(BoundLayoutOnWrite({900, 600, 40, 30}, 1920, 1080),
            (WindowLayoutValues{900, 600, 40, 30}));
  EXPECT_EQ(WindowLayoutFileBytes({1000, 700, 0, 50}), "1000\r\n700\r\n0\r\n50\r\n");
}

}  // namespace
}  // namespace kv
