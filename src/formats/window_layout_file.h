#pragma once
// This terminal's window layout: "C:\KV41LENV\KVZ\kvz_bibentry.txt", four
// lines of decimal integers in code page 932: the width, height, left and
// top of the window's outer frame (title bar and borders included), in
// screen pixels. The file's existence is the setting: while it exists the
// close rewrites it and the start applies it.
#include <optional>
#include <string>
#include <string_view>

namespace kv {

inline constexpr std::u16string_view kWindowLayoutPath = u"C:\\KV41LENV\\KVZ\\kvz_bibentry.txt";

// A value the window keeps as it is when the layout is applied.
inline constexpr int kKeepWindowValue = -1;

struct WindowLayoutValues {
  int width = kKeepWindowValue;
  int height = kKeepWindowValue;
  int left = kKeepWindowValue;
  int top = kKeepWindowValue;
  bool operator==(const WindowLayoutValues&) const = default;
};

// The four values of a layout file (its bytes), nothing when it has fewer
// than four lines; lines after the fourth are not read. Each value is its
// line's leading integer: a line that is no number reads as 0, one beyond
// the int range as kKeepWindowValue.
std::optional<WindowLayoutValues> ParseWindowLayout(std::string_view file);

// The bounds of a value read from the file, on a desktop of SCREEN_WIDTH x
// SCREEN_HEIGHT: width 500 to the screen width, height 100 to the screen
// height, left 0 to the screen width - 50, top 0 to the screen height - 50.
// A value outside its bounds becomes kKeepWindowValue: the window keeps the
// size and place it has when the layout is applied.
WindowLayoutValues BoundLayoutOnRead(const WindowLayoutValues& read, int screenWidth,
                                     int screenHeight);

// The bounds of a value about to be written: width at most the screen
// width, height at most the screen height, left and top at least 0.
WindowLayoutValues BoundLayoutOnWrite(const WindowLayoutValues& window, int screenWidth,
                                      int screenHeight);

// The file's bytes: the four values, each in decimal and ended by CR LF.
std::string WindowLayoutFileBytes(const WindowLayoutValues& values);

}  // namespace kv
