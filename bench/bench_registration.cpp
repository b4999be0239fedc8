// The registration road on a tree the size of a large school library:
// 50,000 registered items (blocks 0 to 49 of the bibliographic, holdings and
// status files, every slot in use) with their counters, lock level 3.
//
//   BM_OpenRegisteredItem   the accession text into Eznum and
//                           EnterTourokuNumber: record lock, status, both
//                           slots, the form filled (the cancel that gives
//                           the item back between openings is not timed)
//   BM_SaveRegisteredItem   SaveTourokuRecord of the open item, form kept
//   BM_FloorRead            the files the opening reads, once each, with
//                           plain system calls: open, pread, close
//   BM_FloorWrite           the files the save writes, once each, in place
//                           (open, pwrite, close), and one lock file taken
//                           and released (exclusive create, write, unlink)
//
// and, to see where the difference goes: the store routines alone (no form),
// one named lock through the lock routine, and its own floor (a lock file
// made the way the file layer makes a file that must appear whole). The
// counter x_floor of a benchmark is its mean time over that of its floor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/block_file.h"
#include "formats/ebase_counters.h"
#include "formats/haita_lock.h"
#include "formats/operation_log.h"
#include "formats/record_slot.h"
#include "formats/tagged_record_text.h"
#include "formats/touroku_status.h"
#include "platform/posix_files.h"
#include "platform/test_services.h"
#include "platform/text.h"
#include "program/program.h"
#include "program/registration_state.h"
#include "registration/commit_commands.h"
#include "registration/touroku_opening.h"
#include "store/save_transaction.h"
#include "store/store_form.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBlocks = 50;
constexpr int kItems = kBlocks * kv::kBlockRecords;
constexpr int kTerminal = 7;
// The slot sizes of record_slot.h, for the floor's buffers (checked at start).
constexpr size_t kSyosiSlotBytes = 4096;
constexpr size_t kKobetuSlotBytes = 1024;
constexpr size_t kStatusBytes = kv::TourokuStatusRecord::kBytes;
// The item the save benchmarks write: block 24, slot 567.
constexpr int kSavedItem = 24568;

// The numbers the opening walks through: a stride that visits every block.
int OpenedItem(int64_t i) { return static_cast<int>((i * 7919) % kItems) + 1; }

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The tree being made, removed by Fail too: it holds some 250 MB.
std::string treeRoot;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_registration: %s\n", what.c_str());
  if (!treeRoot.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(treeRoot, ignored);
  }
  std::_Exit(1);
}

std::string ReadPart(const std::string& host, int64_t offset, size_t size) {
  std::ifstream in(host, std::ios::binary);
  std::string bytes(size, '\0');
  in.seekg(offset);
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  if (in.gcount() != static_cast<std::streamsize>(size)) Fail("short read of " + host);
  return bytes;
}

// The form as a librarian leaves it before the first save: a picture book
// with the fields a catalogue lookup fills, and the holdings part.
void TypeRecord(kv::TMainForm& f, int n) {
  f.Eznum->SetText(kv::AccessionText(n));
  f.EbookN->SetText(u"はらぺこあおむし");
  f.EbookY->SetText(u"ハラペコ アオムシ");
  f.EsrN->SetText(u"エリック・カールの絵本");
  f.EwriterN->SetText(u"エリック・カール");
  f.EwriterY->SetText(u"カール,エリック");
  f.Ewriter2N->SetText(u"もり ひさし");
  f.Ewriter2Y->SetText(u"モリ,ヒサシ");
  f.EkenmeiN->SetText(u"絵本");
  f.EpubN->SetText(u"偕成社");
  f.EpubY->SetText(u"1976");
  f.Epage->SetText(u"25p");
  f.Esize->SetText(u"22");
  f.Eisbn->SetText(u"9784033280103");
  f.Ebunrui->SetText(u"726");
  f.Eteika->SetText(u"1200");
  f.Mnaiyou->SetText(
      u"日曜日の朝に生まれた小さなあおむしは、月曜日にりんごをひとつ、火曜日になしをふたつ、"
      u"水曜日にすももをみっつと、毎日たくさん食べ続けて、土曜日にはおなかをこわしてしまう。"
      u"やがて大きくふとったあおむしはさなぎになり、美しいちょうになる。穴のあいたページで"
      u"数と曜日を楽しく覚えられる、世界中で読まれている仕掛け絵本。");
  f.CBsiryou->SetText(u"1:図書");
  f.CBhimoku->SetText(u"2:図書費");
  f.CBsyubetu->SetText(u"1:購入");
  f.Eszei->SetText(u"10");
  f.Eukey->SetText(u"2024/3/15");
  f.Egenbo->SetText(u"原簿12");
}

