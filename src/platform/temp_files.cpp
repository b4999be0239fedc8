// Temporary file names that tell their owner, and the sweep of abandoned ones.
#include "platform/temp_files.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/folder_names.h"

namespace kv {
namespace {

constexpr std::string_view kMark = ".kvtmp";
// Room left within NAME_MAX (255) for the mark and the owner.
constexpr size_t kTargetKeep = 140;
constexpr size_t kHostKeep = 32;
constexpr size_t kIdDigits = 8;

std::atomic<unsigned> counter{0};

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsHex(std::string_view s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// The first 8 hex digits of the id in FILE (dashes skipped), or zeros.
std::string IdOf(const char* file) {
  std::ifstream in(file);
  std::string line, id;
  std::getline(in, line);
  for (char c : line) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c + 32);
    if (IsHex(std::string_view(&c, 1))) id += c;
    if (id.size() == kIdDigits) return id;
  }
  return std::string(kIdDigits, '0');
}

std::string HostName() {
  char buf[HOST_NAME_MAX + 1] = {};
  std::string host;
  if (::gethostname(buf, sizeof buf - 1) == 0) host = buf;
  for (char& c : host)
    if (!IsHostChar(c)) c = '-';
  if (host.size() > kHostKeep) host.resize(kHostKeep);
  return host.empty() ? "host" : host;
}

// The start time of process PID in clock ticks since boot (the 22nd field
// of /proc/PID/stat), or empty when it cannot be read.
std::string StartTimeOf(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // The command name (field 2) is in parentheses and may hold anything.
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  size_t at = close + 2;  // field 3
  for (int field = 3; field < 22; ++field) {
    at = stat.find(' ', at);
    if (at == std::string::npos) return {};
    ++at;
  }
  size_t end = stat.find(' ', at);
  std::string start = stat.substr(at, end == std::string::npos ? std::string::npos : end - at);
  return IsDigits(start) ? start : std::string();
}

struct Identity {
  std::string host, ids;  // computer; machine and boot ids
  std::string machine, boot;
  long pid = 0;
  std::string start;
};

std::atomic<bool> forked{false};

// This process: worked out once, and again in the child of a fork.
const Identity& Self() {
  static std::mutex mutex;
  static Identity self;
  static const bool watching = ::pthread_atfork(nullptr, nullptr, [] { forked = true; }) == 0;
  std::lock_guard<std::mutex> hold(mutex);
  if (self.pid == 0 || forked.exchange(false) || !watching) {
    const long pid = ::getpid();
    if (self.host.empty()) {
      self.host = HostName();
      self.machine = IdOf("/etc/machine-id");
      if (self.machine == std::string(kIdDigits, '0')) self.machine = IdOf("/var/lib/dbus/machine-id");
      self.boot = IdOf("/proc/sys/kernel/random/boot_id");
      self.ids = self.machine + self.boot;
    }
    self.pid = pid;
    self.start = StartTimeOf(pid);
    if (self.start.empty()) self.start = "0";
  }
  return self;
}

std::string CutName(std::string_view name, size_t keep) {
  if (name.size() <= keep) return std::string(name);
  size_t cut = keep;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return std::string(name.substr(0, cut));
}

// The owner fields of a temporary name of the current form.
struct Owner {
  std::string_view host, ids, pid, start;
};

bool SplitOwner(std::string_view tail, Owner& owner) {
  // tail: "_" host "_" ids "_" pid "_" start "_" counter
  if (tail.empty() || tail[0] != '_') return false;
  std::vector<std::string_view> fields;
  size_t at = 1;
  while (at <= tail.size()) {
    size_t end = tail.find('_', at);
    if (end == std::string_view::npos) end = tail.size();
    fields.push_back(tail.substr(at, end - at));
    at = end + 1;
  }
  if (fields.size() != 5) return false;
  if (fields[0].empty()) return false;
  for (char c : fields[0])
    if (!IsHostChar(c)) return false;
  if (fields[1].size() != 2 * kIdDigits || !IsHex(fields[1])) return false;
  if (!IsDigits(fields[2]) || !IsDigits(fields[3]) || !IsDigits(fields[4])) return false;
  owner = {fields[0], fields[1], fields[2], fields[3]};
  return true;
}

// The part of NAME after its mark, or npos when NAME cannot be a temporary.
size_t TailStart(std::string_view name) {
  if (name.empty() || name[0] != '.') return std::string_view::npos;
  size_t mark = name.rfind(kMark);
  if (mark == std::string_view::npos || mark == 0) return std::string_view::npos;
  return mark + kMark.size();
}

bool IsOldForm(std::string_view tail) {
  size_t sep = tail.find('_');
  if (sep == std::string_view::npos) return false;
  return IsDigits(tail.substr(0, sep)) && IsDigits(tail.substr(sep + 1));
}

bool Runs(std::string_view pidText, std::string_view start) {
  if (pidText.size() > 9) return false;  // beyond any pid the kernel gives
  const long pid = std::stol(std::string(pidText));
  if (pid <= 0) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  // A process of that number runs: ours only if it started when ours did.
  std::string running = StartTimeOf(pid);
  return running.empty() || running == start;
}

}  // namespace

std::string TemporaryFileName(std::string_view target) {
  const Identity& self = Self();
  return "." + CutName(target, kTargetKeep) + std::string(kMark) + "_" + self.host + "_" +
         self.ids + "_" + std::to_string(self.pid) + "_" + self.start + "_" +
         std::to_string(counter++);
}

bool IsTemporaryFileName(std::string_view name) {
  size_t tail = TailStart(name);
  if (tail == std::string_view::npos) return false;
  Owner owner;
  return SplitOwner(name.substr(tail), owner) || IsOldForm(name.substr(tail));
}

bool IsAbandonedTemporary(std::string_view name) {
  size_t tail = TailStart(name);
  Owner owner;
  if (tail == std::string_view::npos || !SplitOwner(name.substr(tail), owner)) return false;
  const Identity& self = Self();
  if (owner.host != self.host || owner.ids.substr(0, kIdDigits) != self.machine) return false;
  if (owner.ids.substr(kIdDigits) != self.boot) return true;  // made before the last boot
  return !Runs(owner.pid, owner.start);
}

int SweepAbandonedTemporaries(int dirfd) {
  std::vector<std::string> names;
  if (!ListFolder(dirfd, names)) return 0;
  int removed = 0;
  for (const auto& name : names) {
    if (IsAbandonedTemporary(name) && ::unlinkat(dirfd, name.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

}  // namespace kv
