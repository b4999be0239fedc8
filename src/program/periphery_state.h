#pragma once
// The state of the window layout and of the floating panels' drag. All of
// it is zero or empty when the program starts.
#include "controls/control.h"
#include "formats/window_layout_file.h"

namespace kv {

struct WindowLayoutState {
  // The geometry read from the layout file or about to be written to it
  // (kKeepWindowValue: what the window has when the layout is applied).
  WindowLayoutValues layout;
  // The window's own geometry before any stored layout was applied, taken
  // when the window is first shown; "オリジナルに戻す" returns to it.
  WindowLayoutValues design;
  int designGeometryKept = 0;
  // A layout was read at start, or "終了状態を記憶" was chosen.
  int layoutRemembered = 0;
};

// One drag for the four floating panels: pressed with the left button on a
// panel's background, moved with the cursor.
struct PanelDragState {
  int dragging = 0;
  Point lastCursor;  // screen coordinates
};

struct PeripheryState {
  WindowLayoutState layout;
  PanelDragState drag;
};

}  // namespace kv
