#include "program/busy_work.h"

#include <optional>
#include <string>
#include <utility>

#include "program/program.h"

namespace kv {
namespace {

// The services' message boxes, shown on the window's thread.
class WaitingThreadBoxes final : public MessageBoxes {
 public:
  WaitingThreadBoxes(BusyWaiter& waiter, MessageBoxes& inner) : waiter_(waiter), inner_(inner) {}
  MsgAnswer Show(MsgKind kind, std::u16string_view text,
                 std::u16string_view caption = {}) override {
    MsgAnswer answer = MsgAnswer::kCancel;
    waiter_.OnWaitingThread([&] { answer = inner_.Show(kind, text, caption); });
    return answer;
  }

 private:
  BusyWaiter& waiter_;
  MessageBoxes& inner_;
};

// EFFECT run on the window's thread while a work waits for it; an empty one
// stays empty.
template <typename... Args>
std::function<void(Args...)> HandedBack(BusyWaiter& waiter,
                                        const std::function<void(Args...)>& effect) {
  if (!effect) return effect;
  return [&waiter, effect](Args... args) {
    waiter.OnWaitingThread([&] { effect(args...); });
  };
}

// The store's form effects and the message boxes handed to the window's
// thread for as long as one work runs, and given back after it.
class WaitingThreadEffects {
 public:
  WaitingThreadEffects(Program& program, BusyWaiter& waiter)
      : services_(program.services()), store_(program.store) {
    savedBoxes_ = services_.messages;
    savedWait_ = store_.haitaWait;
    savedError_ = store_.fileError;
    savedRefused_ = store_.lockRefused;
    boxes_.emplace(waiter, *savedBoxes_);
    services_.messages = &*boxes_;
    // The waiting sign, a lock file's error box and the refused-lock
    // warning, as every other box, on the window's thread.
    store_.haitaWait = HandedBack(waiter, savedWait_);
    store_.fileError = HandedBack(waiter, savedError_);
    store_.lockRefused = HandedBack(waiter, savedRefused_);
  }
  ~WaitingThreadEffects() {
    services_.messages = savedBoxes_;
    store_.haitaWait = std::move(savedWait_);
    store_.fileError = std::move(savedError_);
    store_.lockRefused = std::move(savedRefused_);
  }
  WaitingThreadEffects(const WaitingThreadEffects&) = delete;
  WaitingThreadEffects& operator=(const WaitingThreadEffects&) = delete;

 private:
  Services& services_;
  StoreContext& store_;
  MessageBoxes* savedBoxes_ = nullptr;
  std::optional<WaitingThreadBoxes> boxes_;
  std::function<void(bool)> savedWait_;
  std::function<void(std::u16string_view)> savedError_;
  std::function<void(std::u16string_view, std::u16string_view)> savedRefused_;
};

}  // namespace

void RunBusyWork(Program& program, const std::function<void()>& work) {
  BusyWaiter& waiter = *program.services().waiter;
  WaitingThreadEffects effects(program, waiter);
  waiter.Run(work);
}

}  // namespace kv
