#pragma once
// Finding a name in a folder without regard to letter case, at a cost that
// does not grow with the folder. A share may keep case, while the suite's
// programs (written for a file system that ignores it) may spell a name in
// any case: a lock file another terminal made as "zn5_h.txt" must stop this
// one from making "ZN5_H.txt".
//
// A name is first tried as spelled (by the caller, with one system call).
// Only when it is not there is the folder consulted, in one of three ways:
//
// - A folder whose file system ignores case itself (a Windows share as most
//   servers give it, FAT): a name missing as spelled is missing in every
//   spelling. Told once per folder by looking up one of its names in
//   another case.
// - A folder on a local file system: its names are read once, folded to
//   lower case, and kept exact from the kernel's change notices (inotify),
//   which report every create, delete and rename in the folder by any
//   process. A look costs one read of the notices, however many files the
//   folder holds and whoever changes it.
// - A folder on a network share, whose changes made on other computers
//   raise no notice here: its names are kept while the folder's change
//   stamp (inode, change and modification times, size) says nothing
//   changed, with this program's own changes applied; a change made
//   elsewhere has the names read again at the next look. A stamp shows a
//   change only when the file system's clock moved between two changes: a
//   file system whose stamps are coarse (a whole tick, or the two seconds
//   of some shares) is recognised when a change of our own leaves the stamp
//   as it was, and on such a one the names are trusted only when the stamp
//   was at least two seconds old when they were read.
//
// Either way a name another process makes or removes is seen at the next
// look. What nothing can give is an atomic test-and-create across
// spellings: a name made in another spelling in the instant between our
// look and our create is not seen (the create still decides among names of
// the same spelling). On a network share the stamps and listings are the
// share client's, so a change made on another computer is seen as soon as
// the client sees it.
//
// For one thread at a time.
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kv {

// NAME (UTF-8) with its letters in lower case (LowerSimple): the key under
// which names that differ only in case meet.
std::string FoldName(std::string_view name);

// Every name in the folder DIRFD (read from its start) but "." and "..",
// in the order the folder gives them. False, with errno, when it cannot be
// read.
bool ListFolder(int dirfd, std::vector<std::string>& names);

class FolderNames {
 public:
  // How a folder looked: enough to tell that it changed.
  struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    int64_t mtimeNs = 0, ctimeNs = 0;
    int64_t size = 0;
    bool operator==(const Stamp&) const = default;
  };

  FolderNames() = default;
  ~FolderNames();
  FolderNames(const FolderNames&) = delete;
  FolderNames& operator=(const FolderNames&) = delete;

  // The spelling of NAME in the folder DIRFD (KEY names that folder for the
  // kept names): NAME itself when the folder holds it, else the first in
  // byte order of the names equal to it without regard to case; nothing
  // when none is (or the folder cannot be read). Temporary files of the
  // file layer are never found. SEEN, when given, receives the folder's
  // stamp as Find saw it (for a Begin right after).
  std::optional<std::string> Find(const std::string& key, int dirfd, const std::string& name,
                                  Stamp* seen = nullptr);
  // Drops the kept names of KEY (an answer proved out of date).
  void Forget(const std::string& key);

  // One change of this program's own in folder DIRFD: Begin before it (or
  // with the stamp Find saw), End after it, with the name it made or
  // removed (nullptr for none; CHANGED false when nothing was changed after
  // all). Folders kept by change notices learn it from them instead.
  struct Change {
    std::string key;
    bool tracked = false;
    Stamp before;
  };
  Change Begin(const std::string& key, int dirfd);
  Change Begin(const std::string& key, const Stamp& seen);
  void End(const Change& change, int dirfd, bool changed, const std::string* added,
           const std::string* removed);

  // For tests: how many times a folder's names were read; and stamps and
  // notices as on a network share with whole-second times (no notices).
  int ReadsForTest() const { return reads_; }
  void UseShareStampsForTest(bool share) { shareForTest_ = share; }

 private:
  struct Listing {
    Stamp stamp;
    bool settled = false;     // may be trusted for as long as the stamp stays
    bool noticed = false;     // kept exact by change notices
    bool foldsItself = false; // the file system ignores case: nothing kept
    int watch = -1;
    uint64_t lastUse = 0;
    std::unordered_map<std::string, std::vector<std::string>> byFold;  // each sorted
  };
  // What the changes of our own showed about a file system's stamps.
  struct StampClock {
    int distinct = 0;     // changes that gave a new stamp
    bool coarse = false;  // a change that left the stamp as it was
  };

  bool StampOf(int dirfd, Stamp& stamp) const;
  bool FineStamps(dev_t dev) const;
  bool Trusted(const Listing& listing, const Stamp& now) const;
  Listing* Read(const std::string& key, int dirfd);
  int Watch(int dirfd);
  void Drop(const std::string& key);
  void ReadNotices();
  static void Add(Listing& listing, const std::string& name);
  static void Remove(Listing& listing, const std::string& name);

  std::unordered_map<std::string, Listing> listings_;
  std::unordered_map<int, std::vector<std::string>> watched_;  // watch -> keys
  std::unordered_map<dev_t, StampClock> clocks_;
  int notices_ = -1;  // the inotify descriptor, made at the first watch
  bool noNotices_ = false;
  uint64_t uses_ = 0;
  int reads_ = 0;
  bool shareForTest_ = false;
};

}  // namespace kv
