#pragma once
// Files and drive letters. The suite addresses files by Windows-form paths:
// "C:\KV41TMP\…", a drive prefix "X:" + "\KURAVELDAT\…", or "\…" on the
// current drive. A DriveMap turns such a path into a host path: a dosdevices
// folder in which each entry "c:", "x:", … is a folder or a link to one
// (for a shared drive, the mounted share).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class HostTree;

// The local drive: the terminal's private folder tree ("C:\KV41LENV",
// "C:\KV41TMP"). Folders made on it are 0700 and files created on it never
// follow a symbolic link.
inline constexpr char16_t kLocalDrive = u'c';

// A resolved path: the drive it lies on, that drive's folder and the host
// names of the components below it (each already matched to an existing
// name where there is one).
struct ResolvedPath {
  char16_t drive = 0;             // lower case
  std::string driveFolder;        // as mapped: "<dosdevices>/c:"
  std::vector<std::string> parts; // UTF-8 names below the drive folder
  std::string Host() const;       // driveFolder + "/" + parts joined by "/"
};

class DriveMap {
 public:
  // DOSDEVICES: the folder holding "c:", "d:", …; DEFAULT_DRIVE: the letter
  // used as the current drive when the working folder lies on no drive.
  // The current drive starts as the default drive; start-up sets it from
  // the working folder with SetCurrentDrive(DriveOf(folder)).
  DriveMap(std::string dosdevices, char16_t defaultDrive = kLocalDrive);

  const std::string& Dosdevices() const { return dosdevices_; }
  // The folder of drive LETTER (any case), or nothing when it is not mapped:
  // no entry "x:" or "X:", or one that is no folder (a dangling link to an
  // unmounted share counts as unmapped).
  std::optional<std::string> DriveFolder(char16_t letter) const;
  // The drive whose folder holds HOST_FOLDER (both compared as real paths,
  // the innermost drive winning), else the default drive; lower case.
  char16_t DriveOf(const std::string& hostFolder) const;
  char16_t CurrentDrive() const { return current_; }
  char16_t DefaultDrive() const { return defaultDrive_; }
  // Letters other than ASCII a to z are ignored.
  void SetCurrentDrive(char16_t letter);

  // Resolves a Windows-form path. "X:\a\b" lies on drive X, "\a\b" and a
  // relative "a\b" on the current drive, both from its root (the working
  // folder's own files are not addressed through the drive map).
  // Backslashes and slashes separate and empty components collapse;
  // a component that exists as spelled is taken as it is, else the first
  // in byte order of the names in its folder that equal it without regard
  // to letter case (see folder_names.h); a missing one keeps the spelling
  // given (non-ASCII names are UTF-8 on disk). Resolves to nothing: an
  // empty path, an unknown or unmapped drive, a "." or ".." component, a
  // component holding ":" (a drive or stream inside the path) or a zero
  // unit, a "\\server" form, and a path that leads out of its drive's
  // folder through a symbolic link (an absolute one, or one whose ".."
  // climbs above the drive). The drive's own dosdevices entry may be a
  // link: that is how a share is mapped.
  std::optional<std::string> Resolve(std::u16string_view winPath) const;
  std::optional<ResolvedPath> ResolveParts(std::u16string_view winPath) const;
  // The drive and the names of a path, checked as Resolve checks them,
  // without touching the disk: DRIVE_FOLDER stays empty, PARTS as given.
  std::optional<ResolvedPath> ParsePath(std::u16string_view winPath) const;

  // The open drive roots and folder listings behind this map, shared by its
  // copies.
  HostTree& Tree() const { return *tree_; }

  // Makes the dosdevices folder and the local drive's folder "c:" (both
  // 0700) when there is no "c:" entry yet. False when that fails.
  bool EnsureLocalDrive() const;

 private:
  std::string dosdevices_;
  char16_t defaultDrive_;
  char16_t current_;
  std::shared_ptr<HostTree> tree_;
};

// The result of one file operation. Errors are values, never exceptions.
enum class FileStatus {
  kOk = 0,
  kNotFound,  // no such file (or the path resolves to nothing)
  kExists,    // an exclusive create found the target already there
  kShort,     // fewer bytes than asked were read or written
  kError,     // any other failure (permissions, I/O, no space)
};

