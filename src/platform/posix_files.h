#pragma once
// The real file operations: POSIX calls on the host paths a DriveMap gives.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/temp_files.h"

namespace kv {

// The steps at which a test may make the system refuse a call (or kill the
// process) to see what a crash or a refusing share leaves behind.
enum class FileStep {
  kReplaceRename,   // ReplaceWhole: the temporary file is complete, before rename
  kCreateLink,      // CreateExclusive: the temporary file is complete, before link
  kCreateRename,    // CreateExclusive: before the no-replace rename
  kCreateDirect,    // CreateExclusive: before the plain exclusive create
};

class PosixFiles final : public Files {
 public:
  // A note for the operation log, e.g. that a rename was refused and the
  // file was rewritten in place.
  using LogFn = std::function<void(std::u16string)>;
  // Called before STEP on HOST_PATH; 0 lets the step run, an errno value
  // makes it fail with that error as if the system had refused it.
  using FaultHook = std::function<int(FileStep step, const std::string& hostPath)>;

  explicit PosixFiles(DriveMap drives, LogFn log = {});

  DriveMap& Drives() { return drives_; }
  const DriveMap& Drives() const { return drives_; }
  void SetLog(LogFn log) { log_ = std::move(log); }
  void SetFaultHookForTest(FaultHook hook) { fault_ = std::move(hook); }

  std::optional<std::string> HostPath(std::u16string_view winPath) const override;

  bool Exists(std::u16string_view path) override;
  bool FolderExists(std::u16string_view path) override;
  int64_t Size(std::u16string_view path) override;

  FileStatus ReadWhole(std::u16string_view path, std::string& bytes) override;
  FileStatus ReplaceWhole(std::u16string_view path, std::string_view bytes) override;
  FileStatus Append(std::u16string_view path, std::string_view bytes) override;

  FileStatus ReadAt(std::u16string_view path, int64_t offset, size_t size,
                    std::string& bytes) override;
  FileStatus WriteAt(std::u16string_view path, int64_t offset,
                     std::string_view bytes) override;

  FileStatus CreateExclusive(std::u16string_view path, std::string_view bytes) override;
  FileStatus CreateLockFile(std::u16string_view path, std::string_view bytes) override;
  FileStatus ReplaceLockFile(std::u16string_view path, std::string_view bytes) override;

  FileStatus Delete(std::u16string_view path) override;
  FileStatus MakeFolders(std::u16string_view path) override;
  // Leaves out "." and "..", and the temporary files of a replace or an
  // exclusive create in progress (or left by a crash).
  std::vector<std::u16string> List(std::u16string_view folder) override;

  FileLock LockFile(std::u16string_view path, bool create) override;

 private:
  struct Target;
  enum class Flush { kYes, kNo };

  std::optional<Target> Locate(std::u16string_view path);
  struct InFolder;
  FileStatus EnterFolder(std::u16string_view path, FileStatus root, bool write,
                         InFolder& place);
  bool Rematch(Target& target);
  bool RootMoved(Target& target);
  int Retried(Target& target, const std::function<int()>& open);
  int Open(Target& target, int flags, mode_t mode = 0666);
  int OpenFolder(Target& target);
  std::string NameIn(Target& target, int folder);
  void SweepOnFirstWrite(Target& target, int folder);
  int OpenCreating(Target& target, int flags);
  int LinkUnnamed(int folder, const Target& target, std::string_view bytes);
  FileStatus Replace(std::u16string_view path, std::string_view bytes, Flush flush);
  FileStatus Create(std::u16string_view path, std::string_view bytes, Flush flush);
  int Fault(FileStep step, const Target& target) const;
  void Log(std::u16string text) const;
  FileStatus RewriteInPlace(Target& target, std::u16string_view path, std::string_view bytes,
                            Flush flush, int why);

  DriveMap drives_;
  LogFn log_;
  FaultHook fault_;
};

}  // namespace kv
