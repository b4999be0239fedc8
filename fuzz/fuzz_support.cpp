/*
 * Gives the fuzz targets one drive tree and one form per process, each a function-local static
 * built on first call. FuzzServices joins fresh fakes to the shared files, while InputFile puts a
 * file in that same tree for as long as it is in scope. A failed setup step aborts, since going on
 * would run a target without its input.
 */
#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "form/main_form.h"
#include "platform/posix_files.h"

namespace kvfuzz {
namespace {

namespace fs = std::filesystem;

// A memory file system when there is one: the loaders' whole-file writes
// flush to the disk, which there costs nothing.
fs::path TreeParent() {
  std::error_code error;
  // The error_code overload makes a missing folder count as false instead of throwing; access then
  // rules out one that exists but cannot be written.
  if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path();
}

class DriveTree {
 public:
  DriveTree() {
    std::string pattern = (TreeParent() / "kv-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("kv-fuzz: mkdtemp");
      std::abort();
    }
    root_ = pattern;
    const fs::path dosdevices = fs::path(root_) / "dosdevices";
    for (const char* folder : {"KV41LENV", "kv41netEnv"}) {
      fs::create_directories(dosdevices / "c:" / folder);
    }
    for (const char* folder : {"KV41", "KURAVELDAT", "KURAVELGYO/KVI", "KURAVELGYO/KVLGS41"}) {
      fs::create_directories(dosdevices / "e:" / folder);
    }
    files_ = std::make_unique<kv::PosixFiles>(kv::DriveMap(dosdevices.string()));
  }
  ~DriveTree() {
    // Errors are dropped because an exception leaving a destructor would end the process.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  kv::PosixFiles& Files() { return *files_; }

 private:
  std::string root_;
  std::unique_ptr<kv::PosixFiles> files_;
};

}  // namespace

std::u16string Utf16Le(const uint8_t* data, size_t size) {
  std::u16string text;
  text.reserve(size / 2);
  // Testing i + 1 avoids size - 1, which would wrap when size is 0. Five bytes give two units.
  for (size_t i = 0; i + 1 < size; i += 2) {
    // Low byte first: 0x42 0x30 becomes 0x3042.
    text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  return text;
}

kv::PosixFiles& TreeFiles() {
  static DriveTree tree;
  return tree.Files();
}

kv::TMainForm& SharedForm() {
  static kv::TMainForm form;
  return form;
}

FuzzServices::FuzzServices() {
  // Apart from files, these point into this object itself, so a copy would point at the original's
  // members.
  services.files = &TreeFiles();
  services.messages = &boxes;
  services.clock = &clock;
  services.system = &system;
}

InputFile::InputFile(std::u16string_view winPath, std::string_view bytes) : path_(winPath) {
  if (TreeFiles().ReplaceWhole(path_, bytes) != kv::FileStatus::kOk) {
    std::fprintf(stderr, "kv-fuzz: cannot write the input file\n");
    std::abort();
  }
}

InputFile::~InputFile() { TreeFiles().Delete(path_); }

}  // namespace kvfuzz
