// Windows-form paths onto host folders through the dosdevices folder.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/files.h"
#include "platform/text.h"

namespace kv {
namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Present(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The real path of PATH, or PATH itself when it cannot be resolved.
std::string RealOr(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) == nullptr) return path;
  return buf;
}

bool HoldsPath(const std::string& folder, const std::string& path) {
  if (path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || folder == "/" || path[folder.size()] == '/';
}

// The name in FOLDER that equals NAME without regard to letter case; the
// first in byte order when several do, so the choice is stable. Empty when
// none does.
std::string FindFolded(const std::string& folder, const std::u16string& foldedName) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return {};
  std::string best;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (LowerSimple(FromUtf8(name)) != foldedName) continue;
    if (best.empty() || name < best) best = name;
  }
  ::closedir(dir);
  return best;
}

bool MakeOne(const std::string& path, mode_t mode) {
  if (::mkdir(path.c_str(), mode) == 0) return true;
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

DriveMap::DriveMap(std::string dosdevices, char16_t defaultDrive)
    : dosdevices_(std::move(dosdevices)),
      defaultDrive_(IsAsciiLetter(defaultDrive) ? LowerAscii(defaultDrive) : kLocalDrive),
      current_(defaultDrive_) {}

std::optional<std::string> DriveMap::DriveFolder(char16_t letter) const {
  if (!IsAsciiLetter(letter)) return std::nullopt;
  char lower = static_cast<char>(LowerAscii(letter));
  char upper = static_cast<char>(lower - 32);
  for (char c : {lower, upper}) {
    std::string folder = dosdevices_ + "/" + c + ":";
    if (IsFolder(folder)) return folder;
  }
  return std::nullopt;
}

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

std::optional<ResolvedPath> DriveMap::ResolveParts(std::u16string_view winPath) const {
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

  // Check every component before touching the disk.
  std::vector<std::u16string_view> names;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::u16string_view name = rest.substr(start, end - start);
    if (!name.empty()) {
      if (name == u"." || name == u"..") return std::nullopt;
      for (char16_t c : name)
        if (c == u':' || c == 0) return std::nullopt;
      names.push_back(name);
    }
    start = end + 1;
  }

  auto folder = DriveFolder(drive);
  if (!folder) return std::nullopt;
  ResolvedPath resolved;
  resolved.drive = drive;
  resolved.driveFolder = *folder;
  std::string host = *folder;
  bool present = true;  // once a component is missing, nothing below exists
  for (auto name : names) {
    std::string part = ToUtf8(name);
    if (present && !Present(host + "/" + part)) {
      std::string found = FindFolded(host, LowerSimple(name));
      if (found.empty())
        present = false;
      else
        part = found;
    }
    host += '/';
    host += part;
    resolved.parts.push_back(std::move(part));
  }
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
    if (i < dosdevices_.size() && dosdevices_[i] != '/') continue;
    std::string prefix = dosdevices_.substr(0, i);
    if (!IsFolder(prefix) && !MakeOne(prefix, 0700)) return false;
  }
  return MakeOne(dosdevices_ + "/c:", 0700);
}

}  // namespace kv
