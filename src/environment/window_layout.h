#pragma once
// This terminal's window layout (formats/window_layout_file.h): read at the
// end of the start-up, applied when the window is first shown, rewritten at
// every close while the file exists. The help menu's "起動時のウィンドウ表示"
// has the two commands: "終了状態を記憶" (N34) creates the file, "オリジナルに
// 戻す" (N33) deletes it and puts the window back to its own size and place.
// The values are those of the window's outer frame, in screen pixels.
namespace kv {

class Program;

// LoadWindowLayout: the start-up's last step. With a usable file the layout
// is remembered and N34 checked; otherwise N34 stays unchecked.
void LoadWindowLayout(Program& program);

// The window's own geometry, taken the first time only: when the window is
// first shown, before any stored layout is applied.
void TakeDesignGeometry(Program& program);

// ApplyWindowLayout: the window takes the layout's size and place (a value
// that fell outside its bounds leaves the window's own).
void ApplyWindowLayout(Program& program);

// The activation's step: the design geometry, then the stored layout when
// one is remembered. Always 0.
int ActivateWindowLayout(Program& program);

// SaveWindowLayout(FORCE): with FORCE 0 only when the file exists, with 1
// always: the window's geometry, within the desktop, replaces the file. A
// file that cannot be written stays as it was, without a message.
void SaveWindowLayout(Program& program, int force);

// "オリジナルに戻す" and "終了状態を記憶".
void N33Click(Program& program);
void N34Click(Program& program);

// Points N33 and N34 at their handlers.
void WireWindowLayoutMenu(Program& program);

}  // namespace kv
