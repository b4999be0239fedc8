// Drive roots and name matching beneath them.
#include "platform/host_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/beneath.h"

namespace kv {
namespace {

constexpr std::chrono::milliseconds kRootLookInterval{10};

}  // namespace

std::string JoinParts(const std::vector<std::string>& parts, size_t count) {
  if (count == 0) return ".";
  std::string rel = parts[0];
  for (size_t i = 1; i < count; ++i) {
    rel += '/';
    rel += parts[i];
  }
  return rel;
}

// The parts before COUNT should already be in their disk spelling, as Match makes sure, so that
// one folder gets one key. With letter c and parts "Data", "x", a count of 1 gives "c:/Data" and a
// count of 0 gives "c:/.".
std::string HostTree::FolderKey(char16_t letter, const std::vector<std::string>& parts,
                                size_t count) {
  std::string key(1, static_cast<char>(letter));
  key += ":/";
  key += JoinParts(parts, count);
  return key;
}

HostTree::HostTree(std::string dosdevices) : dosdevices_(std::move(dosdevices)) {}

HostTree::~HostTree() {
  for (auto& root : roots_)
    if (root.fd >= 0) ::close(root.fd);
}

int HostTree::Root(char16_t letter, std::string* folder, bool recheck, bool* reopened) {
  if (reopened != nullptr) *reopened = false;
  // This keeps the index into the 26 roots in range and lets the letter be narrowed to char below.
  if (letter < u'a' || letter > u'z') return -1;
  RootEntry& entry = roots_[letter - u'a'];
  const auto now = std::chrono::steady_clock::now();
  if (entry.fd >= 0 && !recheck && now - entry.looked < kRootLookInterval) {
    if (folder != nullptr) *folder = entry.folder;
    return entry.fd;
  }
  const char lower = static_cast<char>(letter);
  struct stat st;
  std::string path;
  // The break leaves ST holding the data of the entry that was chosen; the device and inode test
  // further down relies on it.
  for (char c : {lower, static_cast<char>(lower - 32)}) {
    std::string candidate = dosdevices_ + "/" + c + ":";
    if (::stat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      path = std::move(candidate);
      break;
    }
  }
  if (path.empty()) {
    if (entry.fd >= 0) ::close(entry.fd);
    entry = RootEntry{};
    if (reopened != nullptr) *reopened = true;
    return -1;
  }
  // The path alone is not enough: a folder made anew or another mount can stand under the same
  // name with a different device or inode. Reopening closes the old descriptor, so a caller must
  // not keep or close one it got earlier.
  if (entry.fd < 0 || entry.folder != path || entry.dev != st.st_dev || entry.ino != st.st_ino) {
    if (entry.fd >= 0) ::close(entry.fd);
    entry = RootEntry{};
    if (reopened != nullptr) *reopened = true;
    int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    // The identity is taken from the opened descriptor, since the entry may have changed between
    // the stat and the open.
    if (::fstat(fd, &st) != 0) {
      ::close(fd);
      return -1;
    }
    entry = RootEntry{fd, path, st.st_dev, st.st_ino, now};
  }
  entry.looked = now;
  if (folder != nullptr) *folder = entry.folder;
  return entry.fd;
}

int HostTree::Match(char16_t letter, int root, std::vector<std::string>& parts) {
  if (parts.empty()) return 0;
  const size_t last = parts.size() - 1;
  // Most often only the last name is missing: its folder is there as spelled.
  size_t from = 0;
  // For "a/b/c" this tries "a/b" first; if it opens, only "c" is left to match, otherwise the walk
  // starts at "a".
  int folder = OpenBeneath(root, JoinParts(parts, last), O_PATH | O_DIRECTORY);
  if (folder >= 0) {
    ::close(folder);
    from = last;
  } else if (errno != ENOENT) {
    return errno;
  }
  for (size_t i = from; i <= last; ++i) {
    int probe = OpenBeneath(root, JoinParts(parts, i + 1), O_PATH);
    if (probe >= 0) {
      ::close(probe);
      continue;
    }
    if (errno != ENOENT) return errno;
    int dir = OpenBeneath(root, JoinParts(parts, i), O_RDONLY | O_DIRECTORY);
    if (dir < 0) return errno == ENOENT ? 0 : errno;
    // PARTS before i were already corrected in earlier rounds, so both the key and the opened
    // folder use the names on disk.
    std::optional<std::string> found = names_.Find(FolderKey(letter, parts, i), dir, parts[i]);
    ::close(dir);
    if (!found || *found == parts[i]) return 0;  // missing: the rest stays as given
    parts[i] = *found;
    // The matched name is tried again as the folder of the next one (and
    // proves itself there, or leads out of the drive).
    if (i == last) {
      // The last name has no later round to test it, so it is opened here; ENOENT is let through,
      // while an error such as EXDEV is reported.
      int check = OpenBeneath(root, JoinParts(parts, i + 1), O_PATH);
      if (check >= 0) {
        ::close(check);
      } else if (errno != ENOENT) {
        return errno;
      }
    }
  }
  return 0;
}

}  // namespace kv
