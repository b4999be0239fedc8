#pragma once
// Two conveniences of the main window: touch gestures that close the window
// and turn the holdings pages, and the four floating panels (barcode format,
// terminal options, reference, re-registration queue) that the user drags
// by their background with the left mouse button.
//
// The gestures: a check or a chevron-down stroke on the form or on the
// gesture panel Pgesture2 closes the window through its close query; on
// Pgesture2 a stroke to the right or to the left turns the pages of
// PCkobetu forward or back.
#include "controls/control.h"

namespace kv {

class Program;

void FormGesture(Program& program, Gesture gesture, bool& handled);
void Pgesture2Gesture(Program& program, Gesture gesture, bool& handled);

// The mouse handlers of the four panels. One drag at a time: a left press
// remembers the cursor (screen coordinates), each move shifts the pressed
// panel by the cursor's way since the last look, without bounds; the left
// button's release ends it. Other buttons do nothing.
void PanelMouseDown(Program& program, MouseButton button);
void PanelMouseMove(Program& program, Control& panel);
void PanelMouseUp(Program& program, MouseButton button);

// Points the form's and Pgesture2's gestures and the panels' mouse events at
// the handlers above.
void WireGesturesAndPanels(Program& program);

}  // namespace kv
