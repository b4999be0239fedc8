// The program with its window, run in a child process as main() runs it,
// on a terminal's drive tree: the start-up reads the tree, the window comes
// up and its close runs the close steps; a start-up that stops closes the
// window at its first activation and returns to the program named for it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "ui/form_view.h"
#include "ui/run_program.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// A copy of the second terminal's tree as the program's drive folders, a
// settings file naming them, and the working folder on D:.
void PrepareTree(const std::string& root) {
  const fs::path dos = fs::path(root) / "dosdevices";
  const fs::path fixture = fs::path(KV_TEST_FIXTURES) / "trees" / "second_terminal";
  fs::create_directories(dos);
  fs::copy(fixture / "c", dos / "c:", fs::copy_options::recursive);
  fs::copy(fixture / "d", dos / "d:", fs::copy_options::recursive);
  // Every level, so the start and end lines (level 0) are written too.
  std::ofstream(dos / "d:" / "KURAVELGYO" / "KVI" / "logenv41.txt", std::ios::binary)
      << "19,0,11111111,3\r\n";
  const std::string conf = root + "/settings.conf";
  std::ofstream(conf) << "home = " << root << "\ndosdevices = " << dos.string() << "\n";
  setenv("KV41_SETTINGS", conf.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (::chdir((dos / "d:").c_str()) != 0) std::abort();
}

int Run(std::vector<std::string> args, const std::function<void(FormView&)>& whenShown) {
  args.insert(args.begin(), "kv41bibentry");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return RunProgram(static_cast<int>(args.size()), argv.data(), whenShown);
}

KV_CHILD("window-start-and-close", args) {
  PrepareTree(args.at(0));
  bool shown = false;
  int rc = Run({"19"}, [&shown](FormView& view) {
    shown = view.isVisible();
    view.close();
  });
  return rc == 0 && shown ? 0 : 1;
}

KV_CHILD("window-early-stop", args) {
  PrepareTree(args.at(0));
  // No order hand-over file: the start-up goes on, the first activation
  // closes the window, and the close tries the order book. Neither it nor
  // the menu updater is installed here, so an error box names them; the
  // librarian's OK is a close of the box.
  static QString boxText;
  int rc = Run({"19", "ha"}, [](FormView&) {
    auto* closer = new QTimer(qApp);
    QObject::connect(closer, &QTimer::timeout, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxText = box->text();
        box->close();
      }
    });
    closer->start(20);
  });
  if (rc != 0) return 1;
  return boxText.contains(QStringLiteral("kv41order.exe")) &&
                 boxText.contains(QStringLiteral("kv41autoupdate.exe"))
             ? 0
             : 2;
}

std::string ReadLogs(const std::string& root) {
  std::string all;
  const fs::path logs = fs::path(root) / "dosdevices" / "d:" / "KURAVELGYO" / "KVLGS41";
  if (!fs::exists(logs)) return all;
  for (const auto& entry : fs::directory_iterator(logs)) {
    std::ifstream in(entry.path(), std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), {});
  }
  return all;
}

TEST(RunProgramTest, TheWindowComesUpOnATerminalTreeAndClosesThroughTheCloseSteps) {
  kvtest::TempDir dir("kv-window");
  pid_t pid = kvtest::StartChild("window-start-and-close", {dir.path()});
  EXPECT_EQ(kvtest::WaitChild(pid), 0);
  const std::string logs = ReadLogs(dir.path());
  // Start (site 106) and end (site 117) lines of program 19.
  EXPECT_NE(logs.find(",19,106,002,"), std::string::npos) << logs;
  EXPECT_NE(logs.find(",19,117,003,"), std::string::npos) << logs;
}

TEST(RunProgramTest, AStartUpThatStopsClosesTheWindowAndReturnsToTheOrderBook) {
  kvtest::TempDir dir("kv-window");
  pid_t pid = kvtest::StartChild("window-early-stop", {dir.path()});
  EXPECT_EQ(kvtest::WaitChild(pid), 0);
  const std::string logs = ReadLogs(dir.path());
  EXPECT_NE(logs.find(",19,101,655,"), std::string::npos) << logs;
  EXPECT_NE(logs.find(",19,118,004,"), std::string::npos) << logs;
  // Neither program could be started from the test's tree: both are logged.
  EXPECT_NE(logs.find(",19,970,964,"), std::string::npos) << logs;
}

}  // namespace
}  // namespace kv
