/*
 * Handles touch strokes and the dragging of floating panels. The gesture handlers set handled only
 * for strokes they act on and leave it as it came for others. The panels share one drag state in
 * p.periphery.drag: a press stores the cursor and raises the flag, a move shifts the panel and
 * stores the cursor again, and a release clears the flag.
 */
#include "registration/gestures.h"

#include <array>

#include "controls/controls.h"
#include "program/program.h"

namespace kv {
namespace {

bool IsCloseGesture(Gesture g) { return g == Gesture::kCheck || g == Gesture::kChevronDown; }

// The holdings pages in their turning order.
void TurnKobetuPages(TMainForm& f, bool forward) {
  const std::array<TabSheet*, 3> pages = {f.TSkobetukihon, f.TSkobetusyousai, f.TSkobetusyosi};
  TabSheet* shown = f.PCkobetu->ActivePage();
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i] != shown) continue;
    // Adding the size first keeps the unsigned index from going below zero: back from page 0 gives
    // (0 + 3 - 1) % 3 = 2, and forward from page 2 gives 3 % 3 = 0.
    const size_t next = forward ? (i + 1) % pages.size() : (i + pages.size() - 1) % pages.size();
    f.PCkobetu->SetActivePage(pages[next]);
    return;
  }
}

}  // namespace

void FormGesture(Program& p, Gesture gesture, bool& handled) {
  if (!IsCloseGesture(gesture)) return;
  // Set before the close, so the stroke counts as handled even when the close is refused.
  handled = true;
  p.form().Close();
}

void Pgesture2Gesture(Program& p, Gesture gesture, bool& handled) {
  if (IsCloseGesture(gesture)) {
    handled = true;
    p.form().Close();
  } else if (gesture == Gesture::kRight || gesture == Gesture::kLeft) {
    handled = true;
    TurnKobetuPages(p.form(), gesture == Gesture::kRight);
  }
}

void PanelMouseDown(Program& p, MouseButton button) {
  if (button != MouseButton::kLeft) return;
  p.periphery.drag.lastCursor = p.application().CursorPos();
  p.periphery.drag.dragging = 1;
}

void PanelMouseMove(Program& p, Control& panel) {
  PanelDragState& drag = p.periphery.drag;
  if (drag.dragging == 0) return;
  const Point now = p.application().CursorPos();
  // A cursor going from x 100 to 130 takes a panel at Left 40 to 70; the size is passed on
  // unchanged.
  panel.SetBounds({panel.Left() + now.x - drag.lastCursor.x, panel.Top() + now.y - drag.lastCursor.y,
                   panel.Width(), panel.Height()});
  // Without this the next move would add the distance already covered once more.
  drag.lastCursor = now;
}

void PanelMouseUp(Program& p, MouseButton button) {
  if (button == MouseButton::kLeft) p.periphery.drag.dragging = 0;
}

void WireGesturesAndPanels(Program& program) {
  TMainForm& f = program.form();
  Program* p = &program;
  f.OnGesture = [p](Gesture g, bool& handled) { FormGesture(*p, g, handled); };
  f.Pgesture2->OnGesture = [p](Gesture g, bool& handled) { Pgesture2Gesture(*p, g, handled); };
  for (Control* panel : {static_cast<Control*>(f.Pbarcodeformat), static_cast<Control*>(f.Ptanmatu),
                         static_cast<Control*>(f.Psansyou), static_cast<Control*>(f.Psai)}) {
    panel->OnMouseDown = [p](MouseButton b, ShiftState, int, int) { PanelMouseDown(*p, b); };
    panel->OnMouseMove = [p, panel](ShiftState, int, int) { PanelMouseMove(*p, *panel); };
    panel->OnMouseUp = [p](MouseButton b, ShiftState, int, int) { PanelMouseUp(*p, b); };
  }
}

}  // namespace kv
