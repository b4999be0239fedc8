#pragma once
// The floors of the benchmarks: the file work the suite's design needs, done
// with plain system calls on host paths resolved beforehand, and nothing
// more. No drive entry is checked, no folder is flushed or listed, no path
// is resolved again. Every failure stops the benchmark program through
// FloorFail, which each program defines (it knows what to clean up).
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace floor_files {

[[noreturn]] void FloorFail(const std::string& what);

inline int OpenOrFail(const std::string& host, int flags) {
  const int fd = ::open(host.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) FloorFail("cannot open " + host);
  return fd;
}

inline void WriteAllOrFail(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) FloorFail("short write");
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// One record read in place: open, pread, close.
inline void PreadOnce(const std::string& host, char* buf, size_t size, off_t offset) {
  const int fd = OpenOrFail(host, O_RDONLY);
  if (::pread(fd, buf, size, offset) != static_cast<ssize_t>(size)) FloorFail("short pread");
  ::close(fd);
}

// One record written in place: open, pwrite, close; no flush.
inline void PwriteOnce(const std::string& host, std::string_view bytes, off_t offset) {
  const int fd = OpenOrFail(host, O_WRONLY);
  if (::pwrite(fd, bytes.data(), bytes.size(), offset) != static_cast<ssize_t>(bytes.size())) {
    FloorFail("short pwrite");
  }
  if (::close(fd) != 0) FloorFail("close failed");
}

// One record read under its lock and written back in one open (a status
// record keeps a byte of its own; the counters count other terminals too).
inline void PreadPwriteOnce(const std::string& host, std::string_view bytes, off_t offset) {
  char stored[512];  // a status record is 40 bytes, the counters 128
  if (bytes.size() > sizeof stored) FloorFail("record too large for the floor");
  const int fd = OpenOrFail(host, O_RDWR);
  if (::pread(fd, stored, bytes.size(), offset) != static_cast<ssize_t>(bytes.size()) ||
      ::pwrite(fd, bytes.data(), bytes.size(), offset) != static_cast<ssize_t>(bytes.size())) {
    FloorFail("short record update");
  }
  if (::close(fd) != 0) FloorFail("close failed");
}

// A lock file made exclusively: a complete temporary file linked into place
// (link never replaces) and its temporary name removed; no flush.
inline void TakeLockFile(const std::string& lock, const std::string& temp) {
  const int fd = OpenOrFail(temp, O_WRONLY | O_CREAT | O_EXCL);
  WriteAllOrFail(fd, "7\r\n");
  if (::close(fd) != 0) FloorFail("temporary lock file not written");
  if (::link(temp.c_str(), lock.c_str()) != 0 || ::unlink(temp.c_str()) != 0) {
    FloorFail("lock file not linked");
  }
}

// A lock file given back: its owner read, then the file removed.
inline void ReleaseLockFile(const std::string& lock) {
  char owner[16];
  const int fd = OpenOrFail(lock, O_RDONLY);
  if (::read(fd, owner, sizeof owner) != 3) FloorFail("lock owner not read");
  ::close(fd);
  if (::unlink(lock.c_str()) != 0) FloorFail("lock file not removed");
}

// The whole of an open file, read from its start.
inline std::string ReadAllOrFail(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) FloorFail("fstat failed");
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  if (::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    FloorFail("short read");
  }
  return bytes;
}

// A file replaced whole so that a crash leaves the old file or the new one:
// a temporary file beside it written and flushed, then renamed over it.
inline void ReplaceWholeOnce(const std::string& host, std::string_view bytes) {
  const std::string temp = host + ".floor~";
  const int fd = OpenOrFail(temp, O_WRONLY | O_CREAT | O_EXCL);
  WriteAllOrFail(fd, bytes);
  if (::fsync(fd) != 0 || ::close(fd) != 0) FloorFail("temporary file not flushed");
  if (::rename(temp.c_str(), host.c_str()) != 0) FloorFail("rename failed");
}

// A shared file read, changed and written whole under its advisory lock:
// open, flock, read, the replacement above, close (which lets the lock go).
// ADDED is put at the end of what was read.
inline void LockedRewriteOnce(const std::string& host, std::string_view added = {}) {
  const int fd = OpenOrFail(host, O_RDWR | O_CREAT);
  if (::flock(fd, LOCK_EX) != 0) FloorFail("flock failed");
  std::string bytes = ReadAllOrFail(fd);
  bytes += added;
  ReplaceWholeOnce(host, bytes);
  ::close(fd);
}

// One record appended: open, write, close; no flush.
inline void AppendOnce(const std::string& host, std::string_view bytes) {
  const int fd = OpenOrFail(host, O_WRONLY | O_APPEND);
  WriteAllOrFail(fd, bytes);
  if (::close(fd) != 0) FloorFail("close failed");
}

}  // namespace floor_files
