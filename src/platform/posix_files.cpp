// File operations beneath the drive roots: POSIX calls, every result checked.
//
// Each call resolves its path from the drive's open root with openat2
// (RESOLVE_BENEATH), trying the names as spelled first; only a name that is
// missing as spelled is matched without regard to case (host_tree.h). Work
// inside one folder (temporary file, link, rename, delete) goes through a
// descriptor of that folder.
#include "platform/posix_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/beneath.h"
#include "platform/host_tree.h"
#include "platform/text.h"

namespace kv {
namespace {

FileStatus StatusOf(int err) {
  return (err == ENOENT || err == ENOTDIR) ? FileStatus::kNotFound : FileStatus::kError;
}

// 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Flushes FD to the disk; 0, or the errno. A file system that cannot flush
// (EINVAL) has nothing more to give.
int SyncFd(int fd) { return (::fsync(fd) == 0 || errno == EINVAL) ? 0 : errno; }

// Closes FD; 0, or the errno of the close (a network file system may report
// a failed write only here).
int CloseFd(int fd) { return ::close(fd) == 0 ? 0 : errno; }

// Makes the rename or link in FOLDER durable; a share may not support it,
// which is no failure of the write itself.
void SyncFolder(int folder) { ::fsync(folder); }

struct TempFile {
  std::string name;
  int err = 0;  // 0 when the file is complete (flushed if asked) and closed
};

// Writes BYTES complete into a new temporary file in FOLDER, named after
// NAME and this process (temp_files.h). MODE: the permission bits to give
// it, or -1 for the default of a new file.
TempFile WriteTemp(int folder, const std::string& name, std::string_view bytes, int mode,
                   bool flush) {
  TempFile temp;
  int fd = -1;
  // A temporary left by a crash of an earlier process of the same number
  // takes a name: try the next.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp.name = TemporaryFileName(name);
    fd = ::openat(folder, temp.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0) {
    temp.err = errno;
    return temp;
  }
  int err = 0;
  if (mode >= 0 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0 && errno != EPERM)
    err = errno;
  if (err == 0) err = WriteAll(fd, bytes);
  if (err == 0 && flush) err = SyncFd(fd);
  int closeErr = CloseFd(fd);
  if (err == 0) err = closeErr;
  if (err != 0) ::unlinkat(folder, temp.name.c_str(), 0);
  temp.err = err;
  return temp;
}

// A refusal that a share gives for a rename over a file a peer holds open,
// or for a folder the user may write files in but not replace them.
bool IsRefusal(int err) {
  return err == EBUSY || err == EACCES || err == EPERM || err == ETXTBSY;
}

}  // namespace

// One Windows-form path on its way to the system calls: its drive's root
// and its names, as given until they are matched to the disk.
struct PosixFiles::Target {
  char16_t drive = 0;
  int root = -1;
  std::vector<std::string> parts;
  bool matched = false;

