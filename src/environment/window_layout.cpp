/*
 * Carries the main window's outer frame from one run to the next through a small layout file.
 * Loading fills the shared layout state and its remembered flag; the first activation keeps the
 * design frame and only then moves the window. Saving overwrites both the state and the file, and
 * the two menu handlers turn remembering on or off by writing or deleting that file.
 */
#include "environment/window_layout.h"

#include <optional>
#include <string>

#include "controls/controls.h"
#include "formats/window_layout_file.h"
#include "platform/files.h"
#include "program/program.h"

namespace kv {
namespace {

WindowLayoutValues CurrentGeometry(Program& p) {
  const Rect frame = p.form().WindowFrame();
  return WindowLayoutValues{frame.width, frame.height, frame.left, frame.top};
}

void CheckN34(Program& p, bool checked) { p.form().N34->SetChecked(checked); }

}  // namespace

void LoadWindowLayout(Program& p) {
  WindowLayoutState& s = p.periphery.layout;
  // Until a file says otherwise the window keeps what it has when shown.
  s.layout = WindowLayoutValues{};
  CheckN34(p, false);
  Files& files = *p.services().files;
  if (!files.Exists(kWindowLayoutPath)) return;
  std::string bytes;
  if (files.ReadWhole(kWindowLayoutPath, bytes) != FileStatus::kOk) return;
  std::optional<WindowLayoutValues> read = ParseWindowLayout(bytes);
  if (!read) return;
  s.layout = BoundLayoutOnRead(*read, p.app.screenWidth, p.app.screenHeight);
  // Reached only after the file was read and parsed; a missing or unusable file returns earlier,
  // with N34 unchecked.
  s.layoutRemembered = 1;
  CheckN34(p, true);
}

void TakeDesignGeometry(Program& p) {
  WindowLayoutState& s = p.periphery.layout;
  // Without this guard a later activation would take an already moved window for the design, and
  // N33 could no longer restore it.
  if (s.designGeometryKept != 0) return;
  s.design = CurrentGeometry(p);
  s.designGeometryKept = 1;
}

void ApplyWindowLayout(Program& p) {
  TakeDesignGeometry(p);
  const WindowLayoutValues& l = p.periphery.layout.layout;
  Rect frame = p.form().WindowFrame();
  // Each value is tested alone: width 800 with left -1 resizes the window but keeps its present
  // left edge.
  if (l.width >= 0) frame.width = l.width;
  if (l.height >= 0) frame.height = l.height;
  if (l.left >= 0) frame.left = l.left;
  if (l.top >= 0) frame.top = l.top;
  p.form().SetWindowFrame(frame);
}

int ActivateWindowLayout(Program& p) {
  TakeDesignGeometry(p);
  if (p.periphery.layout.layoutRemembered != 0) ApplyWindowLayout(p);
  return 0;
}

void SaveWindowLayout(Program& p, int force) {
  Files& files = *p.services().files;
  // With force 0 the file's existence decides, not layoutRemembered.
  if (force != 1 && !files.Exists(kWindowLayoutPath)) return;
  WindowLayoutState& s = p.periphery.layout;
  s.layout = BoundLayoutOnWrite(CurrentGeometry(p), p.app.screenWidth, p.app.screenHeight);
  files.ReplaceWhole(kWindowLayoutPath, WindowLayoutFileBytes(s.layout));
}

void N33Click(Program& p) {
  Files& files = *p.services().files;
  if (files.Exists(kWindowLayoutPath)) files.Delete(kWindowLayoutPath);
  WindowLayoutState& s = p.periphery.layout;
  // Must precede ApplyWindowLayout, which takes its values from s.layout.
  s.layout = s.design;
  s.layoutRemembered = 0;
  CheckN34(p, false);
  ApplyWindowLayout(p);
}

void N34Click(Program& p) {
  SaveWindowLayout(p, 1);
  p.periphery.layout.layoutRemembered = 1;
  CheckN34(p, true);
}

void WireWindowLayoutMenu(Program& program) {
  Program* p = &program;
  program.form().N33->OnClick = [p] { N33Click(*p); };
  program.form().N34->OnClick = [p] { N34Click(*p); };
}

}  // namespace kv
