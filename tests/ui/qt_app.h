#pragma once
// The one QApplication of the test program, made on first use. Tests run
// with QT_QPA_PLATFORM=offscreen: no window reaches a screen.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <ostream>
#include <string>

// Readable rectangles in failure messages.
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
}
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << "x" << s.height(); }

namespace kvtest {

inline QApplication& QtApp() {
  static int argc = 1;
  static char name[] = "kv_ui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

inline void ProcessEvents() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A key typed into W as the window system delivers it: press and release.
inline void TypeKey(QWidget* w, int key, const QString& text = {},
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(w, &release);
}

inline void TypeText(QWidget* w, const QString& text) {
  for (QChar c : text) {
    int key = c.toUpper().unicode();
    if (key >= 'A' && key <= 'Z') {
      TypeKey(w, key, QString(c));
    } else if (key >= '0' && key <= '9') {
      TypeKey(w, key, QString(c));
    } else {
      TypeKey(w, Qt::Key_unknown, QString(c));
    }
  }
}

// A left click at POS (the centre when none), press and release.
inline void Click(QWidget* w, QPoint pos = QPoint(-1, -1)) {
  if (pos.x() < 0) pos = w->rect().center();
  QPointF global = w->mapToGlobal(QPointF(pos));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

}  // namespace kvtest
