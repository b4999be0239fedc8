#pragma once
// A real drive tree in a temporary folder for the record store's tests:
// dosdevices with "c:" (the business-data drive, lock folder) and "d:" (the
// data drive), PosixFiles over it, a manual clock and scripted boxes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formats/store_context.h"
#include "formats/store_state.h"
#include "platform/files.h"
#include "platform/posix_files.h"
#include "platform/text.h"
#include "testing/test_services.h"

namespace kvtest {

// UTF-16LE bytes of TEXT.
inline std::string Utf16Le(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// A Files that forwards every call; tests override what they break or count.
class ForwardingFiles : public kv::Files {
 public:
  explicit ForwardingFiles(kv::Files& inner) : inner_(inner) {}
  std::optional<std::string> HostPath(std::u16string_view p) const override {
    return inner_.HostPath(p);
  }
  bool Exists(std::u16string_view p) override { return inner_.Exists(p); }
  bool FolderExists(std::u16string_view p) override { return inner_.FolderExists(p); }
  int64_t Size(std::u16string_view p) override { return inner_.Size(p); }
  kv::FileStatus ReadWhole(std::u16string_view p, std::string& b) override {
    return inner_.ReadWhole(p, b);
  }
  kv::FileStatus ReplaceWhole(std::u16string_view p, std::string_view b) override {
    return inner_.ReplaceWhole(p, b);
  }
  kv::FileStatus Append(std::u16string_view p, std::string_view b) override {
    return inner_.Append(p, b);
  }
  kv::FileStatus ReadAt(std::u16string_view p, int64_t o, size_t n, std::string& b) override {
    return inner_.ReadAt(p, o, n, b);
  }
  kv::FileStatus WriteAt(std::u16string_view p, int64_t o, std::string_view b) override {
    return inner_.WriteAt(p, o, b);
  }
  kv::FileStatus CreateExclusive(std::u16string_view p, std::string_view b) override {
    return inner_.CreateExclusive(p, b);
  }
  kv::FileStatus CreateLockFile(std::u16string_view p, std::string_view b) override {
    return inner_.CreateLockFile(p, b);
  }
  kv::FileStatus ReplaceLockFile(std::u16string_view p, std::string_view b) override {
    return inner_.ReplaceLockFile(p, b);
  }
  kv::FileStatus Delete(std::u16string_view p) override { return inner_.Delete(p); }
  kv::FileStatus MakeFolders(std::u16string_view p) override { return inner_.MakeFolders(p); }
  std::vector<std::u16string> List(std::u16string_view f) override { return inner_.List(f); }
  kv::FileLock LockFile(std::u16string_view p, bool create) override {
    return inner_.LockFile(p, create);
  }

 protected:
  kv::Files& inner_;
};

// The drive tree. ROOT is removed at the end.
class DriveTree {
 public:
  DriveTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvstoreXXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    dosdevices_ = root_ + "/dosdevices";
    std::filesystem::create_directories(dosdevices_ + "/c:");
    std::filesystem::create_directories(dosdevices_ + "/d:");
    files_ = std::make_unique<kv::PosixFiles>(kv::DriveMap(dosdevices_));
    for (auto folder : {u"D:\\KURAVELDAT\\ZBDATA41", u"D:\\KURAVELDAT\\ZLDATA41",
                        u"D:\\KURAVELDAT\\KZFLAG41", u"C:\\KURAVELGYO\\HAITA41"}) {
      files_->MakeFolders(folder);
    }
  }
  // A tree made by another process: only the files over it.
  explicit DriveTree(std::string root, bool /*adopt*/)
      : root_(std::move(root)), dosdevices_(root_ + "/dosdevices"), owner_(false) {
    files_ = std::make_unique<kv::PosixFiles>(kv::DriveMap(dosdevices_));
  }
  ~DriveTree() {
    if (owner_) std::filesystem::remove_all(root_);
  }
  DriveTree(const DriveTree&) = delete;
  DriveTree& operator=(const DriveTree&) = delete;

  const std::string& Root() const { return root_; }
  kv::PosixFiles& Files() { return *files_; }

  std::string Host(std::u16string_view winPath) const {
    auto host = files_->HostPath(winPath);
    return host ? *host : std::string();
  }
  bool HostExists(std::u16string_view winPath) const {
    return std::filesystem::exists(Host(winPath));
  }
  std::string ReadHost(std::u16string_view winPath) const {
    std::ifstream in(Host(winPath), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteHost(std::u16string_view winPath, std::string_view bytes) const {
    std::ofstream out(Host(winPath), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void TruncateHost(std::u16string_view winPath, uintmax_t size) const {
    std::filesystem::resize_file(Host(winPath), size);
  }

 private:
  std::string root_;
  std::string dosdevices_;
  bool owner_ = true;
  std::unique_ptr<kv::PosixFiles> files_;
};

// Services and a store context over a drive tree: data drive "D:", lock
// folder on "C:", lock level 3, retry count 5, terminal 7.
class StoreFixture : public ::testing::Test {
 protected:
  StoreFixture() {
    services.files = &tree.Files();
    services.clock = &clock;
    services.messages = &boxes;
    ctx = std::make_unique<kv::StoreContext>(kv::StoreContext{services, u"D:", u"C:", 3, 5, 7,
                                                              {}, {}, {}});
    ctx->haitaWait = [this](bool shown) { waitSigns.push_back(shown); };
  }

  // Routes the store's file calls through FILES (a decorator of the tree's).
  void UseFiles(kv::Files& files) { services.files = &files; }

  std::u16string LockPath(std::u16string_view name) const {
    return u"C:\\KURAVELGYO\\HAITA41\\" + std::u16string(name) + u"_H.txt";
  }
  // A lock file as another terminal leaves it.
  void PlaceLock(std::u16string_view name, std::string_view content) {
    tree.WriteHost(LockPath(name), content);
  }

  DriveTree tree;
  kv::ManualClock clock;
  kv::ScriptedMessageBoxes boxes;
  kv::Services services;
  std::unique_ptr<kv::StoreContext> ctx;
  kv::StoreState state;
  std::vector<bool> waitSigns;
};

}  // namespace kvtest
