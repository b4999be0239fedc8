#include "ui/run_program.h"

#include <QApplication>
#include <cstdio>
#include <optional>
#include <string_view>

#include "app/program.h"
#include "platform/files.h"
#include "platform/ftp_client.h"
#include "platform/http_client.h"
#include "platform/posix_files.h"
#include "platform/real_services.h"
#include "platform/settings.h"
#include "ui/form_view.h"
#include "ui/qt_fonts.h"
#include "ui/qt_message_boxes.h"
#include "ui/qt_text.h"

namespace kv {

int RunProgram(int argc, char** argv, const ProgramHooks& hooks) {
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

  PosixFiles files(DriveMap(settings.dosdevices, settings.defaultDrive));
  SystemClock clock;
  PosixSystemInfo system;
  PosixLauncher launcher(system.WorkingFolder(), [&files](std::u16string_view path) {
    return files.HostPath(path);
  });
  CurlHttpClient http(settings);
  CurlFtpClient ftp(settings, FtpLogSink());
  FlockInstanceGuard instance;
  QtMessageBoxes boxes;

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

  Program program(platform);
  FormView view(program.form());
  boxes.SetParentWindow(&view);
  // Queued: the form may close before the event loop runs (a start-up that
  // stops at the first activation).
  QObject::connect(&view, &FormView::closed, &qapp, &QCoreApplication::quit,
                   Qt::QueuedConnection);

  // ---- FormCreate ----
  if (hooks.formCreate && !hooks.formCreate(program, args)) return 0;
  if (program.form().Closed()) return 0;

  view.PlaceAtStart();
  view.show();
  if (!program.form().Closed()) {
    view.raise();
    view.activateWindow();
  }
  // ---- The message loop; FormActivate and FormCloseQuery run inside ----
  return QApplication::exec();
}

}  // namespace kv
