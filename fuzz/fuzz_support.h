#pragma once
// What the targets share: the input as the parsers take it, and a real drive
// tree for the loaders of the suite's settings files.
//
// The tree is made once per process in /dev/shm, else the temporary folder,
// is removed at the end, and is the same for every input: "C:" the local
// drive with the terminal's folders \KV41LENV and \kv41netEnv, and "E:" a
// shared drive holding the three top folders \KV41, \KURAVELDAT and
// \KURAVELGYO, the settings folder \KURAVELGYO\KVI and the log folder
// \KURAVELGYO\KVLGS41. A target writes the input as a file with InputFile,
// runs the real loader over PosixFiles and removes what it wrote, so every
// input starts from the same tree.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/store_context.h"
#include "platform/services.h"
#include "testing/test_services.h"

namespace kv {
class PosixFiles;
class TMainForm;
}

namespace kvfuzz {

// The input as bytes.
inline std::string_view Bytes(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input read as UTF-16LE units (a last odd byte is dropped), as the
// record slots hold their text.
std::u16string Utf16Le(const uint8_t* data, size_t size);

// The designed form, made once per process: building it takes far longer
// than any parser here, so the targets whose parser reads nothing of the
// form that it did not write itself for the same input (or that the
// program's own reset before it, which the target runs too, clears) share
// it. A target whose outcome depends on the form's earlier state (check
// boxes whose click handlers run only on a change) makes its own.
kv::TMainForm& SharedForm();

// The shared drive of the tree, as the drive list names it.
inline constexpr std::u16string_view kSharedDrive = u"E:";

// The drive tree of this process.
kv::PosixFiles& TreeFiles();

// The services of one input: the tree's files, message boxes answered OK, a
// manual clock and fixed computer and user names. Make one per input, so
// that nothing shown or slept for one input is kept for the next.
struct FuzzServices {
  FuzzServices();
  FuzzServices(const FuzzServices&) = delete;
  FuzzServices& operator=(const FuzzServices&) = delete;

  kv::ScriptedMessageBoxes boxes;
  kv::ManualClock clock;
  kv::FixedSystemInfo system{u"PC-FUZZ", u"fuzzer", "/"};
  kv::Services services;
  // Shared data and lock folders on E:, lock level 0, terminal 1.
  kv::StoreContext store{services, std::u16string(kSharedDrive), std::u16string(kSharedDrive),
                         0, 5, 1, {}, {}, {}};
};

// Writes BYTES as the file WIN_PATH of the tree and removes it again when
// the value goes out of scope.
class InputFile {
 public:
  InputFile(std::u16string_view winPath, std::string_view bytes);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

 private:
  std::u16string path_;
};

}  // namespace kvfuzz
