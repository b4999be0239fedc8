#pragma once
// Finding a name in a folder without regard to letter case, at a cost that
// does not grow with the folder. A share may keep case, while the suite's
// programs (written for a file system that ignores it) may spell a name in
// any case: a lock file another terminal made as "zn5_h.txt" must stop this
// one from making "ZN5_H.txt".
//
// A name is first tried as spelled (by the caller, with one system call).
// Only when it is not there is the folder's listing consulted: read once and
// kept, keyed by the names folded to lower case, for as long as the folder's
// change stamp (its inode, change and modification times, size) says that
// nothing changed. The program's own changes in a folder are applied to the
// kept listing, so a lock folder that this program changes four times a
// save is not read again, whatever it holds.
//
// A stamp only shows a change when the file system's clock moves between
// two changes. Most current kernels give every change after a look at the
// stamp a new one; a file system whose stamps are coarser (a whole tick, or
// the two seconds of some shares) is recognised when a change of our own
// leaves the stamp as it was. On such a one a listing is trusted only when
// its stamp was at least two seconds old when it was read, and otherwise
// read again at the next look; so a name another process makes or removes
// is seen at the next look either way. What no listing can give is an
// atomic test-and-create across spellings: a name made in another spelling
// in the instant between our look and our create is not seen (the create
// still decides among names of the same spelling).
//
// On a network share the stamps and listings are the share client's, so a
// change made on another computer is seen as soon as the client sees it.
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

  // The spelling of NAME in the folder DIRFD (KEY names that folder for the
  // kept listing): NAME itself when the folder holds it, else the first in
  // byte order of the names equal to it without regard to case; nothing
  // when none is (or the folder cannot be read). Temporary files of the
  // file layer are never found.
  std::optional<std::string> Find(const std::string& key, int dirfd, const std::string& name);
  // Drops the kept listing of KEY (an answer proved out of date).
  void Forget(const std::string& key);

  // One change of this program's own in folder DIRFD: Begin before it, End
  // after it, with the name it made or removed (nullptr for none; CHANGED
  // false when nothing was changed after all).
  struct Change {
    std::string key;
    bool tracked = false;
    Stamp before;
  };
  Change Begin(const std::string& key, int dirfd);
  void End(const Change& change, int dirfd, bool changed, const std::string* added,
           const std::string* removed);

  // For tests: stamps as a share with whole-second times gives them.
  void UseCoarseStampsForTest(bool coarse) { coarseForTest_ = coarse; }

 private:
  struct Listing {
    Stamp stamp;
    bool settled = false;  // may be trusted for as long as the stamp stays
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
  Listing* Read(const std::string& key, int dirfd);

  std::unordered_map<std::string, Listing> listings_;
  std::unordered_map<dev_t, StampClock> clocks_;
  uint64_t uses_ = 0;
  bool coarseForTest_ = false;
};

}  // namespace kv
