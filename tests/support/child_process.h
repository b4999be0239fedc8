#pragma once
// Real second processes for tests where the race or the crash between two
// processes is the point. A child body is registered by name; the test
// program starts itself again with --kv-child=NAME and the body runs there.
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kvtest {

using ChildBody = std::function<int(const std::vector<std::string>& args)>;

// Registers a child body; use at namespace scope through KV_CHILD.
bool RegisterChild(const std::string& name, ChildBody body);

// Called from main: runs the child named on the command line and returns
// its exit code, or -1 when this is no child run.
int RunChildIfAsked(int argc, char** argv);

// Starts this test program as child NAME with ARGS; returns its pid.
pid_t StartChild(const std::string& name, const std::vector<std::string>& args = {});

// Waits for the child; returns its exit code, or 128 + signal.
int WaitChild(pid_t pid);

}  // namespace kvtest

#define KV_CHILD_CAT2(a, b) a##b
#define KV_CHILD_CAT(a, b) KV_CHILD_CAT2(a, b)
#define KV_CHILD(name, args)                                                       \
  static int KV_CHILD_CAT(kvChildBody_, __LINE__)(const std::vector<std::string>&); \
  static const bool KV_CHILD_CAT(kvChildReg_, __LINE__) =                           \
      ::kvtest::RegisterChild(name, KV_CHILD_CAT(kvChildBody_, __LINE__));          \
  static int KV_CHILD_CAT(kvChildBody_, __LINE__)(const std::vector<std::string>& args)
