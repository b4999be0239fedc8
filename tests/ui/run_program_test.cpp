// The program with its window, run in a child process as main() runs it:
// the command line reaches the creation hook, the first activation fires
// the form's OnActivate, and closing the form ends the event loop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program.h"
#include "support/child_process.h"
#include "ui/run_program.h"

namespace kv {
namespace {

// Keeps the child away from the user's own settings file.
void UseNoSettings() {
  std::string path = (std::filesystem::temp_directory_path() / "kv_ui_no_settings.conf").string();
  setenv("KV41_SETTINGS", path.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

KV_CHILD("run-and-close-on-activate", args) {
  UseNoSettings();
  std::vector<std::string> all = {"kv41bibentry"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = Argv(all);
  int argc = static_cast<int>(all.size());
  int activations = 0;
  bool argsSeen = false;
  ProgramHooks hooks;
  hooks.formCreate = [&](Program& program, const std::vector<std::u16string>& got) {
    argsSeen = got == std::vector<std::u16string>{u"19", u"123"};
    TMainForm& form = program.form();
    form.OnActivate = [&activations, &form] {
      ++activations;
      form.Close();
    };
    return true;
  };
  int rc = RunProgram(argc, argv.data(), hooks);
  if (rc != 0) return 10 + rc;
  if (!argsSeen) return 2;
  if (activations != 1) return 30 + activations;
  return 0;
}

KV_CHILD("run-and-stop-at-create", args) {
  UseNoSettings();
  std::vector<std::string> all = {"kv41bibentry"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = Argv(all);
  ProgramHooks hooks;
  bool activated = false;
  hooks.formCreate = [&](Program& program, const std::vector<std::u16string>&) {
    program.form().OnActivate = [&] { activated = true; };
    return false;  // a start-up that stops before the window shows
  };
  int rc = RunProgram(static_cast<int>(all.size()), argv.data(), hooks);
  return rc == 0 && !activated ? 0 : 1;
}

TEST(RunProgramTest, FirstActivationRunsAndClosingTheFormEndsTheLoop) {
  pid_t pid = kvtest::StartChild("run-and-close-on-activate", {"19", "123"});
  EXPECT_EQ(kvtest::WaitChild(pid), 0);
}

TEST(RunProgramTest, CreationHookCanEndTheProgramBeforeTheWindowShows) {
  pid_t pid = kvtest::StartChild("run-and-stop-at-create", {"7"});
  EXPECT_EQ(kvtest::WaitChild(pid), 0);
}

}  // namespace
}  // namespace kv