// An OS advisory lock (flock) held on a file for a read-modify-write of a
// shared file that has no lock file of its own; released on destruction.
class FileLock {
 public:
  FileLock() = default;
  explicit FileLock(int fd) : fd_(fd) {}
  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The file operations of the program core, on Windows-form paths. Every
// operation checks its own result; "written" means the write and the close
// both succeeded. Paths resolve as DriveMap::Resolve says, and every system
// call stays beneath the drive's folder: a symbolic link that leads out of
// it is refused (kError), one that stays beneath is followed. The real one
// works on a DriveMap; tests may wrap it to inject faults.
class Files {
 public:
  virtual ~Files() = default;

  // The host path of a Windows-form path, or nothing.
  virtual std::optional<std::string> HostPath(std::u16string_view winPath) const = 0;

  virtual bool Exists(std::u16string_view path) = 0;
  virtual bool FolderExists(std::u16string_view path) = 0;
  // Size in bytes, or -1 when the file is missing.
  virtual int64_t Size(std::u16string_view path) = 0;

  // Reads the whole file.
  virtual FileStatus ReadWhole(std::u16string_view path, std::string& bytes) = 0;
  // Replaces the whole file atomically: a temporary file in the same folder,
  // flushed, then renamed over the target, so a crash leaves the old or the
  // new file. When the rename is refused, falls back to a direct rewrite.
  virtual FileStatus ReplaceWhole(std::u16string_view path, std::string_view bytes) = 0;
  // Appends BYTES with one write call in append mode (so lines of several
  // writers never interleave); creates the file when missing.
  virtual FileStatus Append(std::u16string_view path, std::string_view bytes) = 0;

  // Reads SIZE bytes at OFFSET with one positioned read. kShort with the
  // bytes that were there when the file ends early.
  virtual FileStatus ReadAt(std::u16string_view path, int64_t offset, size_t size,
                            std::string& bytes) = 0;
  // Writes BYTES at OFFSET with one positioned write into an existing file,
  // without truncating it. kNotFound when the file is missing, kShort when
  // not all bytes were written.
  virtual FileStatus WriteAt(std::u16string_view path, int64_t offset,
                             std::string_view bytes) = 0;

  // Creates the file with BYTES only if it does not exist: the content is
  // written complete to a temporary file, flushed, then linked into place,
  // so the file appears whole or not at all and one that appeared meanwhile
  // is never replaced (kExists; the existing file is left as it is). A file
  // that exists in another spelling of its name counts as there.
  virtual FileStatus CreateExclusive(std::u16string_view path, std::string_view bytes) = 0;

  // Lock files: made exclusively as CreateExclusive makes a file, and
  // replaced whole as ReplaceWhole replaces one, but never flushed. A lock
  // file that a crash loses reads as free, as a lock of a terminal that
  // crashed should; one that survives is that terminal's, flushed or not.
  virtual FileStatus CreateLockFile(std::u16string_view path, std::string_view bytes) = 0;
  virtual FileStatus ReplaceLockFile(std::u16string_view path, std::string_view bytes) = 0;

  virtual FileStatus Delete(std::u16string_view path) = 0;
  // Makes the folder and its missing parents.
  virtual FileStatus MakeFolders(std::u16string_view path) = 0;
  // The names in a folder (files and folders), for the listings the suite
  // needs; empty when the folder is missing.
  virtual std::vector<std::u16string> List(std::u16string_view folder) = 0;

  // Takes an exclusive advisory lock on the file (creating it when missing
  // and CREATE is set); blocks until it is granted. An unheld lock on error.
  virtual FileLock LockFile(std::u16string_view path, bool create) = 0;
};

// Text files of the suite: code page 932, lines ended by CR LF.
// Reads the file whole into lines (SplitLines). kNotFound when missing.
FileStatus ReadTextLines(Files& files, std::u16string_view path,
                         std::vector<std::u16string>& lines);
// Writes the lines whole, each followed by CR LF, through ReplaceWhole.
FileStatus WriteTextLines(Files& files, std::u16string_view path,
                          const std::vector<std::u16string>& lines);

class WorkList;
// A list box's LoadFromFile and SaveToFile, in code page 932. A load clears
// the list and adds the lines one by one (a sorted list sorts them); on a
// missing file the list is left empty.
FileStatus LoadWorkList(Files& files, std::u16string_view path, WorkList& list);
FileStatus SaveWorkList(Files& files, std::u16string_view path, const WorkList& list);

}  // namespace kv
