#pragma once
// What a DriveMap keeps between calls (shared by its copies): the open root
// folder of each drive, the folder listings for names looked up without
// regard to case, and the folders already written in this run. For one
// thread at a time, like the program.
#include <array>
#include <chrono>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/folder_names.h"

namespace kv {

class HostTree {
 public:
  explicit HostTree(std::string dosdevices);
  ~HostTree();
  HostTree(const HostTree&) = delete;
  HostTree& operator=(const HostTree&) = delete;

  // The root folder of drive LETTER (lower case): its dosdevices entry "x:"
  // (else "X:") opened as a folder, so a link there to a mounted share is
  // followed. The descriptor stays open while the entry still leads to the
  // same folder; -1 when the drive is not mapped. FOLDER, when given,
  // receives the entry's path. The entry is looked at again (one stat) when
  // its last look is more than 10 ms old, or when RECHECK: a call that found
  // nothing where it looked asks again, so a drive folder removed and made
  // anew is seen at once, and one mapped elsewhere within 10 ms. REOPENED,
  // when given, tells whether the root was opened anew (or is gone).
  int Root(char16_t letter, std::string* folder = nullptr, bool recheck = false,
           bool* reopened = nullptr);
  // The dosdevices entry the root of LETTER was last opened from.
  const std::string& RootFolder(char16_t letter) const { return roots_[letter - u'a'].folder; }

  // Matches PARTS (UTF-8 names below ROOT, of drive LETTER) to the names on
  // disk: an existing name stays as spelled; a missing one becomes the
  // first in byte order of the names in its folder that equal it without
  // regard to case; from the first name with no match on, the names stay as
  // given. 0, or the errno of a component that could not be resolved
  // beneath ROOT (EXDEV or ELOOP when it leads out of the drive).
  int Match(char16_t letter, int root, std::vector<std::string>& parts);

  FolderNames& Names() { return names_; }

  // True the first time KEY (a folder) is asked for in the life of this
  // tree: the moment to sweep that folder's abandoned temporary files.
  bool FirstWrite(const std::string& key) { return written_.insert(key).second; }

  // "x:" + the folder's path below the root: the key of a folder in Names()
  // and FirstWrite.
  static std::string FolderKey(char16_t letter, const std::vector<std::string>& parts,
                               size_t count);

 private:
  struct RootEntry {
    int fd = -1;
    std::string folder;
    dev_t dev = 0;
    ino_t ino = 0;
    std::chrono::steady_clock::time_point looked;
  };

  std::string dosdevices_;
  std::array<RootEntry, 26> roots_;
  FolderNames names_;
  std::unordered_set<std::string> written_;
};

// "a/b/c" of the first COUNT parts, "." for none.
std::string JoinParts(const std::vector<std::string>& parts, size_t count);

}  // namespace kv
