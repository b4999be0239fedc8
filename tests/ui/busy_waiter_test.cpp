// The window's waiter: the work runs on another thread while the main
// thread keeps handling events (a timer fires meanwhile), user input and
// window closes are held back, and the work's exception reaches the caller.
#include "ui/qt_busy_waiter.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "ui/qt_app.h"

namespace kv {
namespace {

TEST(BusyWaiterTest, WorkRunsOffTheMainThreadWhileEventsAreHandled) {
  kvtest::QtApp();
  QtBusyWaiter waiter;
  const std::thread::id mainThread = std::this_thread::get_id();
  std::thread::id workThread;
  std::atomic<bool> timerFired{false};
  QTimer::singleShot(0, [&] { timerFired = true; });
  waiter.Run([&] {
    workThread = std::this_thread::get_id();
    // Waits until the main thread has handled the timer: it paints meanwhile.
    for (int i = 0; i < 500 && !timerFired; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  EXPECT_NE(workThread, mainThread);
  EXPECT_TRUE(timerFired);
}

TEST(BusyWaiterTest, AWindowDoesNotCloseDuringTheWork) {
  kvtest::QtApp();
  QWidget window;
  window.show();
  QtBusyWaiter waiter;
  QTimer::singleShot(0, &window, [&] { window.close(); });
  std::atomic<bool> tried{false};
  QTimer::singleShot(0, [&] { tried = true; });
  waiter.Run([&] {
    for (int i = 0; i < 500 && !tried; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  EXPECT_TRUE(window.isVisible());
}

TEST(BusyWaiterTest, TheWorksExceptionComesBack) {
  kvtest::QtApp();
  QtBusyWaiter waiter;
  EXPECT_THROW(waiter.Run([] { throw std::runtime_error("x"); }), std::runtime_error);
  int runs = 0;
  waiter.Run([&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace kv
