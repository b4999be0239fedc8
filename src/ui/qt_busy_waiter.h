#pragma once
// Slow work of the core (the page fetches of a lookup, the writes and
// pauses of the close) on a thread of its own while the window keeps
// painting: the main thread waits in an event loop that holds back the
// user's input and refuses to close a window, so the model sees the work as
// one plain call, as the hourglass promises. What the work must show or
// change on the form it hands back to the main thread (OnWaitingThread).
#include "platform/services.h"

namespace kv {

class QtBusyWaiter final : public BusyWaiter {
 public:
  // An exception of WORK comes out of Run on the calling thread. Called
  // from any thread but the application's, WORK runs at once on that
  // thread.
  void Run(const std::function<void()>& work) override;
  // An exception of STEP comes out on the work's thread.
  void OnWaitingThread(const std::function<void()>& step) override;
};

}  // namespace kv
