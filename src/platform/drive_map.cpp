// Windows-form paths onto host folders through the dosdevices folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/beneath.h"
#include "platform/files.h"
#include "platform/host_tree.h"
#include "platform/text.h"

namespace kv {
namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// stat follows links, so a drive that is a symbolic link to a folder counts as one.
bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The real path of PATH, or PATH itself when it cannot be resolved.
std::string RealOr(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) == nullptr) return path;
  return buf;
}

// Compares whole components: "/a/b" holds "/a/b/c" but not "/a/bc". "/" needs its own test because
// it already ends in the separator. Both paths should be real paths, as nothing is resolved here.
bool HoldsPath(const std::string& folder, const std::string& path) {
  if (path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || folder == "/" || path[folder.size()] == '/';
}

bool MakeOne(const std::string& path, mode_t mode) {
  if (::mkdir(path.c_str(), mode) == 0) return true;
  // The folder may have appeared since the caller looked, which is as good as making it; a plain
  // file of that name is still a failure.
  return errno == EEXIST && IsFolder(path);
}

}  // namespace

std::string ResolvedPath::Host() const {
  std::string host = driveFolder;
  for (const auto& part : parts) {
    host += '/';
    host += part;
  }
  return host;
}

// The current drive starts as the default one, and a default that is no letter falls back to
// kLocalDrive.
DriveMap::DriveMap(std::string dosdevices, char16_t defaultDrive)
    : dosdevices_(std::move(dosdevices)),
      defaultDrive_(IsAsciiLetter(defaultDrive) ? LowerAscii(defaultDrive) : kLocalDrive),
      current_(defaultDrive_),
      tree_(std::make_shared<HostTree>(dosdevices_)) {}

std::optional<std::string> DriveMap::DriveFolder(char16_t letter) const {
  if (!IsAsciiLetter(letter)) return std::nullopt;
  char lower = static_cast<char>(LowerAscii(letter));
  char upper = static_cast<char>(lower - 32);
  // The lower-case name wins when both "c:" and "C:" exist.
  for (char c : {lower, upper}) {
    std::string folder = dosdevices_ + "/" + c + ":";
    if (IsFolder(folder)) return folder;
  }
  return std::nullopt;
}

// The drive with the longest real path holding the folder wins, being the closest. With c: at
// "/home/u/c" and z: at "/", "/home/u/c/data" is on c: although both hold it. On equal lengths the
// earlier letter stays, and with no match the default drive is returned.
char16_t DriveMap::DriveOf(const std::string& hostFolder) const {
  std::string path = RealOr(hostFolder);
  char16_t best = defaultDrive_;
  size_t bestLength = 0;
  for (char16_t letter = u'a'; letter <= u'z'; ++letter) {
    auto folder = DriveFolder(letter);
    if (!folder) continue;
    std::string real = RealOr(*folder);
    if (HoldsPath(real, path) && real.size() > bestLength) {
      best = letter;
      bestLength = real.size();
    }
  }
  return best;
}

void DriveMap::SetCurrentDrive(char16_t letter) {
  if (IsAsciiLetter(letter)) current_ = LowerAscii(letter);
}

// Works on the text alone and leaves driveFolder unset. There is no current folder, only a current
// drive, so "a\b", "\a\b" and, with c: current, "c:a\b" all give the same parts. Repeated and
// trailing separators add no part.
std::optional<ResolvedPath> DriveMap::ParsePath(std::u16string_view winPath) const {
  if (winPath.empty()) return std::nullopt;
  char16_t drive = current_;
  std::u16string_view rest = winPath;
  if (winPath.size() >= 2 && winPath[1] == u':') {
    if (!IsAsciiLetter(winPath[0])) return std::nullopt;
    drive = LowerAscii(winPath[0]);
    rest = winPath.substr(2);
  } else if (winPath.size() >= 2 && IsSeparator(winPath[0]) && IsSeparator(winPath[1])) {
    return std::nullopt;  // "\\server\share", "\\?\…": no drive of ours
  }
  ResolvedPath parsed;
  parsed.drive = drive;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::u16string_view name = rest.substr(start, end - start);
    if (!name.empty()) {
      // Refused rather than worked out, so the parts hold nothing but names that go downward.
      if (name == u"." || name == u"..") return std::nullopt;
      // A zero would end the path early once it is handed over as a C string.
      for (char16_t c : name)
        if (c == u':' || c == 0) return std::nullopt;
      parsed.parts.push_back(ToUtf8(name));
    }
    start = end + 1;
  }
  return parsed;
}

// Fails only when the path cannot be parsed, its drive has no root, or it leads out of the drive.
// A path that does not exist still resolves, so a caller can name a file to be created.
std::optional<ResolvedPath> DriveMap::ResolveParts(std::u16string_view winPath) const {
  auto resolved = ParsePath(winPath);
  if (!resolved) return std::nullopt;
  int root = tree_->Root(resolved->drive, &resolved->driveFolder);
  if (root < 0) return std::nullopt;
  const auto leavesDrive = [](int err) { return err == EXDEV || err == ELOOP; };
  const std::string rel = JoinParts(resolved->parts, resolved->parts.size());
  // Only a probe of the exact spelling: O_PATH needs no read permission on the file itself, and
  // the descriptor is closed at once.
  int fd = OpenBeneath(root, rel, O_PATH);
  if (fd >= 0) {
    ::close(fd);
    return resolved;
  }
  if (leavesDrive(errno)) return std::nullopt;
  // Only a missing name is worth a search by Match; after another error the parts stand as
  // written.
  if (errno != ENOENT) return resolved;
  if (leavesDrive(tree_->Match(resolved->drive, root, resolved->parts))) return std::nullopt;
  return resolved;
}

std::optional<std::string> DriveMap::Resolve(std::u16string_view winPath) const {
  auto resolved = ResolveParts(winPath);
  if (!resolved) return std::nullopt;
  return resolved->Host();
}

bool DriveMap::EnsureLocalDrive() const {
  if (DriveFolder(kLocalDrive)) return true;
  if (dosdevices_.empty()) return false;
  // Make the dosdevices folder and its missing parents, then "c:".
  for (size_t i = 1; i <= dosdevices_.size(); ++i) {
    // Acts at each "/" after the first character and at the end: "/a/b" tries "/a" and then
    // "/a/b". Parents must come first, since mkdir makes one level only.
    if (i < dosdevices_.size() && dosdevices_[i] != '/') continue;
    std::string prefix = dosdevices_.substr(0, i);
    if (!IsFolder(prefix) && !MakeOne(prefix, 0700)) return false;
  }
  return MakeOne(dosdevices_ + "/c:", 0700);
}

}  // namespace kv
