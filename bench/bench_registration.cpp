// The registration road on a tree the size of a large school library:
// 50,000 registered items (blocks 0 to 49 of the bibliographic, holdings and
// status files, every slot in use) with their counters, lock level 3.
//
//   BM_OpenRegisteredItem   the accession text into Eznum and
//                           EnterTourokuNumber: record lock, status, both
//                           slots, the form filled (the cancel that gives
//                           the item back between openings is not timed)
//   BM_SaveRegisteredItem   SaveTourokuRecord of the open item, form kept
//
// each beside its floor, measured in the same loop, one floor call after
// every call of the road: the same files worked with plain system calls on
// host paths resolved beforehand, doing what the suite's design needs and
// nothing more (see FloorOpenOnce and FloorSaveOnce). The argument is the
// number of other terminals' lock files in the lock folder (0, or 5,000 in
// a second lock folder); with 5,000 the road is also run on the empty
// folder in the same loop. Counters: x_floor (the road's mean over its
// floor's), floor_us, x_empty (the road with 5,000 foreign lock files over
// the road without).
//
// To see where the difference goes: the store routines alone (no form) and
// one named lock through the lock routine, each beside its own floor.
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
#include "platform/text.h"
#include "program/program.h"
#include "program/registration_state.h"
#include "registration/commit_commands.h"
#include "registration/touroku_opening.h"
#include "store/save_transaction.h"
#include "store/store_form.h"
#include "testing/test_services.h"
#include "floor_files.h"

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
// Other terminals' lock files in the second lock folder: record locks of
// numbers the benchmarks never open, held by terminal 3.
constexpr int kForeignLocks = 5000;
constexpr int kFirstForeignNumber = 500001;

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
// drive is the library's share. The benchmarks with foreign lock files move
// the lock folder to "E:".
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
    std::filesystem::create_directories(root_ + "/dosdevices/e:");
    files_ = std::make_unique<kv::PosixFiles>(kv::DriveMap(root_ + "/dosdevices"));
    for (auto folder : {u"D:\\KURAVELDAT\\ZBDATA41", u"D:\\KURAVELDAT\\ZLDATA41",
                        u"D:\\KURAVELDAT\\KZFLAG41", u"C:\\KURAVELGYO\\HAITA41",
                        u"C:\\KURAVELGYO\\KVLGS41", u"C:\\KURAVELGYO\\KVI",
                        u"E:\\KURAVELGYO\\HAITA41"}) {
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
  // The lock folder of drive GYOUMU ("C:" or "E:").
  std::string LockFolderHost(std::u16string_view gyoumu) const {
    return Host(std::u16string(gyoumu) + u"\\KURAVELGYO\\HAITA41");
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
      maker.record.recordModified = 1;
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
    if (!std::filesystem::is_empty(LockFolderHost(u"C:"))) Fail("a lock was left");

    const std::string foreign = LockFolderHost(u"E:");
    for (int i = 0; i < kForeignLocks; ++i) {
      const std::string name = "ZN" + std::to_string(kFirstForeignNumber + i) + "_H.txt";
      std::ofstream(foreign + "/" + name, std::ios::binary) << "3\r\n";
    }
    // The new tree's writeback out of the way of the measurements.
    const int tree = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tree < 0 || ::syncfs(tree) != 0) Fail("cannot flush the tree");
    ::close(tree);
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
    kv::WireTourokuOpening(p);
    kv::WireCommitCommands(p);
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
  std::unique_ptr<kv::Program> program_;
};

RegistrationTree& Tree() {
  static RegistrationTree tree;
  return tree;
}

// ---- The floor: plain system calls on host paths resolved beforehand ----

using floor_files::PreadOnce;
using floor_files::PreadPwriteOnce;
using floor_files::PwriteOnce;
// The host paths the floor works on, for one lock folder.
struct FloorFiles {
  std::vector<std::string> syosi, kobetu, status;  // by block
  std::string ebase;
  std::string lockFolder, temp;
  std::string bsyosiLock, lsyosiLock, kzflagLock, ebaseLock;  // of the saved item
  std::string RecordLock(int n) const { return lockFolder + "/ZN" + std::to_string(n) + "_H.txt"; }
};

std::u16string GyoumuOf(int foreignLocks) { return foreignLocks == 0 ? u"C:" : u"E:"; }