  bool Local() const { return drive == kLocalDrive; }
  size_t FolderCount() const { return parts.empty() ? 0 : parts.size() - 1; }
  std::string Rel() const { return JoinParts(parts, parts.size()); }
  std::string FolderRel() const { return JoinParts(parts, FolderCount()); }
  std::string FolderKey() const { return HostTree::FolderKey(drive, parts, FolderCount()); }
  const std::string& Name() const { return parts.back(); }
  // Local work files never follow a link planted under their name.
  int CreateFlags() const { return Local() ? O_NOFOLLOW : 0; }
};

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

PosixFiles::PosixFiles(DriveMap drives, LogFn log)
    : drives_(std::move(drives)), log_(std::move(log)) {}

int PosixFiles::Fault(FileStep step, const Target& target) const {
  if (!fault_) return 0;
  const std::string& root = drives_.Tree().RootFolder(target.drive);
  return fault_(step, target.parts.empty() ? root : root + "/" + target.Rel());
}

void PosixFiles::Log(std::u16string text) const {
  if (log_) log_(std::move(text));
}

std::optional<PosixFiles::Target> PosixFiles::Locate(std::u16string_view path) {
  auto parsed = drives_.ParsePath(path);
  if (!parsed) return std::nullopt;
  Target target;
  target.drive = parsed->drive;
  target.root = drives_.Tree().Root(target.drive);
  if (target.root < 0) return std::nullopt;
  target.parts = std::move(parsed->parts);
  return target;
}

// Matches the names to the disk, once; true when that changed one of them.
bool PosixFiles::Rematch(Target& target) {
  if (target.matched) return false;
  target.matched = true;
  const std::vector<std::string> given = target.parts;
  drives_.Tree().Match(target.drive, target.root, target.parts);
  return target.parts != given;
}

// After an open that found nothing: whether the drive's root moved (a
// drive folder removed and made anew, or mapped elsewhere) and the target
// now stands on the new one. ENOENT when the drive is gone.
bool PosixFiles::RootMoved(Target& target) {
  bool reopened = false;
  target.root = drives_.Tree().Root(target.drive, nullptr, true, &reopened);
  return reopened;
}

// Opens the target beneath its drive with OPEN (a call of OpenBeneath):
// when nothing is found, again on a root that moved, then with the names
// matched to the disk. -1 with errno.
int PosixFiles::Retried(Target& target, const std::function<int()>& open) {
  int fd = open();
  if (fd >= 0 || errno != ENOENT) return fd;
  if (RootMoved(target)) {
    if (target.root < 0) {
      errno = ENOENT;
      return -1;
    }
    fd = open();
    if (fd >= 0 || errno != ENOENT) return fd;
  }
  if (!Rematch(target)) {
    errno = ENOENT;
    return -1;
  }
  return open();
}

int PosixFiles::Open(Target& target, int flags, mode_t mode) {
  return Retried(target, [&] { return OpenBeneath(target.root, target.Rel(), flags, mode); });
}

// The folder of the target, for the calls inside it (readable where it may
// be, so that it can be listed and flushed). -1 with errno.
int PosixFiles::OpenFolder(Target& target) {
  return Retried(target, [&] {
    const std::string rel = target.FolderRel();
    int fd = OpenBeneath(target.root, rel, O_RDONLY | O_DIRECTORY);
    if (fd < 0 && errno == EACCES) fd = OpenBeneath(target.root, rel, O_PATH | O_DIRECTORY);
    return fd;
  });
}

// A call's target with its folder open, for the calls inside the folder.
struct PosixFiles::InFolder {
  std::optional<Target> target;
  int fd = -1;
  InFolder() = default;
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
  ~InFolder() {
    if (fd >= 0) ::close(fd);
  }
};

// Locates PATH and opens its folder; a write (WRITE) first sweeps the
// folder at the first write of the run. kOk, or what the call returns: the
// path resolves to nothing, names a drive root (ROOT), or its folder cannot
// be opened.
FileStatus PosixFiles::EnterFolder(std::u16string_view path, FileStatus root, bool write,
                                   InFolder& place) {
  place.target = Locate(path);
  if (!place.target) return FileStatus::kNotFound;
  if (place.target->parts.empty()) return root;
  place.fd = OpenFolder(*place.target);
  if (place.fd < 0) return StatusOf(errno);
  if (write) SweepOnFirstWrite(*place.target, place.fd);
  return FileStatus::kOk;
}

// The target's name as FOLDER spells it (matched without regard to case
// when it is missing as given).
std::string PosixFiles::NameIn(Target& target, int folder) {
  if (!target.matched) {
    struct stat st;
    if (::fstatat(folder, target.Name().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == ENOENT) {
      target.matched = true;
      if (auto found = drives_.Tree().Names().Find(target.FolderKey(), folder, target.Name()))
        target.parts.back() = *found;
    }
  }
  return target.Name();
}

// The first write into a folder in this run removes what killed writers of
// this computer left there (temp_files.h).
void PosixFiles::SweepOnFirstWrite(Target& target, int folder) {
  if (target.parts.empty()) return;
  HostTree& tree = drives_.Tree();
  if (!tree.FirstWrite(target.FolderKey())) return;
  int own = -1;
  if (folder < 0) {
    own = OpenFolder(target);
    if (own < 0) return;
    folder = own;
  }
  FolderNames::Change change = tree.Names().Begin(target.FolderKey(), folder);
  int removed = SweepAbandonedTemporaries(folder);
  tree.Names().End(change, folder, removed > 0, nullptr, nullptr);
  if (own >= 0) ::close(own);
}

// Opens the target with O_CREAT added, after an open without it found no
// such file; the folder's kept listing learns the new name.
int PosixFiles::OpenCreating(Target& target, int flags) {
  int folder = OpenFolder(target);
  if (folder < 0) return -1;
  FolderNames& names = drives_.Tree().Names();
  FolderNames::Change change = names.Begin(target.FolderKey(), folder);
  int fd = OpenBeneath(target.root, target.Rel(), flags | O_CREAT | target.CreateFlags(), 0666);
  int err = errno;
  names.End(change, folder, fd >= 0, fd >= 0 ? &target.Name() : nullptr, nullptr);
  ::close(folder);
  errno = err;
  return fd;
}

std::optional<std::string> PosixFiles::HostPath(std::u16string_view winPath) const {
  return drives_.Resolve(winPath);
}

bool PosixFiles::Exists(std::u16string_view path) {
  auto target = Locate(path);
  if (!target) return false;
  int fd = Open(*target, O_PATH);
  if (fd < 0) return false;
  struct stat st;
  bool file = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  ::close(fd);
  return file;
}

bool PosixFiles::FolderExists(std::u16string_view path) {
  auto target = Locate(path);
  if (!target) return false;
  int fd = Open(*target, O_PATH | O_DIRECTORY);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

int64_t PosixFiles::Size(std::u16string_view path) {
  auto target = Locate(path);
  if (!target) return -1;
  int fd = Open(*target, O_PATH);
  if (fd < 0) return -1;
  struct stat st;
  bool file = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return file ? static_cast<int64_t>(st.st_size) : -1;
}

FileStatus PosixFiles::ReadWhole(std::u16string_view path, std::string& bytes) {
  bytes.clear();
  auto target = Locate(path);
  if (!target) return FileStatus::kNotFound;
  int fd = Open(*target, O_RDONLY);
  if (fd < 0) return StatusOf(errno);
  char buf[65536];
  for (bool first = true;; first = false) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      bytes.clear();
      return FileStatus::kError;
    }
    if (n == 0) break;
    if (first && static_cast<size_t>(n) == sizeof buf) {
      struct stat st;  // a large file: room for all of it at once
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        bytes.reserve(static_cast<size_t>(st.st_size));
    }
    bytes.append(buf, static_cast<size_t>(n));
    // A file gives less than asked only at its end: no read to see it.
    if (static_cast<size_t>(n) < sizeof buf) break;
  }
  ::close(fd);
  return FileStatus::kOk;
}

FileStatus PosixFiles::RewriteInPlace(Target& target, std::u16string_view path,
                                      std::string_view bytes, Flush flush, int why) {
  int fd = OpenBeneath(target.root, target.Rel(),
                       O_WRONLY | O_CREAT | O_TRUNC | target.CreateFlags(), 0666);
  if (fd < 0) return StatusOf(errno);
  int err = WriteAll(fd, bytes);
  if (err == 0 && flush == Flush::kYes) err = SyncFd(fd);
  int closeErr = CloseFd(fd);
  if (err == 0) err = closeErr;
  Log(u"rewritten in place (replace refused: " + FromUtf8(std::strerror(why)) + u"): " +
      std::u16string(path));
  return err == 0 ? FileStatus::kOk : FileStatus::kError;
}

FileStatus PosixFiles::ReplaceWhole(std::u16string_view path, std::string_view bytes) {
  return Replace(path, bytes, Flush::kYes);
}

FileStatus PosixFiles::ReplaceLockFile(std::u16string_view path, std::string_view bytes) {
  return Replace(path, bytes, Flush::kNo);
}

FileStatus PosixFiles::Replace(std::u16string_view path, std::string_view bytes, Flush flush) {
  InFolder place;
  // A drive root is no file.
  if (FileStatus status = EnterFolder(path, FileStatus::kError, true, place);
      status != FileStatus::kOk) {
    return status;
  }
  std::optional<Target>& target = place.target;
  const int folder = place.fd;
  const std::string name = NameIn(*target, folder);

  // The new file keeps the permission bits of the one it replaces. A link
  // is replaced by a file of its own; it lends its target's bits when that
  // lies beneath the drive.
  int mode = -1;
  bool existed = false;
  struct stat st;
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    existed = true;
    if (S_ISLNK(st.st_mode)) {
      int fd = OpenBeneath(target->root, target->Rel(), O_PATH);
      bool followed = fd >= 0 && ::fstat(fd, &st) == 0;
      if (fd >= 0) ::close(fd);
      if (!followed) st.st_mode = S_IFREG;
      else if (!S_ISDIR(st.st_mode)) mode = static_cast<int>(st.st_mode & 07777);
    } else {
      mode = static_cast<int>(st.st_mode & 07777);
    }
    if (S_ISDIR(st.st_mode)) return FileStatus::kError;
  }

