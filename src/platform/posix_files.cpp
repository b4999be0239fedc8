// File operations on host paths: POSIX calls, every result checked.
#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/text.h"

namespace kv {
namespace {

constexpr std::string_view kTempMark = ".kvtmp";
// Room left for the mark, the pid and the counter within NAME_MAX (255).
constexpr size_t kTempNameKeep = 200;

std::atomic<unsigned> tempCounter{0};

FileStatus StatusOf(int err) {
  return (err == ENOENT || err == ENOTDIR) ? FileStatus::kNotFound : FileStatus::kError;
}

int OpenFd(const std::string& path, int flags, mode_t mode = 0666) {
  for (;;) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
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

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the rename or link durable; a share may not support it, which is
// no failure of the write itself.
void SyncFolder(const std::string& folder) {
  int fd = OpenFd(folder, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string FolderOf(const ResolvedPath& path) {
  ResolvedPath folder = path;
  folder.parts.pop_back();
  return folder.Host();
}

// NAME cut to at most KEEP bytes without splitting a UTF-8 sequence.
std::string CutName(const std::string& name, size_t keep) {
  if (name.size() <= keep) return name;
  size_t cut = keep;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

struct TempFile {
  std::string path;
  int err = 0;  // 0 when the file is complete, flushed and closed
};

// Writes BYTES complete into a new temporary file in FOLDER, named after
// NAME, and flushes it. MODE: the permission bits to give it, or -1 for
// the default of a new file.
TempFile WriteTemp(const std::string& folder, const std::string& name, std::string_view bytes,
                   int mode) {
  TempFile temp;
  int fd = -1;
  // Another terminal of the same pid on a shared folder, or a temporary
  // left by a crash, takes a name: try the next.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp.path = folder + "/." + CutName(name, kTempNameKeep) + std::string(kTempMark) +
                std::to_string(::getpid()) + "_" + std::to_string(tempCounter++);
    fd = OpenFd(temp.path, O_WRONLY | O_CREAT | O_EXCL, 0666);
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
  if (err == 0) err = SyncFd(fd);
  int closeErr = CloseFd(fd);
  if (err == 0) err = closeErr;
  if (err != 0) ::unlink(temp.path.c_str());
  temp.err = err;
  return temp;
}

// A refusal that a share gives for a rename over a file a peer holds open,
// or for a folder the user may write files in but not replace them.
bool IsRefusal(int err) {
  return err == EBUSY || err == EACCES || err == EPERM || err == ETXTBSY;
}

int CreateFlags(const ResolvedPath& path) {
  // Local work files never follow a link planted under their name.
  return path.drive == kLocalDrive ? O_NOFOLLOW : 0;
}

}  // namespace

bool IsTemporaryFileName(std::string_view name) {
  if (name.empty() || name[0] != '.') return false;
  size_t mark = name.rfind(kTempMark);
  if (mark == std::string_view::npos || mark == 0) return false;
  std::string_view tail = name.substr(mark + kTempMark.size());
  size_t sep = tail.find('_');
  if (sep == 0 || sep == std::string_view::npos || sep + 1 == tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i)
    if (i != sep && (tail[i] < '0' || tail[i] > '9')) return false;
  return true;
}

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

int PosixFiles::Fault(FileStep step, const std::string& hostPath) const {
  return fault_ ? fault_(step, hostPath) : 0;
}

void PosixFiles::Log(std::u16string text) const {
  if (log_) log_(std::move(text));
}

std::optional<std::string> PosixFiles::HostPath(std::u16string_view winPath) const {
  return drives_.Resolve(winPath);
}

bool PosixFiles::Exists(std::u16string_view path) {
  auto host = drives_.Resolve(path);
  struct stat st;
  return host && ::stat(host->c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool PosixFiles::FolderExists(std::u16string_view path) {
  auto host = drives_.Resolve(path);
  return host && IsFolder(*host);
}

int64_t PosixFiles::Size(std::u16string_view path) {
  auto host = drives_.Resolve(path);
  struct stat st;
  if (!host || ::stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

FileStatus PosixFiles::ReadWhole(std::u16string_view path, std::string& bytes) {
  bytes.clear();
  auto host = drives_.Resolve(path);
  if (!host) return FileStatus::kNotFound;
  int fd = OpenFd(*host, O_RDONLY);
  if (fd < 0) return StatusOf(errno);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      bytes.clear();
      return FileStatus::kError;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return FileStatus::kOk;
}

FileStatus PosixFiles::RewriteInPlace(const ResolvedPath& target, std::u16string_view path,
                                      std::string_view bytes, int why) {
  std::string host = target.Host();
  int fd = OpenFd(host, O_WRONLY | O_CREAT | O_TRUNC | CreateFlags(target));
  if (fd < 0) return StatusOf(errno);
  int err = WriteAll(fd, bytes);
  if (err == 0) err = SyncFd(fd);
  int closeErr = CloseFd(fd);
  if (err == 0) err = closeErr;
  Log(u"rewritten in place (replace refused: " + FromUtf8(std::strerror(why)) + u"): " +
      std::u16string(path));
  return err == 0 ? FileStatus::kOk : FileStatus::kError;
}

FileStatus PosixFiles::ReplaceWhole(std::u16string_view path, std::string_view bytes) {
  auto target = drives_.ResolveParts(path);
  if (!target) return FileStatus::kNotFound;
  if (target->parts.empty()) return FileStatus::kError;  // a drive root is no file
  std::string host = target->Host();
  std::string folder = FolderOf(*target);

  // The new file keeps the permission bits of the one it replaces.
  int mode = -1;
  struct stat st;
  if (::stat(host.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return FileStatus::kError;
    mode = static_cast<int>(st.st_mode & 07777);
  }

  TempFile temp = WriteTemp(folder, target->parts.back(), bytes, mode);
  if (temp.err != 0) {
    // A folder that lets us write the file but not create a new one.
    if (IsRefusal(temp.err)) return RewriteInPlace(*target, path, bytes, temp.err);
    return StatusOf(temp.err);
  }
  int err = Fault(FileStep::kReplaceRename, host);
  if (err == 0 && ::rename(temp.path.c_str(), host.c_str()) != 0) err = errno;
  if (err == 0) {
    SyncFolder(folder);
    return FileStatus::kOk;
  }
  ::unlink(temp.path.c_str());
  if (IsRefusal(err)) return RewriteInPlace(*target, path, bytes, err);
  return StatusOf(err);
}

FileStatus PosixFiles::Append(std::u16string_view path, std::string_view bytes) {
  auto target = drives_.ResolveParts(path);
  if (!target) return FileStatus::kNotFound;
  int fd = OpenFd(target->Host(), O_WRONLY | O_APPEND | O_CREAT | CreateFlags(*target));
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
  auto host = drives_.Resolve(path);
  if (!host) return FileStatus::kNotFound;
  int fd = OpenFd(*host, O_RDONLY);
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
  auto host = drives_.Resolve(path);
  if (!host) return FileStatus::kNotFound;
  int fd = OpenFd(*host, O_WRONLY);  // never creates, never truncates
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
  auto target = drives_.ResolveParts(path);
  if (!target) return FileStatus::kNotFound;
  if (target->parts.empty()) return FileStatus::kExists;  // the drive root is there
  std::string host = target->Host();
  std::string folder = FolderOf(*target);
  struct stat st;
  if (::lstat(host.c_str(), &st) == 0) return FileStatus::kExists;  // spare the write

  bool direct = false;
  TempFile temp = WriteTemp(folder, target->parts.back(), bytes, -1);
  if (temp.err != 0) {
    if (!IsRefusal(temp.err)) return StatusOf(temp.err);
    direct = true;
  }

  if (!direct) {
    // link() never replaces: the complete file appears under its name, or
    // the one that appeared meanwhile stays.
    int err = Fault(FileStep::kCreateLink, host);
    if (err == 0 && ::link(temp.path.c_str(), host.c_str()) != 0) err = errno;
    if (err == 0 || err == EEXIST) {
      ::unlink(temp.path.c_str());
      if (err == EEXIST) return FileStatus::kExists;
      SyncFolder(folder);
      return FileStatus::kOk;
    }
    bool noLinks = err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK ||
                   err == EACCES;
    if (!noLinks) {
      ::unlink(temp.path.c_str());
      return StatusOf(err);
    }
    // Some shares have no hard links: a rename that refuses to replace.
    err = Fault(FileStep::kCreateRename, host);
    if (err == 0 && ::renameat2(AT_FDCWD, temp.path.c_str(), AT_FDCWD, host.c_str(),
                                RENAME_NOREPLACE) != 0)
      err = errno;
    if (err == 0) {
      SyncFolder(folder);
      return FileStatus::kOk;
    }
    ::unlink(temp.path.c_str());
    if (err == EEXIST) return FileStatus::kExists;
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP && err != EPERM && err != EACCES)
      return StatusOf(err);
  }

  // Last resort: an exclusive create and a write. The file is never
  // replaced, though a reader may see it before it is complete.
  int err = Fault(FileStep::kCreateDirect, host);
  int fd = -1;
  if (err == 0) {
    fd = OpenFd(host, O_WRONLY | O_CREAT | O_EXCL | CreateFlags(*target));
    if (fd < 0) err = errno;
  }
  if (err == EEXIST) return FileStatus::kExists;
  if (err != 0) return StatusOf(err);
  err = WriteAll(fd, bytes);
  if (err == 0) err = SyncFd(fd);
  int closeErr = CloseFd(fd);
  if (err == 0) err = closeErr;
  if (err != 0) {
    ::unlink(host.c_str());  // ours, and never whole: let a later create try again
    return FileStatus::kError;
  }
  return FileStatus::kOk;
}

FileStatus PosixFiles::Delete(std::u16string_view path) {
  auto host = drives_.Resolve(path);
  if (!host) return FileStatus::kNotFound;
  if (::unlink(host->c_str()) != 0) return StatusOf(errno);
  return FileStatus::kOk;
}

FileStatus PosixFiles::MakeFolders(std::u16string_view path) {
  auto target = drives_.ResolveParts(path);
  if (!target) return FileStatus::kNotFound;
  // The local drive's folders are the terminal's own: no one else reads them.
  mode_t mode = target->drive == kLocalDrive ? 0700 : 0777;
  std::string host = target->driveFolder;
  for (const auto& part : target->parts) {
    host += '/';
    host += part;
    if (::mkdir(host.c_str(), mode) == 0) continue;
    int err = errno;
    if (err == EEXIST && IsFolder(host)) continue;
    return err == EEXIST ? FileStatus::kError : StatusOf(err);
  }
  return FileStatus::kOk;
}

std::vector<std::u16string> PosixFiles::List(std::u16string_view folder) {
  std::vector<std::u16string> names;
  auto host = drives_.Resolve(folder);
  if (!host) return names;
  DIR* dir = ::opendir(host->c_str());
  if (dir == nullptr) return names;
  std::vector<std::string> raw;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == ".." || IsTemporaryFileName(name)) continue;
    raw.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(raw.begin(), raw.end());  // a stable order, whatever the folder gives
  for (const auto& name : raw) names.push_back(FromUtf8(name));
  return names;
}

FileLock PosixFiles::LockFile(std::u16string_view path, bool create) {
  auto target = drives_.ResolveParts(path);
  if (!target) return FileLock();
  std::string host = target->Host();
  int flags = create ? (O_CREAT | CreateFlags(*target)) : 0;
  // A writer replaces the file by renaming a new one over it, so the file a
  // waiter finally locks may no longer be the one the path names: it then
  // locks the new one, until the lock and the path agree.
  for (;;) {
    int fd = OpenFd(host, O_RDWR | flags);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
      fd = OpenFd(host, O_RDONLY | flags);  // flock needs no write access
    if (fd < 0) return FileLock();
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd);
        return FileLock();
      }
    }
    struct stat locked;
    struct stat named;
    if (::fstat(fd, &locked) != 0) {
      ::close(fd);
      return FileLock();
    }
    if (::stat(host.c_str(), &named) == 0 && named.st_dev == locked.st_dev &&
        named.st_ino == locked.st_ino) {
      return FileLock(fd);
    }
    ::close(fd);
    // Gone without a successor and not to be created: nothing to lock.
    if (!create && ::stat(host.c_str(), &named) != 0) return FileLock();
  }
}

}  // namespace kv