const FloorFiles& Floor(int foreignLocks) {
  static const auto make = [](std::u16string_view gyoumu) {
    RegistrationTree& t = Tree();
    FloorFiles f;
    for (int b = 0; b < kBlocks; ++b) {
      f.syosi.push_back(t.BlockHost(kv::SlotKind::kBsyosi, b));
      f.kobetu.push_back(t.BlockHost(kv::SlotKind::kLsyosi, b));
      f.status.push_back(t.StatusHost(b));
    }
    f.ebase = t.EbaseHost();
    f.lockFolder = t.LockFolderHost(gyoumu);
    f.temp = f.lockFolder + "/.floor_lock.tmp";
    const int block = kv::BlockOfAccession(kSavedItem);
    const auto lock = [&](std::u16string name) {
      return f.lockFolder + "/" + kv::ToUtf8(name) + "_H.txt";
    };
    f.bsyosiLock = lock(kv::BlockLockName(kv::SlotKind::kBsyosi, block));
    f.lsyosiLock = lock(kv::BlockLockName(kv::SlotKind::kLsyosi, block));
    f.kzflagLock = lock(kv::StatusBlockLockName(block));
    f.ebaseLock = lock(u"ebase");
    return f;
  };
  static const FloorFiles empty = make(u"C:");
  static const FloorFiles foreign = make(u"E:");
  return foreignLocks == 0 ? empty : foreign;
}

// The three records the opening reads: one bibliographic slot, one
// holdings slot and one status record of N.
void FloorReadsOnce(const FloorFiles& f, int n) {
  const int b = kv::BlockOfAccession(n);
  const off_t i = kv::IndexInBlock(n);
  char syosi[kSyosiSlotBytes], kobetu[kKobetuSlotBytes], status[kStatusBytes];
  PreadOnce(f.status[b], status, sizeof status, i * off_t{kStatusBytes});
  PreadOnce(f.syosi[b], syosi, sizeof syosi, i * off_t{kSyosiSlotBytes});
  PreadOnce(f.kobetu[b], kobetu, sizeof kobetu, i * off_t{kKobetuSlotBytes});
  benchmark::DoNotOptimize(syosi);
  benchmark::DoNotOptimize(kobetu);
  benchmark::DoNotOptimize(status);
}

// The floor of the opening: the record lock made, then the three reads.
// (Its release, as the road's, falls outside the time.)
void FloorOpenOnce(const FloorFiles& f, int n) {
  floor_files::TakeLockFile(f.RecordLock(n), f.temp);
  FloorReadsOnce(f, n);
}

// The floor of the save: four lock files, each made, its write done and
// released after its owner is read: both slots (one positioned write
// each), the status record and the counters (each read and written in one
// open). The tree's own bytes, so it stays as made.
void FloorSaveOnce(const FloorFiles& f) {
  static const RegistrationTree& t = Tree();
  static const std::string syosi = t.SyosiSlot(kSavedItem);
  static const std::string kobetu = t.KobetuSlot(kSavedItem);
  static const std::string status = t.StatusRecordBytes(kSavedItem);
  const int b = kv::BlockOfAccession(kSavedItem);
  const off_t i = kv::IndexInBlock(kSavedItem);
  floor_files::TakeLockFile(f.bsyosiLock, f.temp);
  PwriteOnce(f.syosi[b], syosi, i * off_t{kSyosiSlotBytes});
  floor_files::ReleaseLockFile(f.bsyosiLock);
  floor_files::TakeLockFile(f.lsyosiLock, f.temp);
  PwriteOnce(f.kobetu[b], kobetu, i * off_t{kKobetuSlotBytes});
  floor_files::ReleaseLockFile(f.lsyosiLock);
  floor_files::TakeLockFile(f.kzflagLock, f.temp);
  PreadPwriteOnce(f.status[b], status, i * off_t{kStatusBytes});
  floor_files::ReleaseLockFile(f.kzflagLock);
  floor_files::TakeLockFile(f.ebaseLock, f.temp);
  PreadPwriteOnce(f.ebase, t.CountersBytes(), 0);
  floor_files::ReleaseLockFile(f.ebaseLock);
}

// One named lock taken and released.
void FloorLockOnce(const FloorFiles& f) {
  floor_files::TakeLockFile(f.bsyosiLock, f.temp);
  floor_files::ReleaseLockFile(f.bsyosiLock);
}