// The code lists the start-up loads into the holdings combos.
void LoadCodeCombos(kv::TMainForm& f) {
  for (kv::ComboBox* combo : {f.CBsiryou, f.CBhimoku, f.CBsyubetu}) {
    combo->Items().Add(u"1:図書");
    combo->Items().Add(u"2:図書費");
  }
}

// Data drive "D:" and the lock folder on "C:", as on a terminal whose data
// drive is the library's share.
void SetUpStore(kv::Program& p) {
  kv::StoreContext& s = p.store;
  s.dataDrive = u"D:";
  s.gyoumuDrive = u"C:";
  s.lockLevel = 3;
  s.lockRetryCount = 5;
  s.terminalNumber = kTerminal;
  p.drives.systemDrive = u"D:";
}

// The drive tree in a temporary folder, the services over it, and one
// program started on it. Built once; removed at exit.
class RegistrationTree {
 public:
  RegistrationTree() : system_(u"KVTERM07", u"librarian", "/") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kvbenchregXXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("no temporary folder");
    root_ = pattern;
    treeRoot = root_;
    if (kv::SlotBytes(kv::SlotKind::kBsyosi) != kSyosiSlotBytes ||
        kv::SlotBytes(kv::SlotKind::kLsyosi) != kKobetuSlotBytes) {
      Fail("slot sizes changed");
    }
    std::filesystem::create_directories(root_ + "/dosdevices/c:");
    std::filesystem::create_directories(root_ + "/dosdevices/d:");
    files_ = std::make_unique<kv::PosixFiles>(kv::DriveMap(root_ + "/dosdevices"));
    for (auto folder : {u"D:\\KURAVELDAT\\ZBDATA41", u"D:\\KURAVELDAT\\ZLDATA41",
                        u"D:\\KURAVELDAT\\KZFLAG41", u"C:\\KURAVELGYO\\HAITA41",
                        u"C:\\KURAVELGYO\\KVLGS41", u"C:\\KURAVELGYO\\KVI"}) {
      files_->MakeFolders(folder);
    }
    services_.files = files_.get();
    services_.clock = &clock_;
    services_.messages = &boxes_;
    services_.system = &system_;

