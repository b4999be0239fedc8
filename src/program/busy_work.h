#pragma once
// Slow work of a command - file and network work, lock waits, pauses - that
// must not stop the window: through the window's busy waiter, so that the
// window keeps painting while user input is held back. With the inline
// waiter (the headless driver, the tests) the work runs at once, as a plain
// call.
#include <functional>

namespace kv {

class Program;

// Runs WORK to its end. WORK may use the services and the record store's
// context (its locks, files and waits) but changes nothing of the form
// itself: while it runs, the store's form effects (the waiting sign
// `Lhaitawait`, a lock file's error box, the refused-lock warning) and every
// message box of the services are carried out on the window's thread.
void RunBusyWork(Program& program, const std::function<void()>& work);

}  // namespace kv