  FolderNames& names = drives_.Tree().Names();
  FolderNames::Change change = names.Begin(target->FolderKey(), folder);
  TempFile temp = WriteTemp(folder, name, bytes, mode, flush == Flush::kYes);
  if (temp.err != 0) {
    names.End(change, folder, true, nullptr, nullptr);
    // A folder that lets us write the file but not create a new one.
    if (IsRefusal(temp.err)) return RewriteInPlace(*target, path, bytes, flush, temp.err);
    return StatusOf(temp.err);
  }
  int err = Fault(FileStep::kReplaceRename, *target);
  if (err == 0 && ::renameat(folder, temp.name.c_str(), folder, name.c_str()) != 0) err = errno;
  if (err == 0) {
    names.End(change, folder, true, existed ? nullptr : &name, nullptr);
    if (flush == Flush::kYes) SyncFolder(folder);
    return FileStatus::kOk;
  }
  ::unlinkat(folder, temp.name.c_str(), 0);
  names.End(change, folder, true, nullptr, nullptr);
  if (IsRefusal(err)) return RewriteInPlace(*target, path, bytes, flush, err);
  return StatusOf(err);
}

FileStatus PosixFiles::Append(std::u16string_view path, std::string_view bytes) {
  auto target = Locate(path);
  if (!target) return FileStatus::kNotFound;
  SweepOnFirstWrite(*target, -1);
  const int flags = O_WRONLY | O_APPEND | target->CreateFlags();
  int fd = Open(*target, flags);
  if (fd < 0 && errno == ENOENT) fd = OpenCreating(*target, flags);
  if (fd < 0) return StatusOf(errno);
  // One write call in append mode: the kernel puts the whole line at the
  // end, so lines of several writers never interleave. A short write (a
  // full disk) is continued, but is no longer one piece.
  int err = WriteAll(fd, bytes);
  int closeErr = CloseFd(fd);
  if (err == 0) err = closeErr;
  return err == 0 ? FileStatus::kOk : FileStatus::kError;
}

