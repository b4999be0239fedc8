#include "ui/qt_busy_waiter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <exception>
#include <thread>

namespace kv {
namespace {

// A window must not close in the middle of a command: its close query
// would run inside the command. A message box that the work has the main
// thread show closes as it always does.
class CloseHolder final : public QObject {
 public:
  int stepsOpen = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close && stepsOpen == 0) {
      event->ignore();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

// The wait that the work of this thread belongs to; null on every thread
// but a work's.
struct Waiting {
  QEventLoop* loop = nullptr;
  CloseHolder* holder = nullptr;
};
thread_local Waiting tWaiting;

}  // namespace

void QtBusyWaiter::Run(const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) {
    work();
    return;
  }
  QEventLoop loop;
  CloseHolder holder;
  app->installEventFilter(&holder);
  std::exception_ptr failure;
  std::thread worker([&] {
    tWaiting = Waiting{&loop, &holder};
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    tWaiting = Waiting{};
    // Queued: the loop ends once it runs, also when the work ended first.
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  app->removeEventFilter(&holder);
  if (failure) std::rethrow_exception(failure);
}

void QtBusyWaiter::OnWaitingThread(const std::function<void()>& step) {
  const Waiting waiting = tWaiting;
  if (waiting.loop == nullptr) {
    step();
    return;
  }
  std::exception_ptr failure;
  // Blocking: the work goes on only once the main thread has run STEP
  // inside its wait.
  QMetaObject::invokeMethod(
      waiting.loop,
      [&] {
        ++waiting.holder->stepsOpen;
        try {
          step();
        } catch (...) {
          failure = std::current_exception();
        }
        --waiting.holder->stepsOpen;
      },
      Qt::BlockingQueuedConnection);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kv