    const Clock::time_point start = Clock::now();
    Generate();
    generationSeconds_ = Seconds(Clock::now() - start);
    StartProgram();
    std::fprintf(stderr, "tree: %d registered items in %s, made in %.2f s\n", kItems,
                 root_.c_str(), generationSeconds_);
  }
  ~RegistrationTree() {
    program_.reset();
    std::filesystem::remove_all(root_);
    treeRoot.clear();
  }

  kv::Program& program() { return *program_; }
  kv::RegistrationState& reg() { return reg_; }
  kv::ScriptedMessageBoxes& boxes() { return boxes_; }

  std::string Host(std::u16string_view winPath) const {
    auto host = files_->HostPath(winPath);
    if (!host) Fail("unmapped path");
    return *host;
  }
  std::string BlockHost(kv::SlotKind kind, int block) const {
    return Host(kv::BlockFilePath(u"D:", kind, block));
  }
  std::string StatusHost(int block) const { return Host(kv::StatusBlockFilePath(u"D:", block)); }
  std::string EbaseHost() const { return Host(u"D:\\KURAVELDAT\\Ebase41"); }
  std::string LockHost(std::u16string_view name) const {
    return Host(u"C:\\KURAVELGYO\\HAITA41\\" + std::u16string(name) + u"_H.txt");
  }

  // The record texts and bytes the tree was made with for item N.
  std::u16string SyosiText(int n) const { return TextFor(kv::SlotKind::kBsyosi, n); }
  std::u16string KobetuText(int n) const { return TextFor(kv::SlotKind::kLsyosi, n); }
  std::string SyosiSlot(int n) const { return SlotFor(kv::SlotKind::kBsyosi, n); }
  std::string KobetuSlot(int n) const { return SlotFor(kv::SlotKind::kLsyosi, n); }
  std::string StatusRecordBytes(int n) const {
    kv::TourokuStatusRecord record = statusTemplate_;
    record.accession = n;
    return record.Encode();
  }
  const std::string& CountersBytes() const { return counters_; }

 private:
  std::u16string TextFor(kv::SlotKind kind, int n) const {
    const std::u16string& tail = kind == kv::SlotKind::kBsyosi ? syosiTail_ : kobetuTail_;
    return kv::StartTaggedRecord(kv::AccessionText(n)) + tail;
  }
  std::string SlotFor(kv::SlotKind kind, int n) const {
    return kv::BuildRecordSlot(kind, n, TextFor(kind, n));
  }

  // Written whole and flushed, so that no writeback of the new tree falls
  // into the measured flushes of the lock files.
  static void WriteFile(const std::string& host, const std::string& bytes) {
    int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) Fail("cannot create " + host);
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (w <= 0) Fail("cannot write " + host);
      done += static_cast<size_t>(w);
    }
    if (::fdatasync(fd) != 0 || ::close(fd) != 0) Fail("cannot flush " + host);
  }

  // Item 1 is registered through the real save; its record texts, status
  // record and counters are the pattern of every other item, whose bytes
  // are then written directly, block by block. The pattern's own slots are
  // checked against what the writers stored.
  void Generate() {
    {
      kv::Program maker(services_);
      SetUpStore(maker);
      LoadCodeCombos(maker.form());
      TypeRecord(maker.form(), 1);
      maker.app.recordModified = 1;
      if (kv::SaveTourokuRecord(maker, 1, kv::kSaveKeepForm) != kv::kSaveDone) {
        Fail("the pattern item was not saved");
      }
      const std::u16string prefix = kv::StartTaggedRecord(kv::AccessionText(1));
      const std::u16string& syosi = maker.syosi.syosiRecordText;
      const std::u16string& kobetu = maker.storeState.kobetu.kobetuRecordText;
      if (syosi.rfind(prefix, 0) != 0 || kobetu.rfind(prefix, 0) != 0) {
        Fail("a record text does not start with its accession");
      }
      syosiTail_ = syosi.substr(prefix.size());
      kobetuTail_ = kobetu.substr(prefix.size());
    }
    if (ReadPart(BlockHost(kv::SlotKind::kBsyosi, 0), 0, kSyosiSlotBytes) != SyosiSlot(1) ||
        ReadPart(BlockHost(kv::SlotKind::kLsyosi, 0), 0, kKobetuSlotBytes) != KobetuSlot(1)) {
      Fail("the generated slots differ from the slot writers'");
    }
    statusTemplate_ = kv::TourokuStatusRecord::Decode(ReadPart(StatusHost(0), 0, kStatusBytes));
    if (statusTemplate_.statusCode != kv::kStatusRegistered) Fail("item 1 not registered");
    kv::EbaseCounters counters =
        kv::EbaseCounters::Decode(ReadPart(EbaseHost(), 0, kv::EbaseCounters::kBytes));
    counters.totalRegistrations = kItems;
    counters.highestAccession = kItems;
    counters.highestBlock = kBlocks - 1;
    counters_ = counters.Encode();

    for (int b = 0; b < kBlocks; ++b) {
      std::string syosi, kobetu, status;
      syosi.reserve(kSyosiSlotBytes * kv::kBlockRecords);
      kobetu.reserve(kKobetuSlotBytes * kv::kBlockRecords);
      status.reserve(kStatusBytes * kv::kBlockRecords);
      for (int i = 0; i < kv::kBlockRecords; ++i) {
        const int n = b * kv::kBlockRecords + i + 1;
        syosi += SyosiSlot(n);
        kobetu += KobetuSlot(n);
        status += StatusRecordBytes(n);
      }
      WriteFile(BlockHost(kv::SlotKind::kBsyosi, b), syosi);
      WriteFile(BlockHost(kv::SlotKind::kLsyosi, b), kobetu);
      WriteFile(StatusHost(b), status);
    }
    WriteFile(EbaseHost(), counters_);
    if (!std::filesystem::is_empty(Host(u"C:\\KURAVELGYO\\HAITA41"))) Fail("a lock was left");
  }

  // As the start-up leaves it: the store and the log set up, the counters
  // read, the handlers wired, the window active, waiting for a number.
  void StartProgram() {
    program_ = std::make_unique<kv::Program>(services_);
    kv::Program& p = *program_;
    SetUpStore(p);
    kv::LoadLogSettings(p.services(), p.log, u"C:", 19);
    kv::TMainForm& f = p.form();
    LoadCodeCombos(f);
    kv::WireHaitaWaitSign(p.store, f);
    if (kv::LoadEbaseCountersToForm(p.store, p.storeState, f) != 0) Fail("no counters");
    if (p.storeState.highestBlockNumber != kBlocks - 1) Fail("wrong highest block");
    kv::WireTourokuOpening(p, reg_);
    kv::WireCommitCommands(p, reg_);
    f.Show();
    p.application().UserActivateWindow();
    kv::SetWaitingForNumber(p);
  }

  std::string root_;
  std::unique_ptr<kv::PosixFiles> files_;
  kv::ManualClock clock_;
  kv::ScriptedMessageBoxes boxes_;
  kv::FixedSystemInfo system_;
  kv::Services services_;
  std::u16string syosiTail_, kobetuTail_;
  kv::TourokuStatusRecord statusTemplate_;
  std::string counters_;
  double generationSeconds_ = 0;
  kv::RegistrationState reg_;
  std::unique_ptr<kv::Program> program_;
};

