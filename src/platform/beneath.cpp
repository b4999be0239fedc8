// Resolution beneath a folder: openat2 with RESOLVE_BENEATH, else a walk that
// applies the same rules one component at a time.
#include "platform/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <string_view>
#include <vector>

namespace kv {
namespace {

constexpr int kMaxLinks = 40;
// A rename elsewhere in the tree makes openat2 answer EAGAIN rather than risk
// a wrong answer; after this many the walk decides.
constexpr int kMaxRetries = 8;

std::atomic<bool> walkForTest{false};

enum class Support { kUnknown, kYes, kNo };
std::atomic<Support> openat2Support{Support::kUnknown};

// Whether the kernel answers openat2 at all: a sandbox may refuse a system
// call it does not know with EPERM instead of ENOSYS.
bool HaveOpenat2() {
  Support known = openat2Support.load();
  if (known != Support::kUnknown) return known == Support::kYes;
  open_how how{};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH;
  long fd = ::syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how);
  if (fd >= 0) ::close(static_cast<int>(fd));
  const bool ok = fd >= 0 || (errno != ENOSYS && errno != EPERM);
  openat2Support = ok ? Support::kYes : Support::kNo;
  return ok;
}

void Split(std::string_view path, std::deque<std::string>& into, bool front) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  if (front) {
    into.insert(into.begin(), parts.begin(), parts.end());
  } else {
    into.insert(into.end(), parts.begin(), parts.end());
  }
}

// The target of the link NAME in DIR (NAME empty: DIR is the link), or
// false with errno set.
bool ReadLink(int dir, const char* name, std::string& target) {
  char buf[4096];
  ssize_t n = ::readlinkat(dir, name, buf, sizeof buf);
  if (n < 0) return false;
  if (static_cast<size_t>(n) >= sizeof buf) {
    errno = ENAMETOOLONG;
    return false;
  }
  target.assign(buf, static_cast<size_t>(n));
  return true;
}

class Walk {
 public:
  explicit Walk(int root) : root_(root) {}
  ~Walk() {
    for (int fd : folders_) ::close(fd);
  }

  int Open(const std::string& rel, int flags, mode_t mode) {
    std::deque<std::string> todo;
    Split(rel, todo, false);
    const bool followLast = (flags & O_NOFOLLOW) == 0 &&
                            !((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0);
    while (!todo.empty()) {
      std::string name = std::move(todo.front());
      todo.pop_front();
      const bool last = todo.empty();
      if (name == ".") {
        if (last) return OpenHere(".", flags, mode);
        continue;
      }
      if (name == "..") {
        if (folders_.empty()) return Fail(EXDEV);
        ::close(folders_.back());
        folders_.pop_back();
        if (last) return OpenHere(".", flags, mode);
        continue;
      }
      if (last && !followLast) return OpenHere(name, flags, mode);
      if (!last || (flags & O_PATH) != 0) {
        struct stat st;
        std::string target;
        int fd = Peek(name, st, target);
        if (fd == kLink) {
          if (!Follow(target, todo)) return -1;
          continue;
        }
        if (fd < 0) return -1;
        const bool wantFolder = !last || (flags & O_DIRECTORY) != 0;
        if (wantFolder && !S_ISDIR(st.st_mode)) return CloseAndFail(fd, ENOTDIR);
        if (last) return fd;
        folders_.push_back(fd);
        continue;
      }
      // The last component: opened without following, so that a link there
      // is resolved by the same rules.
      int fd = ::openat(Here(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd >= 0) return fd;
      int err = errno;
      if (err != ELOOP && err != ENOTDIR) return -1;
      std::string target;
      if (!ReadLink(Here(), name.c_str(), target)) return Fail(err);  // no link after all
      if (!Follow(target, todo)) return -1;
    }
    return OpenHere(".", flags, mode);  // REL named ROOT itself
  }

 private:
  static constexpr int kLink = -2;

  int Here() const { return folders_.empty() ? root_ : folders_.back(); }

  // NAME in the current folder opened as a path, not followed, with its
  // stat; a link gives kLink and its target instead. -1 with errno.
  int Peek(const std::string& name, struct stat& st, std::string& target) {
    int fd = ::openat(Here(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0) return CloseAndFail(fd, errno);
    if (!S_ISLNK(st.st_mode)) return fd;
    bool read = ReadLink(fd, "", target);
    int err = errno;
    ::close(fd);
    return read ? kLink : Fail(err);
  }

  int OpenHere(const std::string& name, int flags, mode_t mode) {
    return ::openat(Here(), name.c_str(), flags | O_CLOEXEC, mode);
  }

  bool Follow(const std::string& target, std::deque<std::string>& todo) {
    int err = 0;
    if (++links_ > kMaxLinks) {
      err = ELOOP;
    } else if (target.empty()) {
      err = ENOENT;
    } else if (target[0] == '/') {
      err = EXDEV;  // an absolute link leaves the drive
    }
    if (err != 0) {
      errno = err;
      return false;
    }
    Split(target, todo, true);
    if (todo.empty()) todo.emplace_back(".");
    return true;
  }

  static int Fail(int err) {
    errno = err;
    return -1;
  }
  static int CloseAndFail(int fd, int err) {
    ::close(fd);
    return Fail(err);
  }

  int root_;
  std::vector<int> folders_;  // the folders entered below ROOT, innermost last
  int links_ = 0;
};

}  // namespace

int OpenBeneath(int root, const std::string& rel, int flags, mode_t mode) {
  if (!walkForTest.load() && HaveOpenat2()) {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) != 0 ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0; attempt < kMaxRetries; ++attempt) {
      long fd = ::syscall(SYS_openat2, root, rel.c_str(), &how, sizeof how);
      if (fd >= 0) return static_cast<int>(fd);
      if (errno != EAGAIN && errno != EINTR) return -1;
    }
  }
  return Walk(root).Open(rel, flags, mode);
}

void UseBeneathWalkForTest(bool walk) { walkForTest = walk; }

}  // namespace kv
