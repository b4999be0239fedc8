// One save's side-register writes on a shared-drive tree of 50,000
// registered items, beside the floor of the same file operations:
//   BM_SideRegisterWrites  RegisterWebsyozou (real time, shared drive: one
//                          bucket of 200 lines read, merged, rewritten),
//                          AppendSaitourokuLine (a queue of 5,000 lines
//                          re-read, merged, sorted, rewritten),
//                          AppendSintyakuRecord (one 32-byte append to a
//                          register of 50,000 records) and
//                          SaveWebsyozouPendingList (50 entries), each under
//                          its advisory lock where it has one
//   BM_FloorSideRegisterWrites  the same files through the file layer with
//                          no parsing: the bucket and the queue read whole
//                          and replaced whole (temporary file, flush,
//                          rename), one append, the pending file replaced
// Counter x_floor: the mean time of BM_SideRegisterWrites over that of the
// floor (measured first); the queue of each grows by one line per iteration.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "formats/sintyaku_record.h"
#include "platform/cp932.h"
#include "platform/posix_files.h"
#include "platform/test_services.h"
#include "platform/text.h"
#include "program/program.h"
#include "registers/registers_steps.h"
#include "registers/saitouroku.h"
#include "registers/sintyaku.h"
#include "registers/websyozou.h"

namespace {

constexpr int kItems = 50000;
constexpr std::u16string_view kBucket = u"Z:\\DATA\\gh\\ef\\0d";
constexpr std::u16string_view kQueue = u"D:\\KURAVELDAT\\再登録41n.kvi";
constexpr std::u16string_view kFloorQueue = u"D:\\KURAVELDAT\\floor_queue.kvi";
constexpr std::u16string_view kFloorBucket = u"Z:\\DATA\\gh\\ef\\0e";

class Tree {
 public:
  Tree() : system_(u"KVTERM07", u"librarian", "/") {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvbenchregXXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    for (auto d : {"c:/KV41TMP", "d:/KURAVELDAT", "z:/DATA/gh/ef"}) {
      std::filesystem::create_directories(root_ + "/dosdevices/" + d);
    }
    files_ = std::make_unique<kv::PosixFiles>(kv::DriveMap(root_ + "/dosdevices"));
    std::string bucket, queue, sintyaku, pending;
    for (int i = 1; i <= 200; ++i) {
      bucket += "abcdefgh," + kv::ToUtf8(kv::AccessionText(i * 250)) + ",0" +
                std::to_string(10 + i % 80) + ",0012,30\r\n";
    }
    for (int i = 1; i <= kItems; i += 10) {
      queue += kv::EncodeCp932(kv::AccessionText(i) + u",11,0,978483400011" + kv::IntText(i % 10) +
                               u",0,/費目不明/分類不明/\r\n");
    }
    for (int i = 1; i <= kItems; ++i) sintyaku += kv::EncodeSintyakuRecord({i, 2024, 2023, 9, 0, 1});
    for (int i = 1; i <= 50; ++i) {
      pending += "Z:\\DATA\\zz\\ef\\0d,abcdefzz," + kv::ToUtf8(kv::AccessionText(i)) +
                 ",001,0012,30\r\n";
    }
    const std::u16string sintyakuPath = kv::SintyakuFilePath(u"D:");
    using File = std::pair<std::u16string_view, const std::string*>;
    for (const File& file : {File{kBucket, &bucket}, File{kFloorBucket, &bucket},
                             File{kQueue, &queue}, File{kFloorQueue, &queue},
                             File{sintyakuPath, &sintyaku},
                             File{kv::kWebsyozouPendingPath, &pending}}) {
      files_->ReplaceWhole(file.first, *file.second);
    }
    services_.files = files_.get();
    services_.clock = &clock_;
    services_.messages = &boxes_;
    services_.system = &system_;
    program_ = std::make_unique<kv::Program>(services_);
    kv::Program& p = *program_;
    p.store.dataDrive = u"D:";
    p.school.schoolNumberText = u"001";
    p.registers.web.webRegionCode = u"0012";
    p.form().LdataDRV->SetCaption(u"Z");
    p.websyozou.websyozouMode = 1;
    kv::InstallRegistersSteps(p);
    kv::ApplyWebsyozouMode(p, 0);
    kv::LoadSaitourokuList(p);
    p.form().Eisbn->SetText(u"9784abcdefghz");
  }
  ~Tree() { std::filesystem::remove_all(root_); }
  kv::Program& program() { return *program_; }
  kv::Files& files() { return *files_; }

 private:
  std::string root_;
  std::unique_ptr<kv::PosixFiles> files_;
  kv::ManualClock clock_;
  kv::ScriptedMessageBoxes boxes_;
  kv::FixedSystemInfo system_;
  kv::Services services_;
  std::unique_ptr<kv::Program> program_;
};

Tree& SharedTree() {
  static Tree tree;
  return tree;
}

double floorSeconds = 0;

void Floor(kv::Files& files, int n) {
  std::string bytes;
  files.ReadWhole(kFloorBucket, bytes);
  files.ReplaceWhole(kFloorBucket, bytes);
  files.ReadWhole(kFloorQueue, bytes);
  bytes += std::to_string(n) + ",11,0,,0\r\n";
  files.ReplaceWhole(kFloorQueue, bytes);
  files.Append(kv::SintyakuFilePath(u"D:"), std::string(32, '\x01'));
  files.ReadWhole(kv::kWebsyozouPendingPath, bytes);
  files.ReplaceWhole(kv::kWebsyozouPendingPath, bytes);
}

void BM_FloorSideRegisterWrites(benchmark::State& state) {
  Tree& tree = SharedTree();
  int n = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) Floor(tree.files(), ++n);
  floorSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
  state.counters["floor_us"] = floorSeconds * 1e6;
}

void BM_SideRegisterWrites(benchmark::State& state) {
  Tree& tree = SharedTree();
  kv::Program& p = tree.program();
  if (floorSeconds == 0) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= 50; ++i) Floor(tree.files(), i);
    floorSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 50;
  }
  int n = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    ++n;
    const int accession = 1000 + n % 40000;
    kv::RegisterWebsyozou(p, accession, 1);
    kv::AppendSaitourokuLine(p, accession, 11, 0);
    kv::AppendSintyakuRecord(p, {accession, 10, 0, 1, 2024, 2023});
    kv::SaveWebsyozouPendingList(p);
  }
  const double mean =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
  state.counters["x_floor"] = mean / floorSeconds;
  state.counters["floor_us"] = floorSeconds * 1e6;
}

BENCHMARK(BM_FloorSideRegisterWrites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SideRegisterWrites)->Unit(benchmark::kMicrosecond);

}  // namespace