RegistrationTree& Tree() {
  static RegistrationTree tree;
  return tree;
}

// ---- The floor: plain system calls on host paths resolved beforehand ----

int OpenOrFail(const std::string& host, int flags) {
  int fd = ::open(host.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) Fail("cannot open " + host);
  return fd;
}

void PreadOnce(const std::string& host, char* buf, size_t size, off_t offset) {
  int fd = OpenOrFail(host, O_RDONLY);
  if (::pread(fd, buf, size, offset) != static_cast<ssize_t>(size)) Fail("short pread");
  ::close(fd);
}

void PwriteOnce(const std::string& host, const std::string& bytes, off_t offset) {
  int fd = OpenOrFail(host, O_WRONLY);
  if (::pwrite(fd, bytes.data(), bytes.size(), offset) != static_cast<ssize_t>(bytes.size())) {
    Fail("short pwrite");
  }
  if (::close(fd) != 0) Fail("close failed");
}

struct FloorFiles {
  std::vector<std::string> syosi, kobetu, status;  // by block
  std::string ebase;
  std::string lock;  // the bibliographic block lock of the saved item
};

const FloorFiles& Floor() {
  static const FloorFiles files = [] {
    RegistrationTree& t = Tree();
    FloorFiles f;
    for (int b = 0; b < kBlocks; ++b) {
      f.syosi.push_back(t.BlockHost(kv::SlotKind::kBsyosi, b));
      f.kobetu.push_back(t.BlockHost(kv::SlotKind::kLsyosi, b));
      f.status.push_back(t.StatusHost(b));
    }
    f.ebase = t.EbaseHost();
    const int block = kv::BlockOfAccession(kSavedItem);
    f.lock = t.LockHost(kv::BlockLockName(kv::SlotKind::kBsyosi, block));
    return f;
  }();
  return files;
}

// One bibliographic slot, one holdings slot and one status record of N.
void FloorReadOnce(int n) {
  const FloorFiles& f = Floor();
  const int b = kv::BlockOfAccession(n);
  const off_t i = kv::IndexInBlock(n);
  char syosi[kSyosiSlotBytes], kobetu[kKobetuSlotBytes], status[kStatusBytes];
  PreadOnce(f.syosi[b], syosi, sizeof syosi, i * off_t{kSyosiSlotBytes});
  PreadOnce(f.kobetu[b], kobetu, sizeof kobetu, i * off_t{kKobetuSlotBytes});
  PreadOnce(f.status[b], status, sizeof status, i * off_t{kStatusBytes});
  benchmark::DoNotOptimize(syosi);
  benchmark::DoNotOptimize(kobetu);
  benchmark::DoNotOptimize(status);
}

