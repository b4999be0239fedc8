#include "ui/qt_busy_waiter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

#include <exception>
#include <thread>

namespace kv {
namespace {

// A window must not close in the middle of a command: its close query
// would run inside the command.
class CloseHolder final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      event->ignore();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void QtBusyWaiter::Run(const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    work();
    return;
  }
  QEventLoop loop;
  CloseHolder holder;
  app->installEventFilter(&holder);
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    // Queued: the loop ends once it runs, also when the work ended first.
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  app->removeEventFilter(&holder);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kv
