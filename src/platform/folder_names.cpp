// Case-blind name lookup through kept folder listings.
#include "platform/folder_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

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

bool FolderNames::StampOf(int dirfd, Stamp& stamp) const {
  struct stat st;
  if (::fstat(dirfd, &st) != 0) return false;
  stamp.dev = st.st_dev;
  stamp.ino = st.st_ino;
  stamp.mtimeNs = Ns(st.st_mtim);
  stamp.ctimeNs = Ns(st.st_ctim);
  stamp.size = st.st_size;
  if (coarseForTest_) {
    stamp.mtimeNs -= stamp.mtimeNs % 1'000'000'000;
    stamp.ctimeNs -= stamp.ctimeNs % 1'000'000'000;
    stamp.size = 0;
  }
  return true;
}

bool FolderNames::FineStamps(dev_t dev) const {
  if (coarseForTest_) return false;
  auto it = clocks_.find(dev);
  return it != clocks_.end() && !it->second.coarse && it->second.distinct >= kFineAfter;
}

FolderNames::Listing* FolderNames::Read(const std::string& key, int dirfd) {
  listings_.erase(key);
  if (listings_.size() >= kMaxListings) {
    auto oldest = std::min_element(listings_.begin(), listings_.end(), [](auto& a, auto& b) {
      return a.second.lastUse < b.second.lastUse;
    });
    listings_.erase(oldest);
  }
  std::vector<std::string> names;
  Stamp before, after;
  int64_t readAt = 0;
  bool steady = false;
  for (int attempt = 0; attempt < kListAttempts && !steady; ++attempt) {
    readAt = NowNs();
    if (!StampOf(dirfd, before) || !ListFolder(dirfd, names) || !StampOf(dirfd, after)) {
      return nullptr;
    }
    steady = before == after;  // nothing changed while it was read
  }
  Listing& listing = listings_[key];
  listing.stamp = after;
  const int64_t newest = std::max(after.mtimeNs, after.ctimeNs);
  listing.settled = steady && (FineStamps(after.dev) || readAt - newest > kSettledNs);
  for (auto& name : names) {
    if (IsTemporaryFileName(name)) continue;
    listing.byFold[FoldName(name)].push_back(std::move(name));
  }
  for (auto& [fold, spellings] : listing.byFold) std::sort(spellings.begin(), spellings.end());
  return &listing;
}

std::optional<std::string> FolderNames::Find(const std::string& key, int dirfd,
                                             const std::string& name) {
  Stamp now;
  if (!StampOf(dirfd, now)) return std::nullopt;
  auto it = listings_.find(key);
  Listing* listing = nullptr;
  if (it != listings_.end() && it->second.settled && it->second.stamp == now) {
    listing = &it->second;
  } else {
    listing = Read(key, dirfd);
    if (listing == nullptr) return std::nullopt;
  }
  listing->lastUse = ++uses_;
  auto found = listing->byFold.find(FoldName(name));
  if (found == listing->byFold.end() || found->second.empty()) return std::nullopt;
  const auto& spellings = found->second;
  if (std::find(spellings.begin(), spellings.end(), name) != spellings.end()) return name;
  return spellings.front();
}

void FolderNames::Forget(const std::string& key) { listings_.erase(key); }

FolderNames::Change FolderNames::Begin(const std::string& key, int dirfd) {
  Change change;
  change.key = key;
  change.tracked = listings_.count(key) != 0 && StampOf(dirfd, change.before);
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
    listings_.erase(it);  // changed by someone else too, or unreadable: read it anew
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
    // go unseen: the listing is read again at the next look.
    if (!FineStamps(after.dev)) listing.settled = false;
  }
  listing.stamp = after;
  if (added != nullptr && !IsTemporaryFileName(*added)) {
    auto& spellings = listing.byFold[FoldName(*added)];
    auto at = std::lower_bound(spellings.begin(), spellings.end(), *added);
    if (at == spellings.end() || *at != *added) spellings.insert(at, *added);
  }
  if (removed != nullptr) {
    auto bucket = listing.byFold.find(FoldName(*removed));
    if (bucket != listing.byFold.end()) {
      auto& spellings = bucket->second;
      spellings.erase(std::remove(spellings.begin(), spellings.end(), *removed), spellings.end());
      if (spellings.empty()) listing.byFold.erase(bucket);
    }
  }
}

}  // namespace kv
