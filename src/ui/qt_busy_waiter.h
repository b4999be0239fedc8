#pragma once
// Slow work of the core (the page fetches of a lookup) on a thread of its
// own while the window keeps painting: the main thread waits in an event
// loop that holds back the user's input and refuses to close a window, so
// the model sees the work as one plain call, as the hourglass promises.
#include "platform/services.h"

namespace kv {

class QtBusyWaiter final : public BusyWaiter {
 public:
  // An exception of WORK comes out of Run on the calling thread.
  void Run(const std::function<void()>& work) override;
};

}  // namespace kv
