// Case-blind name lookup through kept folder listings.
#include "platform/folder_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <ctime>
#include <unordered_set>

#include "platform/temp_files.h"
#include "platform/text.h"

namespace kv {
namespace {

// Folders whose listings are kept at once; the least used goes first.
constexpr size_t kMaxListings = 64;
// Changes of our own that must give new stamps before a file system counts
// as one that stamps every change apart.
constexpr int kFineAfter = 3;
// A listing whose stamp was older than this when it was read is complete
// whatever the clock's grain (two seconds: the coarsest shares).
constexpr int64_t kSettledNs = 2'000'000'000;
constexpr int kListAttempts = 3;

int64_t Ns(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// File systems on which every change of a folder, by any process, raises a
// change notice here: the local ones.
bool NoticesEveryChange(int dirfd) {
  struct statfs fs;
  if (::fstatfs(dirfd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case 0x3153464aUL:  // jfs
    case 0xca451a4eUL:  // bcachefs
      return true;
    default:
      return false;
  }
}

constexpr uint32_t kNoticeMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                 IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// NAME with the case of its ASCII letters turned; NAME itself when it has
// none.
std::string TurnCase(const std::string& name) {
  std::string turned = name;
  for (char& c : turned) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 32);
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + 32);
    }
  }
  return turned;
}

int64_t NowNs() {
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Ns(now);
}

}  // namespace

std::string FoldName(std::string_view name) {
  bool ascii = true;
  std::string folded(name);
  for (char& c : folded) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  if (ascii) return folded;
  return ToUtf8(LowerSimple(FromUtf8(name)));
}

bool ListFolder(int dirfd, std::vector<std::string>& names) {
  names.clear();
  if (::lseek(dirfd, 0, SEEK_SET) < 0) return false;
  alignas(8) char buf[32768];
  for (;;) {
    ssize_t n = ::getdents64(dirfd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buf + at);
      at += entry->d_reclen;
      std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      names.emplace_back(name);
    }
  }
}

FolderNames::~FolderNames() {
  if (notices_ >= 0) ::close(notices_);
}

bool FolderNames::StampOf(int dirfd, Stamp& stamp) const {
  struct stat st;
  if (::fstat(dirfd, &st) != 0) return false;
  stamp.dev = st.st_dev;
  stamp.ino = st.st_ino;
  stamp.mtimeNs = Ns(st.st_mtim);
  stamp.ctimeNs = Ns(st.st_ctim);
  stamp.size = st.st_size;
  if (shareForTest_) {
    stamp.mtimeNs -= stamp.mtimeNs % 1'000'000'000;
    stamp.ctimeNs -= stamp.ctimeNs % 1'000'000'000;
    stamp.size = 0;
  }
  return true;
}

bool FolderNames::FineStamps(dev_t dev) const {
  if (shareForTest_) return false;
  auto it = clocks_.find(dev);
  return it != clocks_.end() && !it->second.coarse && it->second.distinct >= kFineAfter;
}

bool FolderNames::Trusted(const Listing& listing, const Stamp& now) const {
  if (listing.stamp.dev != now.dev || listing.stamp.ino != now.ino) return false;
  if (listing.foldsItself || listing.noticed) return true;
  return listing.settled && listing.stamp == now;
}

// A watch on the folder DIRFD for the notices of its changes, or -1 where
// they are not to be had (a network share, no /proc, no watches left).
int FolderNames::Watch(int dirfd) {
  if (noNotices_ || shareForTest_ || !NoticesEveryChange(dirfd)) return -1;
  if (notices_ < 0) {
    notices_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notices_ < 0) {
      noNotices_ = true;
      return -1;
    }
  }
  const std::string self = "/proc/self/fd/" + std::to_string(dirfd);
  return ::inotify_add_watch(notices_, self.c_str(), kNoticeMask);
}

void FolderNames::Drop(const std::string& folder) {
  auto it = listings_.find(folder);
  if (it == listings_.end()) return;
  // FOLDER may be the listing's own key, which the erase frees.
  const std::string key = folder;
  const int watch = it->second.watch;
  listings_.erase(it);
  if (watch < 0) return;
  auto keys = watched_.find(watch);
  if (keys == watched_.end()) return;
  auto& list = keys->second;
  list.erase(std::remove(list.begin(), list.end(), key), list.end());
  if (list.empty()) {
    watched_.erase(keys);
    ::inotify_rm_watch(notices_, watch);
  }
}

void FolderNames::Add(Listing& listing, const std::string& name) {
  if (IsTemporaryFileName(name)) return;
  auto& spellings = listing.byFold[FoldName(name)];
  auto at = std::lower_bound(spellings.begin(), spellings.end(), name);
  if (at == spellings.end() || *at != name) spellings.insert(at, name);
}

void FolderNames::Remove(Listing& listing, const std::string& name) {
  auto bucket = listing.byFold.find(FoldName(name));
  if (bucket == listing.byFold.end()) return;
  auto& spellings = bucket->second;
  spellings.erase(std::remove(spellings.begin(), spellings.end(), name), spellings.end());
  if (spellings.empty()) listing.byFold.erase(bucket);
}

