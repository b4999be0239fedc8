#include "ui/run_program.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <string_view>

#include "formats/operation_log.h"
#include "platform/files.h"
#include "platform/ftp_client.h"
#include "platform/http_client.h"
#include "platform/posix_files.h"
#include "platform/real_services.h"
#include "platform/settings.h"
#include "program/program.h"
#include "startup/program_entry.h"
#include "ui/form_view.h"
#include "ui/qt_busy_waiter.h"
#include "ui/qt_fonts.h"
#include "ui/qt_message_boxes.h"
#include "ui/qt_text.h"

namespace kv {

int RunProgram(int argc, char** argv, const std::function<void(FormView&)>& whenShown) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kv41bibentry"));
  // Dialogs and menus in the Japanese gothic at the desktop's size.
  QApplication::setFont(DesignFont(u"ＭＳ Ｐゴシック", 12));

  // The command line as the program sees it (Qt has taken its own options).
  std::vector<std::u16string> args;
  const QStringList qtArgs = QCoreApplication::arguments();
  for (qsizetype i = 1; i < qtArgs.size(); ++i) args.push_back(ToU16(qtArgs[i]));

  ProgramSettings settings = DefaultProgramSettings();
  std::string error;
  if (!LoadProgramSettings(std::string(), settings, error)) {
    // Faulty keys keep their defaults; the program runs on.
    std::fprintf(stderr, "kv41bibentry: %s\n", error.c_str());
  }

  PosixSystemInfo system;
  DriveMap drives(settings.dosdevices, settings.defaultDrive);
  // The local drive C: is the terminal's own; "\..." paths resolve on the
  // drive that holds the working folder.
  drives.EnsureLocalDrive();
  drives.SetCurrentDrive(drives.DriveOf(system.WorkingFolder()));
  PosixFiles files(drives);
  SystemClock clock;
  PosixLauncher launcher(system.WorkingFolder(), [&files](std::u16string_view path) {
    return files.HostPath(path);
  });
  CurlHttpClient http(settings);
  // A transfer session that went without TLS is written to the operation
  // log of the running program (never with a secret: the client's line
  // names only the host).
  Program* running = nullptr;
  CurlFtpClient ftp(settings, [&running](std::u16string line) {
    if (running == nullptr) return;
    WriteLogLine(running->services(), running->log, 6, u"985", u"985", u"FTP平文接続", line);
  });
  FlockInstanceGuard instance;
  QtMessageBoxes boxes;
  QtBusyWaiter waiter;

  Services platform;
  platform.messages = &boxes;
  platform.clock = &clock;
  platform.launcher = &launcher;
  platform.system = &system;
  platform.files = &files;
  platform.http = &http;
  platform.ftp = &ftp;
  platform.instance = &instance;
  platform.settings = &settings;
  platform.waiter = &waiter;

  EntryHooks hooks;
  hooks.beforeCreate = [&running](Program& program) {
    running = &program;
    const QRect desktop = QGuiApplication::primaryScreen() != nullptr
                              ? QGuiApplication::primaryScreen()->geometry()
                              : QRect(0, 0, 1920, 1080);
    program.app.desktopWidth = desktop.right() + 1;
    program.app.desktopHeight = desktop.bottom() + 1;
  };
  hooks.messageLoop = [&boxes, &qapp, &whenShown](Program& program) {
    FormView view(program.form());
    boxes.SetParentWindow(&view);
    // Queued: the form may close before the event loop runs (a start-up
    // that stops at the first activation).
    QObject::connect(&view, &FormView::closed, &qapp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    view.PlaceAtStart();
    view.show();
    view.raise();
    view.activateWindow();
    if (whenShown) QTimer::singleShot(0, &view, [&view, &whenShown] { whenShown(view); });
    // FormActivate and FormCloseQuery run inside, through the form's events.
    QApplication::exec();
    boxes.SetParentWindow(nullptr);
  };
  return RunProgramCore(platform, args, hooks);
}

}  // namespace kv
