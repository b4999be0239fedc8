#pragma once
// The running program with its window: Qt, the program settings, the real
// platform services, then the core entry (single instance, FormCreate) with
// the window and its event loop as the message loop. main() is only this
// call.

#include <functional>

namespace kv {

class FormView;

// Runs the program; returns its exit code. WHEN_SHOWN, when set, runs once
// from the event loop after the window is shown (tests drive the window
// from there).
int RunProgram(int argc, char** argv, const std::function<void(FormView&)>& whenShown = {});

}  // namespace kv