FileStatus PosixFiles::ReadAt(std::u16string_view path, int64_t offset, size_t size,
                              std::string& bytes) {
  bytes.clear();
  if (offset < 0) return FileStatus::kError;
  auto target = Locate(path);
  if (!target) return FileStatus::kNotFound;
  int fd = Open(*target, O_RDONLY);
  if (fd < 0) return StatusOf(errno);
  bytes.resize(size);
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::pread(fd, bytes.data() + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      bytes.clear();
      return FileStatus::kError;
    }
    if (n == 0) break;  // the end of the file
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return got == size ? FileStatus::kOk : FileStatus::kShort;
}

FileStatus PosixFiles::WriteAt(std::u16string_view path, int64_t offset, std::string_view bytes) {
  if (offset < 0) return FileStatus::kError;
  auto target = Locate(path);
  if (!target) return FileStatus::kNotFound;
  SweepOnFirstWrite(*target, -1);
  int fd = Open(*target, O_WRONLY);  // never creates, never truncates
  if (fd < 0) return StatusOf(errno);
  size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                         static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  int closeErr = CloseFd(fd);
  if (err != 0 || closeErr != 0) return FileStatus::kError;
  return done == bytes.size() ? FileStatus::kOk : FileStatus::kShort;
}

FileStatus PosixFiles::CreateExclusive(std::u16string_view path, std::string_view bytes) {
  return Create(path, bytes, Flush::kYes);
}

FileStatus PosixFiles::CreateLockFile(std::u16string_view path, std::string_view bytes) {
  return Create(path, bytes, Flush::kNo);
}