// Times of the road and of its floor, taken in turn in one loop.
class SideBySide {
 public:
  explicit SideBySide(benchmark::State& st) : st_(st) {}
  // Runs OP and adds its time to the road's; the time of the iteration.
  double Road(const std::function<void()>& op) {
    const double took = Time(op);
    road_ += took;
    return took;
  }
  void Floor(const std::function<void()>& op) { floor_ += Time(op); }
  void Empty(const std::function<void()>& op) { empty_ += Time(op); }
  ~SideBySide() {
    if (st_.iterations() == 0 || floor_ <= 0) return;
    const double n = static_cast<double>(st_.iterations());
    st_.counters["floor_us"] = floor_ * 1e6 / n;
    st_.counters["x_floor"] = road_ / floor_;
    if (empty_ > 0) st_.counters["x_empty"] = road_ / empty_;
  }

 private:
  static double Time(const std::function<void()>& op) {
    const Clock::time_point start = Clock::now();
    op();
    return Seconds(Clock::now() - start);
  }
  benchmark::State& st_;
  double road_ = 0, floor_ = 0, empty_ = 0;
};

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
void CancelOpenItem(kv::Program& p, kv::ScriptedMessageBoxes& boxes) {
  if (p.record.recordModified != 0) boxes.Answer(kv::MsgAnswer::kYes);
  kv::BcancelClick(p);
  boxes.Clear();
}

// Opens N as the librarian does; false when it did not open as a
// registered record.
bool OpenItem(RegistrationTree& t, int n) {
  kv::Program& p = t.program();
  p.form().Eznum->SetText(kv::IntText(n));
  kv::EnterTourokuNumber(p);
  return p.record.tourokuNumber == n && p.record.recordLockHeld == 1 &&
         p.record.existingRecordFlag == 1 && p.record.recordModified == 1 &&
         t.boxes().shown().empty();
}

void BM_OpenRegisteredItem(benchmark::State& st) {
  RegistrationTree& t = Tree();
  kv::Program& p = t.program();
  const int foreign = static_cast<int>(st.range(0));
  const FloorFiles& floor = Floor(foreign);
  SideBySide times(st);
  int64_t i = 0;
  bool opened = true;
  for (auto _ : st) {
    const int n = OpenedItem(i++);
    p.store.gyoumuDrive = GyoumuOf(foreign);
    st.SetIterationTime(times.Road([&] { opened = OpenItem(t, n); }));
    if (!opened) break;
    CancelOpenItem(p, t.boxes());
    times.Floor([&] { FloorOpenOnce(floor, n); });
    floor_files::ReleaseLockFile(floor.RecordLock(n));
    if (foreign != 0) {
      p.store.gyoumuDrive = GyoumuOf(0);
      times.Empty([&] { opened = OpenItem(t, n); });
      if (!opened) break;
      CancelOpenItem(p, t.boxes());
    }
  }
  p.store.gyoumuDrive = GyoumuOf(0);
  if (!opened) st.SkipWithError("the item did not open as a registered record");
}
BENCHMARK(BM_OpenRegisteredItem)
    ->Arg(0)
    ->Arg(kForeignLocks)
    ->ArgName("foreign_locks")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_SaveRegisteredItem(benchmark::State& st) {
  RegistrationTree& t = Tree();
  kv::Program& p = t.program();
  const int foreign = static_cast<int>(st.range(0));
  const FloorFiles& floor = Floor(foreign);
  if (!OpenItem(t, kSavedItem)) {
    st.SkipWithError("the saved item did not open");
    return;
  }
  const auto save = [&](std::u16string_view gyoumu) {
    p.store.gyoumuDrive = std::u16string(gyoumu);
    return kv::SaveTourokuRecord(p, kSavedItem, kv::kSaveKeepForm) == kv::kSaveDone &&
           t.boxes().shown().empty();
  };
  {
    SideBySide times(st);
    bool saved = true;
    for (auto _ : st) {
      st.SetIterationTime(times.Road([&] { saved = save(GyoumuOf(foreign)); }));
      if (!saved) break;
      times.Floor([&] { FloorSaveOnce(floor); });
      if (foreign != 0) times.Empty([&] { saved = save(GyoumuOf(0)); });
      if (!saved) break;
    }
    if (!saved) st.SkipWithError("the save did not succeed silently");
  }
  p.store.gyoumuDrive = GyoumuOf(0);
  p.application().SetCursor(kv::CursorShape::kNormal);
  CancelOpenItem(p, t.boxes());

  // An item opened and saved unchanged is stored as it was made.
  st.counters["unchanged"] = StoredAsMade(t, kSavedItem) ? 1 : 0;
}
BENCHMARK(BM_SaveRegisteredItem)
    ->Arg(0)
    ->Arg(kForeignLocks)
    ->ArgName("foreign_locks")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// ---- The store routines alone: no form, no record building ----