// The save's four records of the saved item in place (their own bytes, so
// the tree stays as made), and one lock file created and deleted.
void FloorWriteOnce() {
  static const RegistrationTree& t = Tree();
  static const std::string syosi = t.SyosiSlot(kSavedItem);
  static const std::string kobetu = t.KobetuSlot(kSavedItem);
  static const std::string status = t.StatusRecordBytes(kSavedItem);
  static const std::string lockLine = "7\r\n";
  const FloorFiles& f = Floor();
  const int b = kv::BlockOfAccession(kSavedItem);
  const off_t i = kv::IndexInBlock(kSavedItem);

  int lock = OpenOrFail(f.lock, O_WRONLY | O_CREAT | O_EXCL);
  if (::write(lock, lockLine.data(), lockLine.size()) != 3 || ::close(lock) != 0) {
    Fail("lock file not written");
  }
  PwriteOnce(f.syosi[b], syosi, i * off_t{kSyosiSlotBytes});
  PwriteOnce(f.kobetu[b], kobetu, i * off_t{kKobetuSlotBytes});
  PwriteOnce(f.status[b], status, i * off_t{kStatusBytes});
  PwriteOnce(f.ebase, t.CountersBytes(), 0);
  if (::unlink(f.lock.c_str()) != 0) Fail("lock file not removed");
}

// One lock file made as the file layer makes a file that must appear whole:
// a temporary file written and flushed, linked under the lock's name, the
// folder flushed; then deleted. The floor of one lock through the routine.
void FloorDurableLockOnce() {
  static const std::string folder = Floor().lock.substr(0, Floor().lock.rfind('/'));
  static const std::string temp = folder + "/.floor_lock.tmp";
  const std::string& lock = Floor().lock;
  int fd = OpenOrFail(temp, O_WRONLY | O_CREAT | O_EXCL);
  if (::write(fd, "7\r\n", 3) != 3 || ::fsync(fd) != 0 || ::close(fd) != 0) {
    Fail("temporary lock file not written");
  }
  if (::link(temp.c_str(), lock.c_str()) != 0 || ::unlink(temp.c_str()) != 0) {
    Fail("lock file not linked");
  }
  int dir = OpenOrFail(folder, O_RDONLY | O_DIRECTORY);
  ::fsync(dir);
  ::close(dir);
  if (::unlink(lock.c_str()) != 0) Fail("lock file not removed");
}

// The mean of OP in microseconds: the median of seven batches of BATCH
// calls, after one batch of warm-up.
double MeanMicros(const std::function<void(int)>& op, int batch) {
  for (int i = 0; i < batch; ++i) op(i);
  std::vector<double> means;
  for (int round = 0; round < 7; ++round) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < batch; ++i) op(round * batch + i);
    means.push_back(Seconds(Clock::now() - start) * 1e6 / batch);
  }
  std::sort(means.begin(), means.end());
  return means[means.size() / 2];
}

// The floors the ratios divide by, measured once, on the quiet tree, before
// the first benchmark: so that each benchmark can run alone, and the lock
// files' flushes of the road do not leave writeback under the floor.
struct FloorTimes {
  double read = 0, write = 0, durableLock = 0;
};

const FloorTimes& Floors() {
  static const FloorTimes times = [] {
    FloorTimes t;
    t.read = MeanMicros([](int i) { FloorReadOnce(OpenedItem(i)); }, 100);
    t.write = MeanMicros([](int) { FloorWriteOnce(); }, 100);
    t.durableLock = MeanMicros([](int) { FloorDurableLockOnce(); }, 20);
    return t;
  }();
  return times;
}

void SetRatio(benchmark::State& st, double totalSeconds, double floorMicros) {
  if (st.iterations() == 0) return;
  const double mean = totalSeconds * 1e6 / static_cast<double>(st.iterations());
  st.counters["floor_us"] = floorMicros;
  st.counters["x_floor"] = mean / floorMicros;
}

