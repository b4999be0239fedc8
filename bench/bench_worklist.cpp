// What the whole-file designs cost: a 50,000-line code page 932 file (the
// size of a large full-text or index file) decoded and loaded into a sorted
// working list, and one line added to such a list.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/posix_files.h"
#include "platform/text.h"
#include "platform/worklist.h"

namespace {

constexpr int kLines = 50000;

// Lines shaped like the suite's key files: a six-digit accession number and
// katakana or kanji words, in no particular order.
std::vector<std::u16string> MakeLines(int count, unsigned seed) {
  static const std::u16string kana =
      u"アイウエオカキクケコサシスセソタチツテトナニヌネノ"
      u"ハヒフヘホマミムメモヤユヨラリルレロワン";
  static const std::u16string kanji = u"書誌登録図書館資料分類番号出版社著者名";
  std::mt19937 random(seed);
  std::vector<std::u16string> lines;
  lines.reserve(count);
  for (int i = 0; i < count; ++i) {
    std::u16string line = kv::AccessionText(random() % 999999 + 1) + u",";
    const int words = 1 + static_cast<int>(random() % 3);
    for (int w = 0; w < words; ++w) {
      const std::u16string& set = random() % 2 ? kana : kanji;
      const int length = 2 + static_cast<int>(random() % 8);
      for (int k = 0; k < length; ++k) line.push_back(set[random() % set.size()]);
      line.push_back(u',');
    }
    line += kv::IntText(random() % 100);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string MakeFileBytes() {
  std::u16string text;
  for (const auto& line : MakeLines(kLines, 1)) {
    text += line;
    text += u"\r\n";
  }
  return kv::EncodeCp932(text);
}

void BM_DecodeCp932File(benchmark::State& state) {
  const std::string bytes = MakeFileBytes();
  for (auto _ : state) {
    std::u16string text = kv::DecodeCp932(bytes);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeCp932File)->Unit(benchmark::kMillisecond);

// A list box's LoadFromFile into a sorted list: decode, split, add each line.
void BM_LoadSortedList(benchmark::State& state) {
  const std::string bytes = MakeFileBytes();
  for (auto _ : state) {
    kv::WorkList list(true);
    list.SetText(kv::DecodeCp932(bytes));
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLines);
}
BENCHMARK(BM_LoadSortedList)->Unit(benchmark::kMillisecond);

void BM_LoadUnsortedList(benchmark::State& state) {
  const std::string bytes = MakeFileBytes();
  for (auto _ : state) {
    kv::WorkList list(false);
    list.SetText(kv::DecodeCp932(bytes));
    benchmark::DoNotOptimize(list.Count());
  }
}
BENCHMARK(BM_LoadUnsortedList)->Unit(benchmark::kMillisecond);

// The same load from a real file through the file layer, as the full-text
// step does it: a drive folder in a temporary dosdevices folder.
void BM_LoadWorkListFromFile(benchmark::State& state) {
  char pattern[] = "/tmp/kv_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path root(pattern);
  std::filesystem::create_directories(root / "c:" / "KURAVELDAT");
  kv::PosixFiles files(kv::DriveMap(root.string()));
  const std::u16string path = u"C:\\KURAVELDAT\\ZBbase1";
  if (files.ReplaceWhole(path, MakeFileBytes()) != kv::FileStatus::kOk) {
    state.SkipWithError("cannot write the file");
  } else {
    for (auto _ : state) {
      kv::WorkList list(true);
      if (kv::LoadWorkList(files, path, list) != kv::FileStatus::kOk) {
        state.SkipWithError("cannot load the file");
        break;
      }
      benchmark::DoNotOptimize(list.Count());
    }
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_LoadWorkListFromFile)->Unit(benchmark::kMillisecond);

// One line added to a full sorted list, as every save does to each
// full-text file, before the list is written back whole.
void BM_AddOneLine(benchmark::State& state) {
  kv::WorkList list(true);
  list.Assign(MakeLines(kLines, 1));
  const std::vector<std::u16string> extra = MakeLines(256, 2);
  size_t next = 0;
  for (auto _ : state) {
    const int index = list.Add(extra[next]);
    state.PauseTiming();
    list.Delete(index);
    next = (next + 1) % extra.size();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddOneLine)->Unit(benchmark::kMicrosecond);

// The same save step whole: add the line and encode the list to the bytes
// that are written back.
void BM_AddOneLineAndEncode(benchmark::State& state) {
  kv::WorkList list(true);
  list.Assign(MakeLines(kLines, 1));
  const std::vector<std::u16string> extra = MakeLines(256, 2);
  size_t next = 0;
  for (auto _ : state) {
    const int index = list.Add(extra[next]);
    std::string bytes = kv::EncodeCp932(list.Text());
    benchmark::DoNotOptimize(bytes.data());
    state.PauseTiming();
    list.Delete(index);
    next = (next + 1) % extra.size();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddOneLineAndEncode)->Unit(benchmark::kMillisecond);

}  // namespace
