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
// beside its floor, timed apart in the same loop after every call: the same
// files with plain system calls on host paths resolved beforehand, no
// parsing: the bucket and the queue each read and replaced whole (temporary
// file, flush, rename) under their advisory lock, one 32-byte append, the
// pending file replaced whole.
// Counters: x_floor, the road's time over its floor's; road_us and floor_us
// (the benchmark's own time holds both); web_us, queue_us, arrivals_us and
// pending_us, each routine of the road alone. The bucket and the queue of
// each grow by one line per iteration.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "formats/sintyaku_record.h"
#include "platform/cp932.h"
#include "platform/posix_files.h"
#include "platform/text.h"
#include "program/program.h"
#include "registers/registers_steps.h"
#include "registers/saitouroku.h"
#include "registers/sintyaku.h"
#include "registers/websyozou.h"
#include "testing/test_services.h"
#include "floor_files.h"

namespace {

constexpr int kItems = 50000;
constexpr std::u16string_view kBucket = u"Z:\\DATA\\gh\\ef\\0d";
constexpr std::u16string_view kQueue = u"D:\\KURAVELDAT\\再登録41n.kvi";
constexpr std::u16string_view kFloorQueue = u"D:\\KURAVELDAT\\floor_queue.kvi";
constexpr std::u16string_view kFloorBucket = u"Z:\\DATA\\gh\\ef\\0e";
constexpr std::u16string_view kFloorPending = u"C:\\KV41TMP\\floor_pending.$$$";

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
                             File{kv::kWebsyozouPendingPath, &pending},
                             File{kFloorPending, &pending}}) {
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
  std::string Host(std::u16string_view path) const {
    const std::optional<std::string> host = files_->HostPath(path);
    if (!host) floor_files::FloorFail("no host path for " + kv::ToUtf8(path));
    return *host;
  }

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

// The floor's files, resolved once.
struct FloorPaths {
  std::string bucket, queue, sintyaku, pending;
  std::string pendingBytes;
};

FloorPaths FloorPathsOf(Tree& tree) {
  FloorPaths f{tree.Host(kFloorBucket), tree.Host(kFloorQueue),
               tree.Host(kv::SintyakuFilePath(u"D:")), tree.Host(kFloorPending), {}};
  tree.files().ReadWhole(kv::kWebsyozouPendingPath, f.pendingBytes);
  return f;
}

void Floor(const FloorPaths& f, int n) {
  // Each copy grows by a line, as the road's bucket and queue do.
  floor_files::LockedRewriteOnce(f.bucket,
                                 "abcdefgh," + std::to_string(100000 + n) + ",001,0012,30\r\n");
  floor_files::LockedRewriteOnce(f.queue, std::to_string(n) + ",11,0,,0\r\n");
  floor_files::AppendOnce(f.sintyaku, std::string(32, '\x01'));
  floor_files::ReplaceWholeOnce(f.pending, f.pendingBytes);
}

void BM_SideRegisterWrites(benchmark::State& state) {
  using SteadyClock = std::chrono::steady_clock;
  Tree& tree = SharedTree();
  kv::Program& p = tree.program();
  const FloorPaths floor = FloorPathsOf(tree);
  int n = 0;
  double roadSeconds = 0, floorSeconds = 0;
  double stepSeconds[4] = {};  // each routine of the road on its own
  for (auto _ : state) {
    ++n;
    const int accession = 1000 + n % 40000;
    auto start = SteadyClock::now();
    const auto step = [&](double& seconds, const auto& op) {
      const auto begin = SteadyClock::now();
      op();
      seconds += std::chrono::duration<double>(SteadyClock::now() - begin).count();
    };
    step(stepSeconds[0], [&] { kv::RegisterWebsyozou(p, accession, 1); });
    step(stepSeconds[1], [&] { kv::AppendSaitourokuLine(p, accession, 11, 0); });
    step(stepSeconds[2], [&] { kv::AppendSintyakuRecord(p, {accession, 10, 0, 1, 2024, 2023}); });
    step(stepSeconds[3], [&] { kv::SaveWebsyozouPendingList(p); });
    roadSeconds += std::chrono::duration<double>(SteadyClock::now() - start).count();
    start = SteadyClock::now();
    Floor(floor, n);
    floorSeconds += std::chrono::duration<double>(SteadyClock::now() - start).count();
  }
  if (n == 0 || floorSeconds <= 0) return;
  state.counters["x_floor"] = roadSeconds / floorSeconds;
  state.counters["floor_us"] = floorSeconds * 1e6 / n;
  state.counters["road_us"] = roadSeconds * 1e6 / n;
  const char* names[] = {"web_us", "queue_us", "arrivals_us", "pending_us"};
  for (int i = 0; i < 4; ++i) state.counters[names[i]] = stepSeconds[i] * 1e6 / n;
}

BENCHMARK(BM_SideRegisterWrites)->Unit(benchmark::kMicrosecond);

}  // namespace

void floor_files::FloorFail(const std::string& what) {
  std::fprintf(stderr, "bench_registers: %s\n", what.c_str());
  std::_Exit(1);
}
