// Names matched without regard to case while another process makes,
// removes and re-cases them between our calls; a folder full of other names
// read once.
#include "platform/folder_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host_tree.h"
#include "platform/posix_files.h"
#include "platform/text.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using kvtest::Put;
using kvtest::Slurp;


// args: "put" PATH BYTES | "rename" FROM TO | "remove" PATH, on host paths.
KV_CHILD("names-change", args) {
  if (args.at(0) == "put") {
    std::ofstream(args.at(1), std::ios::binary) << args.at(2);
    return 0;
  }
  if (args.at(0) == "rename") return std::rename(args.at(1).c_str(), args.at(2).c_str()) == 0 ? 0 : 1;
  if (args.at(0) == "remove") return ::unlink(args.at(1).c_str()) == 0 ? 0 : 1;
  return 2;
}

// Another process changes the folder, and is done before our next call.
void Other(const std::vector<std::string>& args) {
  ASSERT_EQ(kvtest::WaitChild(kvtest::StartChild("names-change", args)), 0);
}

// Runs once with the names kept by change notices (a local folder) and once
// as on a network share with whole-second stamps and no notices.
class FolderNamesTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    fs::create_directories(Host(""));
    // Other terminals' locks: enough that a folder read shows.
    for (int n = 100; n < 400; ++n) {
      std::ofstream(Host("ZN" + std::to_string(n) + "_H.txt")) << "3\r\n";
    }
    files_ = std::make_unique<PosixFiles>(DriveMap(root_ + "/dosdevices"));
    Names().UseShareStampsForTest(GetParam());
  }
  FolderNames& Names() { return files_->Drives().Tree().Names(); }
  std::string Host(const std::string& name) const {
    return root_ + "/dosdevices/d:/KURAVELGYO/HAITA41/" + name;
  }
  std::u16string Lock(const char* name) {
    return u"D:\\KURAVELGYO\\HAITA41\\" + FromUtf8(name) + u"_H.txt";
  }
  std::string Read(const char* name) {
    std::string bytes;
    return files_->ReadWhole(Lock(name), bytes) == FileStatus::kOk ? bytes : "<none>";
  }

  kvtest::TempDir temp_{"kvnames"};
  const std::string root_ = temp_.path();
  std::unique_ptr<PosixFiles> files_;
};

TEST_P(FolderNamesTest, AnotherProcessMakesRemovesAndRecasesNamesBetweenOurCalls) {
  EXPECT_FALSE(files_->Exists(Lock("ZN5")));

  // Made in another spelling: found by every call, and no second lock made.
  Other({"put", Host("zn5_h.TXT"), "3\r\n"});
  EXPECT_TRUE(files_->Exists(Lock("ZN5")));
  EXPECT_EQ(Read("ZN5"), "3\r\n");
  EXPECT_EQ(files_->CreateLockFile(Lock("ZN5"), "7\r\n"), FileStatus::kExists);
  EXPECT_FALSE(fs::exists(Host("ZN5_H.txt")));

  // Re-cased: found under its new name; the delete removes that one.
  Other({"rename", Host("zn5_h.TXT"), Host("Zn5_H.txt")});
  EXPECT_EQ(files_->HostPath(Lock("ZN5")), Host("Zn5_H.txt"));
  EXPECT_EQ(Read("ZN5"), "3\r\n");
  ASSERT_EQ(files_->Delete(Lock("ZN5")), FileStatus::kOk);
  EXPECT_FALSE(fs::exists(Host("Zn5_H.txt")));
  EXPECT_FALSE(files_->Exists(Lock("ZN5")));

  // Ours, re-cased by the other: still ours to read and release.
  ASSERT_EQ(files_->CreateLockFile(Lock("ZN5"), "7\r\n"), FileStatus::kOk);
  Other({"rename", Host("ZN5_H.txt"), Host("zn5_H.TXT")});
  EXPECT_EQ(Read("ZN5"), "7\r\n");
  ASSERT_EQ(files_->Delete(Lock("ZN5")), FileStatus::kOk);
  EXPECT_FALSE(fs::exists(Host("zn5_H.TXT")));

  // A change of our own, then one of the other's right after it.
  ASSERT_EQ(files_->CreateLockFile(Lock("ZN6"), "7\r\n"), FileStatus::kOk);
  Other({"put", Host("zn7_h.txt"), "3\r\n"});
  EXPECT_EQ(files_->CreateLockFile(Lock("ZN7"), "7\r\n"), FileStatus::kExists);
  Other({"remove", Host("zn7_h.txt")});
  EXPECT_EQ(files_->CreateLockFile(Lock("ZN7"), "7\r\n"), FileStatus::kOk);
  EXPECT_EQ(Slurp(Host("ZN7_H.txt")), "7\r\n");

  // Two spellings on a file system that keeps case: the exact one, else the
  // first in byte order.
  Other({"put", Host("zn8_H.txt"), "lower"});
  Other({"put", Host("ZN8_h.txt"), "upper"});
  EXPECT_EQ(Read("ZN8"), "upper");  // "ZN8_h.txt" < "zn8_H.txt"
  Other({"put", Host("ZN8_H.txt"), "exact"});
  EXPECT_EQ(Read("ZN8"), "exact");
  Other({"remove", Host("ZN8_H.txt")});
  Other({"remove", Host("ZN8_h.txt")});
  EXPECT_EQ(Read("ZN8"), "lower");

  // On a local folder the change notices kept the names: read once, however
  // often the folder changed. A share's folder is read again after each
  // change made elsewhere.
  if (GetParam()) {
    EXPECT_GT(Names().ReadsForTest(), 5);
  } else {
    EXPECT_EQ(Names().ReadsForTest(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(LocalAndShare, FolderNamesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Share" : "Local"; });

TEST(FoldNameTest, LowerCaseKeys) {
  EXPECT_EQ(FoldName("ZN5_H.txt"), "zn5_h.txt");
  EXPECT_EQ(FoldName("ＡＢＣ複本41"), "ａｂｃ複本41");
  EXPECT_EQ(FoldName(""), "");
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// More folders looked into than the names keep listings for: the oldest
// listings are let go while new ones are read, and every name is still
// found in its other spelling (the index-key tree has thousands of folders).
TEST(FolderNamesEvictionTest, ManyFoldersReadInTurn) {
  kvtest::TempDir temp{"kvnames"};
  const std::string drive = temp.path() + "/dosdevices/d:";
  for (int n = 0; n < 150; ++n) {
    const std::string folder = drive + "/IDX/F" + std::to_string(n);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/Key.txt") << n;
  }
  PosixFiles files(DriveMap(temp.path() + "/dosdevices"));
  for (int round = 0; round < 2; ++round) {
    for (int n = 0; n < 150; ++n) {
      std::string bytes;
      const std::u16string path = u"D:\\idx\\f" + IntText(n) + u"\\KEY.TXT";
      ASSERT_EQ(files.ReadWhole(path, bytes), FileStatus::kOk) << n;
      EXPECT_EQ(bytes, std::to_string(n));
    }
  }
}

}  // namespace
}  // namespace kv