FileStatus PosixFiles::Create(std::u16string_view path, std::string_view bytes, Flush flush) {
  InFolder place;
  // The drive root is there.
  if (FileStatus status = EnterFolder(path, FileStatus::kExists, true, place);
      status != FileStatus::kOk) {
    return status;
  }
  std::optional<Target>& target = place.target;
  const int folder = place.fd;
  FolderNames& names = drives_.Tree().Names();
  const std::string key = target->FolderKey();
  const std::string name = target->Name();

  // A name the folder holds in any spelling is there. The kept listing
  // answers without a look at the disk; the link below decides among names
  // of the same spelling, whatever the listing says.
  FolderNames::Stamp seen;
  for (int look = 0; look < 2; ++look) {
    std::optional<std::string> found = names.Find(key, folder, name, &seen);
    if (!found) break;
    struct stat st;
    if (::fstatat(folder, found->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      return FileStatus::kExists;
    }
    names.Forget(key);  // gone meanwhile: the listing was out of date
  }

  FolderNames::Change change = names.Begin(key, seen);
  const auto done = [&](FileStatus status) {
    names.End(change, folder, true, status == FileStatus::kOk ? &name : nullptr, nullptr);
    if (status == FileStatus::kOk && flush == Flush::kYes) SyncFolder(folder);
    return status;
  };

  // A lock file is written into a file of no name and linked into place:
  // a crash before the link leaves nothing behind, and the folder changes
  // once. Where the file system has no such files, as a temporary below.
  if (flush == Flush::kNo) {
    int err = LinkUnnamed(folder, *target, bytes);
    if (err == 0) return done(FileStatus::kOk);
    if (err == EEXIST) return done(FileStatus::kExists);
    if (err != EOPNOTSUPP && err != EISDIR && err != EINVAL && err != ENOENT && err != EPERM &&
        err != EACCES && err != ENOSYS && err != EXDEV)
      return done(StatusOf(err));
  }

  bool direct = false;
  TempFile temp = WriteTemp(folder, name, bytes, -1, flush == Flush::kYes);
  if (temp.err != 0) {
    if (!IsRefusal(temp.err)) return done(StatusOf(temp.err));
    direct = true;
  }

  if (!direct) {
    // link() never replaces: the complete file appears under its name, or
    // the one that appeared meanwhile stays.
    int err = Fault(FileStep::kCreateLink, *target);
    if (err == 0 && ::linkat(folder, temp.name.c_str(), folder, name.c_str(), 0) != 0)
      err = errno;
    if (err == 0 || err == EEXIST) {
      ::unlinkat(folder, temp.name.c_str(), 0);
      return done(err == EEXIST ? FileStatus::kExists : FileStatus::kOk);
    }
    bool noLinks = err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK ||
                   err == EACCES;
    if (!noLinks) {
      ::unlinkat(folder, temp.name.c_str(), 0);
      return done(StatusOf(err));
    }
    // Some shares have no hard links: a rename that refuses to replace.
    err = Fault(FileStep::kCreateRename, *target);
    if (err == 0 &&
        ::renameat2(folder, temp.name.c_str(), folder, name.c_str(), RENAME_NOREPLACE) != 0)
      err = errno;
    if (err == 0) return done(FileStatus::kOk);
    ::unlinkat(folder, temp.name.c_str(), 0);
    if (err == EEXIST) return done(FileStatus::kExists);
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP && err != EPERM && err != EACCES)
      return done(StatusOf(err));
  }

  // Last resort: an exclusive create and a write. The file is never
  // replaced, though a reader may see it before it is complete.
  int err = Fault(FileStep::kCreateDirect, *target);
  int fd = -1;
  if (err == 0) {
    fd = OpenBeneath(target->root, target->Rel(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) err = errno;
  }
  if (err == EEXIST) return done(FileStatus::kExists);
  if (err != 0) return done(StatusOf(err));
  err = WriteAll(fd, bytes);
  if (err == 0 && flush == Flush::kYes) err = SyncFd(fd);
  int closeErr = CloseFd(fd);
  if (err == 0) err = closeErr;
  if (err != 0) {
    // Ours, and never whole: let a later create try again.
    ::unlinkat(folder, name.c_str(), 0);
    return done(FileStatus::kError);
  }
  return done(FileStatus::kOk);
}

// Writes BYTES into an unnamed file of FOLDER (O_TMPFILE) and links it
// under the target's name through /proc, which never replaces. 0, EEXIST,
// or the errno that refused it.
int PosixFiles::LinkUnnamed(int folder, const Target& target, std::string_view bytes) {
  int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int err = WriteAll(fd, bytes);
  if (err == 0) err = Fault(FileStep::kCreateLink, target);
  if (err == 0) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folder, target.Name().c_str(), AT_SYMLINK_FOLLOW) != 0)
      err = errno;
  }
  int closeErr = CloseFd(fd);
  return err != 0 ? err : closeErr;
}

FileStatus PosixFiles::Delete(std::u16string_view path) {
  InFolder place;
  if (FileStatus status = EnterFolder(path, FileStatus::kError, false, place);
      status != FileStatus::kOk) {
    return status;
  }
  std::optional<Target>& target = place.target;
  const int folder = place.fd;
  FolderNames& names = drives_.Tree().Names();
  FolderNames::Change change = names.Begin(target->FolderKey(), folder);
  std::string name = target->Name();
  int rc = ::unlinkat(folder, name.c_str(), 0);
  int err = errno;
  if (rc != 0 && err == ENOENT && !target->matched) {
    std::optional<std::string> found = names.Find(target->FolderKey(), folder, name);
    if (found && *found != name) {
      name = *found;
      rc = ::unlinkat(folder, name.c_str(), 0);
      err = errno;
    }
  }
  names.End(change, folder, rc == 0, nullptr, rc == 0 ? &name : nullptr);
  return rc == 0 ? FileStatus::kOk : StatusOf(err);
}