// ---- The registration road ----

// True when the two slots and the status record of N and the counters hold
// the bytes the tree was made with.
bool StoredAsMade(const RegistrationTree& t, int n) {
  const int b = kv::BlockOfAccession(n);
  const int64_t i = kv::IndexInBlock(n);
  const auto at = [i](size_t bytes) { return i * static_cast<int64_t>(bytes); };
  return ReadPart(t.BlockHost(kv::SlotKind::kBsyosi, b), at(kSyosiSlotBytes),
                  kSyosiSlotBytes) == t.SyosiSlot(n) &&
         ReadPart(t.BlockHost(kv::SlotKind::kLsyosi, b), at(kKobetuSlotBytes),
                  kKobetuSlotBytes) == t.KobetuSlot(n) &&
         ReadPart(t.StatusHost(b), at(kStatusBytes), kStatusBytes) == t.StatusRecordBytes(n) &&
         ReadPart(t.EbaseHost(), 0, kv::EbaseCounters::kBytes) == t.CountersBytes();
}

// Back to waiting for a number through the cancel command, as the librarian
// leaves an item opened by mistake: the question answered Yes, the lock
// released, the form reset.
void CancelOpenItem(kv::Program& p, kv::RegistrationState& reg, kv::ScriptedMessageBoxes& boxes) {
  if (p.app.recordModified != 0) boxes.Answer(kv::MsgAnswer::kYes);
  kv::BcancelClick(p, reg);
  boxes.Clear();
}

void BM_OpenRegisteredItem(benchmark::State& st) {
  RegistrationTree& t = Tree();
  kv::Program& p = t.program();
  kv::TMainForm& f = p.form();
  const double floor = Floors().read;
  double total = 0;
  int64_t i = 0;
  for (auto _ : st) {
    const int n = OpenedItem(i++);
    const Clock::time_point start = Clock::now();
    f.Eznum->SetText(kv::IntText(n));
    kv::EnterTourokuNumber(p, t.reg());
    const double took = Seconds(Clock::now() - start);
    st.SetIterationTime(took);
    total += took;
    if (p.app.tourokuNumber != n || p.app.recordLockHeld != 1 ||
        p.lookup.existingRecordFlag != 1 || p.app.recordModified != 1 ||
        !t.boxes().shown().empty()) {
      st.SkipWithError("the item did not open as a registered record");
      break;
    }
    CancelOpenItem(p, t.reg(), t.boxes());
  }
  SetRatio(st, total, floor);
}
BENCHMARK(BM_OpenRegisteredItem)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SaveRegisteredItem(benchmark::State& st) {
  RegistrationTree& t = Tree();
  kv::Program& p = t.program();
  const double floor = Floors().write;
  p.form().Eznum->SetText(kv::IntText(kSavedItem));
  kv::EnterTourokuNumber(p, t.reg());
  if (p.app.tourokuNumber != kSavedItem || p.lookup.existingRecordFlag != 1) {
    st.SkipWithError("the saved item did not open");
    return;
  }
  double total = 0;
  for (auto _ : st) {
    const Clock::time_point start = Clock::now();
    const int result = kv::SaveTourokuRecord(p, kSavedItem, kv::kSaveKeepForm);
    const double took = Seconds(Clock::now() - start);
    st.SetIterationTime(took);
    total += took;
    if (result != kv::kSaveDone || !t.boxes().shown().empty()) {
      st.SkipWithError("the save did not succeed silently");
      break;
    }
  }
  p.application().SetCursor(kv::CursorShape::kNormal);
  CancelOpenItem(p, t.reg(), t.boxes());
  SetRatio(st, total, floor);

  // An item opened and saved unchanged is stored as it was made.
  st.counters["unchanged"] = StoredAsMade(t, kSavedItem) ? 1 : 0;
}
BENCHMARK(BM_SaveRegisteredItem)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FloorRead(benchmark::State& st) {
  Tree();
  int64_t i = 0;
  for (auto _ : st) FloorReadOnce(OpenedItem(i++));
  st.counters["files"] = 3;
}
BENCHMARK(BM_FloorRead)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_FloorWrite(benchmark::State& st) {
  Tree();
  for (auto _ : st) FloorWriteOnce();
  st.counters["files"] = 5;
}
BENCHMARK(BM_FloorWrite)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_FloorDurableLockFile(benchmark::State& st) {
  Tree();
  for (auto _ : st) FloorDurableLockOnce();
}
BENCHMARK(BM_FloorDurableLockFile)->UseRealTime()->Unit(benchmark::kMicrosecond);

