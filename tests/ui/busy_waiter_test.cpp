// The window's waiter: the work runs on another thread while the main
// thread keeps handling events (a timer fires meanwhile), user input and
// window closes are held back, the work's exception reaches the caller, and
// what the work hands back runs on the main thread (a dialog opened there
// closes as usual).
#include "ui/qt_busy_waiter.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

TEST(BusyWaiterTest, StepsHandedBackRunOnTheMainThreadWhileTheWorkWaits) {
  kvtest::QtApp();
  QtBusyWaiter waiter;
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::string> order;
  std::thread::id stepThread;
  int dialogResult = -1;
  waiter.Run([&] {
    order.push_back("work");
    waiter.OnWaitingThread([&] {
      stepThread = std::this_thread::get_id();
      order.push_back("step");
      // A box shown for the work: it closes, although window closes are
      // held back meanwhile.
      QDialog dialog;
      QTimer::singleShot(0, &dialog, [&] { dialog.accept(); });
      dialogResult = dialog.exec();
    });
    order.push_back("work again");
    EXPECT_THROW(waiter.OnWaitingThread([] { throw std::runtime_error("x"); }),
                 std::runtime_error);
  });
  EXPECT_EQ(stepThread, mainThread);
  EXPECT_EQ(order, (std::vector<std::string>{"work", "step", "work again"}));
  EXPECT_EQ(dialogResult, QDialog::Accepted);
  // Outside a work the step runs at once.
  int runs = 0;
  waiter.OnWaitingThread([&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace kv