FileStatus PosixFiles::MakeFolders(std::u16string_view path) {
  auto target = Locate(path);
  if (!target) return FileStatus::kNotFound;
  int whole = Open(*target, O_PATH | O_DIRECTORY);
  if (whole >= 0) {
    ::close(whole);
    return FileStatus::kOk;
  }
  if (errno != ENOENT) return FileStatus::kError;
  // The local drive's folders are the terminal's own: no one else reads them.
  const mode_t mode = target->Local() ? 0700 : 0777;
  FolderNames& names = drives_.Tree().Names();
  std::vector<std::string>& parts = target->parts;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string rel = JoinParts(parts, i + 1);
    int probe = OpenBeneath(target->root, rel, O_PATH | O_DIRECTORY);
    if (probe >= 0) {
      ::close(probe);
      continue;
    }
    if (errno != ENOENT) return FileStatus::kError;  // a file in the way, or out of the drive
    int parent = OpenBeneath(target->root, JoinParts(parts, i), O_RDONLY | O_DIRECTORY);
    if (parent < 0 && errno == EACCES)
      parent = OpenBeneath(target->root, JoinParts(parts, i), O_PATH | O_DIRECTORY);
    if (parent < 0) return StatusOf(errno);
    const std::string key = HostTree::FolderKey(target->drive, parts, i);
    FolderNames::Change change = names.Begin(key, parent);
    int rc = ::mkdirat(parent, parts[i].c_str(), mode);
    int err = errno;
    names.End(change, parent, rc == 0, rc == 0 ? &parts[i] : nullptr, nullptr);
    ::close(parent);
    if (rc == 0 || err != EEXIST) {
      if (rc != 0) return StatusOf(err);
      continue;
    }
    // Made meanwhile: a folder will do, anything else will not.
    probe = OpenBeneath(target->root, rel, O_PATH | O_DIRECTORY);
    if (probe < 0) return FileStatus::kError;
    ::close(probe);
  }
  return FileStatus::kOk;
}

std::vector<std::u16string> PosixFiles::List(std::u16string_view folder) {
  std::vector<std::u16string> names;
  auto target = Locate(folder);
  if (!target) return names;
  int fd = Open(*target, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return names;
  std::vector<std::string> raw;
  bool read = ListFolder(fd, raw);
  ::close(fd);
  if (!read) return names;
  raw.erase(std::remove_if(raw.begin(), raw.end(),
                           [](const std::string& name) { return IsTemporaryFileName(name); }),
            raw.end());
  std::sort(raw.begin(), raw.end());  // a stable order, whatever the folder gives
  for (const auto& name : raw) names.push_back(FromUtf8(name));
  return names;
}

FileLock PosixFiles::LockFile(std::u16string_view path, bool create) {
  auto target = Locate(path);
  if (!target) return FileLock();
  const int nofollow = target->CreateFlags();
  // A whole-file rewrite renames a new file over the path, so the lock that
  // was waited for may sit on a file that is no longer the path's: then the
  // path is opened and locked again, so two lockers always hold the same file.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = Open(*target, O_RDWR | nofollow);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
      fd = Open(*target, O_RDONLY | nofollow);  // flock needs no write access
    if (fd < 0 && errno == ENOENT && create) {
      fd = OpenCreating(*target, O_RDWR);
      if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = OpenCreating(*target, O_RDONLY);
    }
    if (fd < 0) return FileLock();
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd);
        return FileLock();
      }
    }
    const int named = Open(*target, O_RDONLY | nofollow);
    // The path cannot be opened again for another reason than a rename: the
    // lock held is the best there is.
    if (named < 0 && errno != ENOENT) return FileLock(fd);
    struct stat held{}, now{};
    const bool same = named >= 0 && ::fstat(fd, &held) == 0 && ::fstat(named, &now) == 0 &&
                      held.st_dev == now.st_dev && held.st_ino == now.st_ino;
    if (named >= 0) ::close(named);
    if (same) return FileLock(fd);
    ::close(fd);
  }
  return FileLock();
}

}  // namespace kv
