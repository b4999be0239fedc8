/*
 * Runs named functions in real second processes by starting the test program again. Registration
 * fills a map during static initialization; the new process finds its name in argv[1], looks it up
 * in its own copy of that map and returns the body's result. WaitChild then reads that result in
 * the parent as the exit code.
 */
#include "support/child_process.h"

#include <cstring>
#include <map>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kvtest {
namespace {
// The map is built on first use, so registrations from other source files work in whatever order
// their static initializers run.
std::map<std::string, ChildBody>& Registry() {
  static std::map<std::string, ChildBody> registry;
  return registry;
}
}  // namespace

bool RegisterChild(const std::string& name, ChildBody body) {
  Registry()[name] = std::move(body);
  return true;
}

int RunChildIfAsked(int argc, char** argv) {
  static const char kFlag[] = "--kv-child=";
  if (argc < 2 || std::strncmp(argv[1], kFlag, sizeof kFlag - 1) != 0) return -1;
  std::string name = argv[1] + sizeof kFlag - 1;
  auto it = Registry().find(name);
  if (it == Registry().end()) return 99;
  std::vector<std::string> args(argv + 2, argv + argc);
  return it->second(args);
}

pid_t StartChild(const std::string& name, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"/proc/self/exe", "--kv-child=" + name};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start child " + name);
  return pid;
}

int WaitChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace kvtest