// Applies the change notices that came since the last look.
void FolderNames::ReadNotices() {
  if (notices_ < 0 || watched_.empty()) return;
  alignas(inotify_event) char buf[16384];
  for (;;) {
    ssize_t n = ::read(notices_, buf, sizeof buf);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;  // EAGAIN: none left
    }
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buf + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if ((event->mask & IN_Q_OVERFLOW) != 0) {
        // Notices were lost: every folder they kept is read anew.
        std::vector<std::string> keys;
        for (auto& [watch, list] : watched_) keys.insert(keys.end(), list.begin(), list.end());
        for (const auto& key : keys) Drop(key);
        continue;
      }
      auto keys = watched_.find(event->wd);
      if (keys == watched_.end()) continue;
      const std::vector<std::string> list = keys->second;
      const bool gone = (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED |
                                        IN_UNMOUNT)) != 0;
      for (const auto& key : list) {
        auto it = listings_.find(key);
        if (it == listings_.end()) continue;
        if (gone) {
          Drop(key);
          continue;
        }
        if (event->len == 0) continue;
        const std::string name = event->name;
        if ((event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) Add(it->second, name);
        if ((event->mask & (IN_DELETE | IN_MOVED_FROM)) != 0) Remove(it->second, name);
      }
    }
    // A read that left room for another notice took all there were.
    if (static_cast<size_t>(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buf) return;
  }
}

FolderNames::Listing* FolderNames::Read(const std::string& key, int dirfd) {
  Drop(key);
  if (listings_.size() >= kMaxListings) {
    auto oldest = std::min_element(listings_.begin(), listings_.end(), [](auto& a, auto& b) {
      return a.second.lastUse < b.second.lastUse;
    });
    Drop(oldest->first);
  }
  ++reads_;
  // Watched before it is read: a change while it is read is then applied
  // after it, and every notice leaves the same names whether or not the
  // reading saw its change.
  const int watch = Watch(dirfd);
  std::vector<std::string> names;
  Stamp before, after;
  int64_t readAt = 0;
  bool steady = false;
  for (int attempt = 0; attempt < kListAttempts && !steady; ++attempt) {
    readAt = NowNs();
    if (!StampOf(dirfd, before) || !ListFolder(dirfd, names) || !StampOf(dirfd, after)) {
      if (watch >= 0 && watched_.count(watch) == 0) ::inotify_rm_watch(notices_, watch);
      return nullptr;
    }
    steady = before == after;  // nothing changed while it was read
  }
  Listing& listing = listings_[key];
  listing.stamp = after;
  listing.watch = watch;
  listing.noticed = watch >= 0;
  if (watch >= 0) watched_[watch].push_back(key);
  const int64_t newest = std::max(after.mtimeNs, after.ctimeNs);
  listing.settled = steady && (FineStamps(after.dev) || readAt - newest > kSettledNs);

  // A name found in another case that the listing does not hold: the file
  // system ignores case, and a name missing as spelled is missing.
  const std::unordered_set<std::string> held(names.begin(), names.end());
  for (const auto& name : names) {
    const std::string turned = TurnCase(name);
    if (turned == name || IsTemporaryFileName(name)) continue;
    struct stat st;
    listing.foldsItself = held.count(turned) == 0 &&
                          ::fstatat(dirfd, turned.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    break;
  }
  if (listing.foldsItself) return &listing;
  for (auto& name : names) Add(listing, name);
  return &listing;
}

std::optional<std::string> FolderNames::Find(const std::string& key, int dirfd,
                                             const std::string& name, Stamp* seen) {
  Stamp now;
  if (!StampOf(dirfd, now)) return std::nullopt;
  if (seen != nullptr) *seen = now;
  ReadNotices();
  auto it = listings_.find(key);
  Listing* listing = nullptr;
  if (it != listings_.end() && Trusted(it->second, now)) {
    listing = &it->second;
  } else {
    listing = Read(key, dirfd);
    if (listing == nullptr) return std::nullopt;
    if (seen != nullptr) *seen = listing->stamp;
  }
  listing->lastUse = ++uses_;
  if (listing->foldsItself) return std::nullopt;
  auto found = listing->byFold.find(FoldName(name));
  if (found == listing->byFold.end() || found->second.empty()) return std::nullopt;
  const auto& spellings = found->second;
  if (std::find(spellings.begin(), spellings.end(), name) != spellings.end()) return name;
  return spellings.front();
}

void FolderNames::Forget(const std::string& key) { Drop(key); }

FolderNames::Change FolderNames::Begin(const std::string& key, int dirfd) {
  Change change;
  change.key = key;
  auto it = listings_.find(key);
  change.tracked = it != listings_.end() && !it->second.noticed && !it->second.foldsItself &&
                   StampOf(dirfd, change.before);
  return change;
}

FolderNames::Change FolderNames::Begin(const std::string& key, const Stamp& seen) {
  Change change;
  change.key = key;
  auto it = listings_.find(key);
  change.tracked = it != listings_.end() && !it->second.noticed && !it->second.foldsItself;
  change.before = seen;
  return change;
}

void FolderNames::End(const Change& change, int dirfd, bool changed, const std::string* added,
                      const std::string* removed) {
  if (!change.tracked) return;
  auto it = listings_.find(change.key);
  if (it == listings_.end()) return;
  Listing& listing = it->second;
  Stamp after;
  if (!StampOf(dirfd, after) || listing.stamp != change.before) {
    Drop(change.key);  // changed by someone else too, or unreadable: read it anew
    return;
  }
  if (changed) {
    StampClock& clock = clocks_[after.dev];
    if (after == change.before) {
      clock.coarse = true;
    } else {
      ++clock.distinct;
    }
    // On coarse stamps a change by another process in the same tick would
    // go unseen: the names are read again at the next look.
    if (!FineStamps(after.dev)) listing.settled = false;
  }
  listing.stamp = after;
  if (added != nullptr) Add(listing, *added);
  if (removed != nullptr) Remove(listing, *removed);
}

}  // namespace kv
