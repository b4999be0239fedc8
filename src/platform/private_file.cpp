/*
 * Reads a small owner-only file through one descriptor: the path is opened once, and type, size,
 * owner and mode are then checked with fstat on that descriptor, so the file judged is the file
 * read even when the path is replaced meanwhile.
 */
#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kv {

PrivateFileStatus ReadPrivateFile(const std::string& hostPath, std::string& bytes) {
  bytes.clear();
  if (hostPath.empty()) return PrivateFileStatus::kMissing;
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; fstat then turns it away.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? PrivateFileStatus::kMissing : PrivateFileStatus::kError;
  struct stat st{};
  PrivateFileStatus status = PrivateFileStatus::kOk;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 4096) {
    status = PrivateFileStatus::kError;
  } else if (st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
    // Mode 0640 gives 0640 & 077 = 040, so group read alone leads here.
    status = PrivateFileStatus::kOpenToOthers;
  } else {
    char buffer[4096];
    while (true) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) status = PrivateFileStatus::kError;
      if (n <= 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  if (status != PrivateFileStatus::kOk) bytes.clear();
  return status;
}

}  // namespace kv
