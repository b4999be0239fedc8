// One slot read and one slot write in a data tree of 50 blocks, and the
// upward free-number search across 50 full status blocks.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "formats/block_file.h"
#include "formats/store_context.h"
#include "formats/store_state.h"
#include "formats/touroku_status.h"
#include "platform/posix_files.h"
#include "testing/test_services.h"

namespace {

constexpr int kBlocks = 50;

// Builds the drive folders and 50 blocks once, in the constructor, so no benchmark loop times the
// setup.
class Tree {
 public:
  Tree() {
    // mkdtemp overwrites the six X characters in place, so it needs this writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "kvbenchXXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(root_ + "/dosdevices/d:");
    files_ = std::make_unique<kv::PosixFiles>(kv::DriveMap(root_ + "/dosdevices"));
    for (auto folder : {u"D:\\KURAVELDAT\\ZBDATA41", u"D:\\KURAVELDAT\\KZFLAG41",
                        u"D:\\KURAVELGYO\\HAITA41"}) {
      files_->MakeFolders(folder);
    }
    // The pointers are set before the context is built from services_, so it has them whether it
    // copies or refers.
    services_.files = files_.get();
    services_.clock = &clock_;
    ctx_ = std::make_unique<kv::StoreContext>(
        kv::StoreContext{services_, u"D:", u"D:", 3, 5, 1, {}, {}, {}});
    // One write per block: b = 0 writes number 1, b = 49 writes 49001.
    for (int b = 0; b < kBlocks; ++b) {
      kv::WriteBsyosiRecord(*ctx_, state_, b * 1000 + 1, u",$Ax,$$");
      std::string status = kv::BuildBlankStatusBlock(b);
      // Records are 40 bytes; this sets byte 28 in each, from offset 28 to 39988, so no record
      // keeps its blank state.
      for (int i = 0; i < 1000; ++i) status[i * 40 + 28] = 1;
      files_->CreateExclusive(kv::StatusBlockFilePath(u"D:", b), status);
    }
  }
  ~Tree() { std::filesystem::remove_all(root_); }
  kv::StoreContext& Ctx() { return *ctx_; }
  kv::StoreState& State() { return state_; }

 private:
  std::string root_;
  // Members are destroyed in reverse order, so ctx_ goes before the services, clock and files it
  // relies on.
  std::unique_ptr<kv::PosixFiles> files_;
  kv::ManualClock clock_;
  kv::Services services_;
  std::unique_ptr<kv::StoreContext> ctx_;
  kv::StoreState state_;
};

Tree& SharedTree() {
  // Built on the first call and shared, so slots written by one benchmark stay for the next.
  static Tree tree;
  return tree;
}

void BM_ReadBsyosiRecord(benchmark::State& st) {
  Tree& tree = SharedTree();
  std::u16string text;
  int n = 0;
  for (auto _ : st) {
    // Numbers go 7, 14, 21, so about 143 calls in a row fall within one block's 1000.
    n = n % (kBlocks * 1000) + 7;
    benchmark::DoNotOptimize(kv::ReadBsyosiRecord(tree.Ctx(), n, text));
  }
}
BENCHMARK(BM_ReadBsyosiRecord);

// Level 3: the write includes taking and releasing the block's lock file.
void BM_WriteBsyosiRecord(benchmark::State& st) {
  Tree& tree = SharedTree();
  // Made outside the loop, so building the 1500 characters is not timed.
  const std::u16string text(1500, u'あ');
  int n = 0;
  for (auto _ : st) {
    n = n % (kBlocks * 1000) + 7;
    benchmark::DoNotOptimize(kv::WriteBsyosiRecord(tree.Ctx(), tree.State(), n, text));
  }
}
BENCHMARK(BM_WriteBsyosiRecord);

void BM_FindFreeTourokuNumberAcross50Blocks(benchmark::State& st) {
  Tree& tree = SharedTree();
  // The loop itself marks no number as used, so each pass repeats the same search.
  for (auto _ : st) benchmark::DoNotOptimize(kv::FindFreeTourokuNumber(tree.Ctx(), 1, 0));
}
BENCHMARK(BM_FindFreeTourokuNumberAcross50Blocks);

}  // namespace