// ---- The store routines alone: no form, no record building ----

// The record lock, the status record and both slots, as the opening reads
// them.
void BM_StoreReadsOfOneItem(benchmark::State& st) {
  RegistrationTree& t = Tree();
  kv::Program& p = t.program();
  const double floor = Floors().read;
  std::u16string syosi, kobetu;
  kv::TourokuStatusEffects effects;
  const Clock::time_point start = Clock::now();
  int64_t i = 0;
  for (auto _ : st) {
    const int n = OpenedItem(i++);
    if (kv::ReadTourokuStatus(p.store, p.storeState, n, effects) != 1 ||
        kv::ReadBsyosiRecord(p.store, n, syosi) != 1 ||
        kv::ReadLsyosiRecord(p.store, n, kobetu) != 1) {
      st.SkipWithError("a record was not read");
      break;
    }
  }
  SetRatio(st, Seconds(Clock::now() - start), floor);
}
BENCHMARK(BM_StoreReadsOfOneItem)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Both slots, the status record and the counters through their writers,
// each under its block's lock (lock level 3).
void BM_StoreWritesOfOneItem(benchmark::State& st) {
  RegistrationTree& t = Tree();
  kv::Program& p = t.program();
  const double floor = Floors().write;
  const std::u16string syosi = t.SyosiText(kSavedItem);
  const std::u16string kobetu = t.KobetuText(kSavedItem);
  const kv::TourokuStatusFormValues values{};
  kv::EbaseLabelTexts labels;
  const Clock::time_point start = Clock::now();
  for (auto _ : st) {
    if (kv::WriteBsyosiRecord(p.store, p.storeState, kSavedItem, syosi) != 0 ||
        kv::WriteLsyosiRecord(p.store, kSavedItem, kobetu) != 0 ||
        kv::WriteTourokuStatus(p.store, p.storeState, kSavedItem, values) != 0 ||
        kv::UpdateEbaseCounters(p.store, p.storeState, kSavedItem, true, labels) != 0) {
      st.SkipWithError("a record was not written");
      break;
    }
  }
  SetRatio(st, Seconds(Clock::now() - start), floor);
  // The status record written from empty form values: the tree's own back.
  FloorWriteOnce();
}
BENCHMARK(BM_StoreWritesOfOneItem)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One named lock taken and released through the lock routine: the lock file
// is made whole in a temporary file, flushed, linked into place and the
// folder flushed, then deleted. The save takes four of them, the opening one.
void BM_LockHaitaTakeRelease(benchmark::State& st) {
  RegistrationTree& t = Tree();
  kv::StoreContext& ctx = t.program().store;
  const std::u16string name =
      kv::BlockLockName(kv::SlotKind::kBsyosi, kv::BlockOfAccession(kSavedItem));
  const double floor = Floors().durableLock;
  const Clock::time_point start = Clock::now();
  for (auto _ : st) {
    if (kv::LockHaita(ctx, name, kTerminal, kv::kHaitaTake) != kv::kHaitaHeld) {
      st.SkipWithError("the lock was refused");
      break;
    }
    kv::LockHaita(ctx, name, kTerminal, kv::kHaitaRelease);
  }
  SetRatio(st, Seconds(Clock::now() - start), floor);
}
BENCHMARK(BM_LockHaitaTakeRelease)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

// A short default measuring time, so that a plain run ends in a few
// seconds; --benchmark_min_time given on the command line wins.
int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  static char defaultMinTime[] = "--benchmark_min_time=0.05";
  const bool given = std::any_of(args.begin(), args.end(), [](const char* a) {
    return std::strncmp(a, "--benchmark_min_time", 20) == 0;
  });
  if (!given) args.insert(args.begin() + 1, defaultMinTime);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
