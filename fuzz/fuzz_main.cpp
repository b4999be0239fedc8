// The libFuzzer entry of one target; KV_FUZZ_TARGET names it at compile
// time (one program per target, see fuzz/CMakeLists.txt).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_targets.h"

#ifndef KV_FUZZ_TARGET
#error "KV_FUZZ_TARGET must name a fuzz target"
#endif

namespace {

const kvfuzz::FuzzTarget& Target() {
  static const kvfuzz::FuzzTarget* const target = [] {
    const kvfuzz::FuzzTarget* found = kvfuzz::FindFuzzTarget(KV_FUZZ_TARGET);
    if (found == nullptr) {
      std::fprintf(stderr, "no fuzz target %s\n", KV_FUZZ_TARGET);
      std::abort();
    }
    return found;
  }();
  return *target;
}

}  // namespace

// Adds the target's -max_len unless the command line gives one.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return 0;
  }
  static std::vector<std::string> storage;
  static std::vector<char*> args;
  storage.assign(*argv, *argv + *argc);
  storage.push_back("-max_len=" + std::to_string(Target().maxLength));
  for (std::string& arg : storage) args.push_back(arg.data());
  args.push_back(nullptr);
  *argc = static_cast<int>(storage.size());
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Target().run(data, size);
  return 0;
}