// The status record and both slots, as the opening reads them (no lock).
void BM_StoreReadsOfOneItem(benchmark::State& st) {
  RegistrationTree& t = Tree();
  kv::Program& p = t.program();
  const FloorFiles& floor = Floor(0);
  std::u16string syosi, kobetu;
  kv::TourokuStatusEffects effects;
  SideBySide times(st);
  int64_t i = 0;
  bool read = true;
  for (auto _ : st) {
    const int n = OpenedItem(i++);
    times.Road([&] {
      read = kv::ReadTourokuStatus(p.store, p.storeState, n, effects) == 1 &&
             kv::ReadBsyosiRecord(p.store, n, syosi) == 1 &&
             kv::ReadLsyosiRecord(p.store, n, kobetu) == 1;
    });
    if (!read) break;
    times.Floor([&] { FloorReadsOnce(floor, n); });
  }
  if (!read) st.SkipWithError("a record was not read");
}
BENCHMARK(BM_StoreReadsOfOneItem)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Both slots, the status record and the counters through their writers,
// each under its block's lock (lock level 3): the save without the form.
void BM_StoreWritesOfOneItem(benchmark::State& st) {
  RegistrationTree& t = Tree();
  kv::Program& p = t.program();
  const FloorFiles& floor = Floor(0);
  const std::u16string syosi = t.SyosiText(kSavedItem);
  const std::u16string kobetu = t.KobetuText(kSavedItem);
  const kv::TourokuStatusFormValues values{};
  kv::EbaseLabelTexts labels;
  SideBySide times(st);
  bool written = true;
  for (auto _ : st) {
    times.Road([&] {
      written = kv::WriteBsyosiRecord(p.store, p.storeState, kSavedItem, syosi) == 0 &&
                kv::WriteLsyosiRecord(p.store, kSavedItem, kobetu) == 0 &&
                kv::WriteTourokuStatus(p.store, p.storeState, kSavedItem, values) == 0 &&
                kv::UpdateEbaseCounters(p.store, p.storeState, kSavedItem, true, labels) == 0;
    });
    if (!written) break;
    // The floor also puts back the status record written from empty values.
    times.Floor([&] { FloorSaveOnce(floor); });
  }
  if (!written) st.SkipWithError("a record was not written");
}
BENCHMARK(BM_StoreWritesOfOneItem)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One named lock taken and released through the lock routine: made
// exclusively, its owner read at the release, then deleted. The save takes
// four of them, the opening one.
void BM_LockHaitaTakeRelease(benchmark::State& st) {
  RegistrationTree& t = Tree();
  kv::StoreContext& ctx = t.program().store;
  const int foreign = static_cast<int>(st.range(0));
  const FloorFiles& floor = Floor(foreign);
  const std::u16string name =
      kv::BlockLockName(kv::SlotKind::kBsyosi, kv::BlockOfAccession(kSavedItem));
  ctx.gyoumuDrive = GyoumuOf(foreign);
  SideBySide times(st);
  bool taken = true;
  for (auto _ : st) {
    times.Road([&] {
      taken = kv::LockHaita(ctx, name, kTerminal, kv::kHaitaTake) == kv::kHaitaHeld;
      kv::LockHaita(ctx, name, kTerminal, kv::kHaitaRelease);
    });
    if (!taken) break;
    times.Floor([&] { FloorLockOnce(floor); });
  }
  ctx.gyoumuDrive = GyoumuOf(0);
  if (!taken) st.SkipWithError("the lock was refused");
}
BENCHMARK(BM_LockHaitaTakeRelease)
    ->Arg(0)
    ->Arg(kForeignLocks)
    ->ArgName("foreign_locks")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

void floor_files::FloorFail(const std::string& what) { Fail(what); }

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
