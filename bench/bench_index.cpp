// The search index and the full text, each beside its floor in the same run:
//
//   BM_IndexPipeline        IndexWordPipeline of one record (queued, no file),
//                           over 10,000 real-looking records in turn, with
//                           dictionaries of 300 kana-mixed words, 200
//                           compounds and 100 stop words; floor: the one pass
//                           every record needs at the least (its text
//                           lower-cased and classed unit by unit)
//   BM_SaveIndexAndZenbun   one save's index-key and full-text writes in a
//                           tree of 50,000 registered items: every final word
//                           of a record into its bucket (lock level 2, each
//                           bucket 200 lines) and the three full-text lines
//                           into files of 50,000 lines; floor: with plain
//                           system calls, each key's lock file made, its
//                           bucket read and replaced whole (temporary file,
//                           flush, rename) under its advisory lock, the lock
//                           file given back, and each full-text file read
//                           and replaced whole under its advisory lock
//   BM_WriteTienIndexKeys   the close's write of 100 queued records; floor as
//                           above for the same buckets
//
// Counters: x_floor = the road's time over its floor's; floor_us and road_us
// each in microseconds (in the two file benchmarks the benchmark's own time
// holds both). The pipeline's floor is measured just before it, as the
// median of several batches; the two file benchmarks run their floor in the
// same loop, after every call of the road, timed apart.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "form/main_form.h"
#include "formats/haita_lock.h"
#include "formats/index_buckets.h"
#include "formats/index_keys.h"
#include "formats/zenbun_files.h"
#include "index/index_steps.h"
#include "index/index_words.h"
#include "index/zenbun_lines.h"
#include "platform/byte_lines.h"
#include "platform/cp932.h"
#include "platform/posix_files.h"
#include "platform/text.h"
#include "program/program.h"
#include "program/save_steps.h"
#include "testing/test_services.h"
#include "floor_files.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

double Seconds(SteadyClock::duration d) { return std::chrono::duration<double>(d).count(); }

// The median over batches of the mean time of OP, in microseconds.
double MeanMicros(const std::function<void(int)>& op, int batch, int rounds = 7) {
  std::vector<double> means;
  for (int round = 0; round < rounds; ++round) {
    const auto start = SteadyClock::now();
    for (int i = 0; i < batch; ++i) op(round * batch + i);
    means.push_back(Seconds(SteadyClock::now() - start) * 1e6 / batch);
  }
  std::sort(means.begin(), means.end());
  return means[means.size() / 2];
}

// The ratio of a road to its floor timed in turn in the same loop.
void SetSideBySide(benchmark::State& st, double roadSeconds, double floorSeconds) {
  if (st.iterations() == 0 || floorSeconds <= 0) return;
  st.counters["floor_us"] = floorSeconds * 1e6 / static_cast<double>(st.iterations());
  st.counters["road_us"] = roadSeconds * 1e6 / static_cast<double>(st.iterations());
  st.counters["x_floor"] = roadSeconds / floorSeconds;
}

void SetRatio(benchmark::State& st, double totalSeconds, double floorMicros) {
  if (st.iterations() == 0) return;
  const double mean = totalSeconds * 1e6 / static_cast<double>(st.iterations());
  st.counters["floor_us"] = floorMicros;
  st.counters["x_floor"] = mean / floorMicros;
}

// ---- Real-looking records ----

const std::u16string kKana = u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわん";
const std::u16string kKatakana = u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワンー";
const std::u16string kKanji = u"書誌登録図書館資料分類番号出版社著者名日本児童文学全集物語世界歴史科学自然動物植物昆虫宇宙地球海山川森花鳥風月夏秋冬春学校家族友達";

class Words {
 public:
  explicit Words(unsigned seed) : random_(seed) {}
  std::u16string From(const std::u16string& set, int lo, int hi) {
    const int n = lo + static_cast<int>(random_() % static_cast<unsigned>(hi - lo + 1));
    std::u16string w;
    for (int i = 0; i < n; ++i) w.push_back(set[random_() % set.size()]);
    return w;
  }
  std::u16string Mixed() {
    switch (random_() % 4) {
      case 0:
        return From(kKanji, 2, 4) + From(kKana, 1, 3);
      case 1:
        return From(kKatakana, 3, 7);
      case 2:
        return From(kKanji, 2, 5);
      default:
        return From(kKana, 3, 8);
    }
  }
  std::u16string Phrase(int words) {
    std::u16string p;
    for (int i = 0; i < words; ++i) {
      if (i > 0) p += (random_() % 3 == 0) ? u"\u3000" : u"";
      p += Mixed();
    }
    return p;
  }
  unsigned Next() { return static_cast<unsigned>(random_()); }

 private:
  std::mt19937 random_;
};

// A bibliographic record text as the builder makes it.
std::u16string MakeRecord(Words& w, int accession) {
  const std::u16string a = kv::AccessionText(accession);
  std::u16string r = u",$v" + a;
  r += u",$T1" + w.Phrase(2);
  if (w.Next() % 2) r += u",$T2" + w.Phrase(1);
  r += u",$t1" + w.From(kKatakana, 6, 14);
  if (w.Next() % 3 == 0) r += u",$S" + w.Phrase(1) + u"：" + kv::IntText(w.Next() % 20);
  r += u",$A1" + w.From(kKanji, 1, 2) + u"\u3000" + w.From(kKanji, 1, 2) + u"／文";
  r += u",$a1" + w.From(kKatakana, 2, 4) + u"\u3000" + w.From(kKatakana, 2, 4);
  if (w.Next() % 2) r += u",$A2" + w.From(kKanji, 1, 2) + u"\u3000" + w.From(kKanji, 1, 2) + u"／絵";
  r += u",$P" + w.From(kKanji, 2, 4) + u"書店";
  r += u",$V" + w.From(kKatakana, 4, 8);
  r += u",$p" + kv::IntText(1980 + w.Next() % 45) + u"." + kv::IntText(1 + w.Next() % 12);
  r += u",$g" + kv::IntText(20 + w.Next() % 400) + u"p";
  r += u",$z" + kv::IntText(15 + w.Next() % 15) + u"cm";
  r += u",$i978-4-" + kv::IntText(10000 + w.Next() % 89999) + u"-" + kv::IntText(100 + w.Next() % 899) + u"-" + kv::IntText(w.Next() % 10);
  r += u",$n" + w.Phrase(2);
  r += u",$b" + kv::IntText(100 + w.Next() % 899) + u"." + kv::IntText(w.Next() % 10);
  r += u",$C" + kv::IntText(500 + w.Next() % 3000);
  r += u",$D" + w.Phrase(8) + u"。" + w.Phrase(6);
  r += u",$N" + w.Phrase(10);
  r += u",$$";
  return r;
}

std::string TempRoot() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/kv_bench_index_XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return std::string();
  return pattern;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_index: %s\n", what.c_str());
  std::_Exit(1);
}

std::string HostOrFail(const kv::Files& files, std::u16string_view path) {
  const std::optional<std::string> host = files.HostPath(path);
  if (!host) Fail("no host path for " + kv::ToUtf8(path));
  return *host;
}

// The host paths of one key's bucket and of its named lock.
struct FloorBucket {
  std::string bucket, lock, temp;
};

FloorBucket FloorBucketOf(const kv::Files& files, const kv::StoreContext& ctx,
                          std::u16string_view key) {
  const kv::IndexBucket bucket = kv::IndexBucketOf(u"D:", key);
  FloorBucket f;
  f.bucket = HostOrFail(files, bucket.path);
  f.lock = HostOrFail(files, kv::HaitaLockPath(ctx, bucket.lockName));
  f.temp = f.lock.substr(0, f.lock.rfind('/') + 1) + ".floor_lock.tmp";
  return f;
}

// The floor of one key: its lock file made, the bucket read, changed and
// written whole under its advisory lock, the lock file given back.
void FloorBucketOnce(const FloorBucket& f) {
  floor_files::TakeLockFile(f.lock, f.temp);
  floor_files::LockedRewriteOnce(f.bucket);
  floor_files::ReleaseLockFile(f.lock);
}

// A program over a drive tree with the index steps, as the start-up leaves it.
struct IndexBench {
  std::string root;
  std::unique_ptr<kv::PosixFiles> files;
  kv::ManualClock clock;
  kv::ScriptedMessageBoxes boxes;
  kv::Services services;
  std::unique_ptr<kv::Program> program;

  IndexBench() {
    root = TempRoot();
    std::filesystem::create_directories(root + "/dosdevices/c:/KURAVELGYO/HAITA41");
    std::filesystem::create_directories(root + "/dosdevices/c:/KURAVELGYO/KVI");
    std::filesystem::create_directories(root + "/dosdevices/d:/KURAVELDAT/ZENBUNsyosi");
    files = std::make_unique<kv::PosixFiles>(kv::DriveMap(root + "/dosdevices"));
    services.files = files.get();
    services.clock = &clock;
    services.messages = &boxes;
    program = std::make_unique<kv::Program>(services);
    kv::Program& p = *program;
    p.store.dataDrive = u"D:";
    p.store.gyoumuDrive = u"C:";
    p.drives.dataDrive = u"D:";
    p.drives.gyoumuDrive = u"C:";
    p.store.lockLevel = 2;
    p.store.lockRetryCount = 5;
    p.store.terminalNumber = 7;
    kv::InstallIndexSteps(p);
  }
  ~IndexBench() {
    program.reset();
    if (!root.empty()) std::filesystem::remove_all(root);
  }

  void LoadDictionaries(Words& w) {
    std::u16string kana, compound, del;
    for (int i = 0; i < 300; ++i) kana += w.From(kKanji, 1, 2) + w.From(kKana, 1, 3) + u"\r\n";
    for (int i = 0; i < 200; ++i) {
      const std::u16string a = w.From(kKanji, 2, 3);
      const std::u16string b = w.From(kKanji, 2, 3);
      compound += a + b + u"," + a + u"," + b + u"\r\n";
    }
    for (int i = 0; i < 100; ++i) del += w.From(kKana, 2, 3) + u"\r\n";
    files->ReplaceWhole(u"C:\\KURAVELGYO\\KVI\\kanamazirigo_zisyo.csv", kv::EncodeCp932(kana));
    files->ReplaceWhole(u"C:\\KURAVELGYO\\KVI\\hukugougo_zisyo.csv", kv::EncodeCp932(compound));
    files->ReplaceWhole(u"C:\\KURAVELGYO\\KVI\\delkotoba_zisyo.csv", kv::EncodeCp932(del));
    program->steps.loadKanaWordDictionary(*program);
    program->steps.loadCompoundWordDictionary(*program);
    program->steps.loadDeleteWordDictionary(*program);
  }

  // What the save does before the pipeline: the holdings keys in LBhitKey.
  void HoldingsKeys() {
    kv::TMainForm& f = program->form();
    f.LBhitKey->Items().Clear();
    f.LBhitKey2->Items().Clear();
    f.LBhitKey->Items().Add(u"913.6");
    f.LBhitKey->Items().Add(u"20240315");
    f.LBhitKey->Items().Add(u"原簿7");
  }
};

// ---- The pipeline ----

void BM_IndexPipeline(benchmark::State& st) {
  IndexBench b;
  Words w(11);
  b.LoadDictionaries(w);
  std::vector<std::u16string> records;
  records.reserve(10000);
  for (int i = 0; i < 10000; ++i) records.push_back(MakeRecord(w, i + 1));
  kv::Program& p = *b.program;
  p.tanmatu.tienIndexFlag = 1;

  const double floor = MeanMicros(
      [&](int i) {
        const std::u16string& r = records[static_cast<size_t>(i) % records.size()];
        std::u16string lower = kv::LowerSimple(r);
        std::u16string classes = kv::ClassString(lower);
        benchmark::DoNotOptimize(classes.data());
      },
      2000);

  size_t i = 0;
  size_t words = 0;
  const auto start = SteadyClock::now();
  for (auto _ : st) {
    const std::u16string& record = records[i++ % records.size()];
    b.HoldingsKeys();
    kv::IndexWordPipeline(p, static_cast<int>(i), record);
    words += static_cast<size_t>(p.form().LBindex->Items().Count());
    p.form().LBtienIndex->Items().Clear();
  }
  SetRatio(st, Seconds(SteadyClock::now() - start), floor);
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()));
  st.counters["words_per_record"] =
      st.iterations() > 0 ? static_cast<double>(words) / static_cast<double>(st.iterations()) : 0;
}
BENCHMARK(BM_IndexPipeline)->Unit(benchmark::kMicrosecond);

// ---- One save's writes in a large tree ----

constexpr int kItems = 50000;
constexpr int kBucketLines = 200;

struct LargeTree : IndexBench {
  std::u16string record;
  std::vector<std::u16string> words;  // the record's final words of 3 units or more
  std::vector<std::u16string> zenbunPaths;
  std::vector<FloorBucket> floorBuckets;
  std::vector<std::string> floorZenbun;

  LargeTree() {
    Words w(5);
    record = MakeRecord(w, 50001);
    // The final words of the record.
    HoldingsKeys();
    program->tanmatu.tienIndexFlag = 1;
    kv::IndexWordPipeline(*program, 50001, record);
    program->form().LBtienIndex->Items().Clear();
    program->tanmatu.tienIndexFlag = 0;
    for (const auto& word : program->form().LBindex->Items().Items()) {
      if (word.size() > 2) words.push_back(kv::CutUnits(word, kv::kIndexKeyMaxUnits));
    }
    // Buckets of those words with other accessions' lines.
    for (const auto& word : words) {
      const kv::IndexBucket bucket = kv::IndexBucketOf(u"D:", word);
      files->MakeFolders(bucket.folder);
      std::string bytes;
      for (int i = 0; i < kBucketLines; ++i) {
        bytes += kv::EncodeCp932(kv::IntText(1 + (i * 251) % kItems) + u"," + word + u",1\r\n");
      }
      files->ReplaceWhole(bucket.path, bytes);
    }
    // Full-text files of 50,000 registered items.
    for (std::u16string_view stem : {kv::kZenbunBaseStem, kv::kZenbunKobetuStem, kv::kZenbunToukeiStem}) {
      std::u16string text;
      for (int i = 1; i <= kItems; ++i) {
        const std::u16string a = kv::AccessionText(i);
        const std::u16string r = MakeRecord(w, i);
        const std::u16string k = u",$v" + a + u",$q1:図書,$b913,$E10,$c900,$u2024/3/15,$$";
        if (stem == kv::kZenbunBaseStem) text += a + u"///" + r + u",$$" + a + u"\r\n";
        if (stem == kv::kZenbunKobetuStem) text += a + u"///" + r + u"///" + k + u",$$" + a + u"\r\n";
        if (stem == kv::kZenbunToukeiStem) text += a + u"///" + k + u",$$" + a + u"\r\n";
      }
      const std::u16string path = kv::ZenbunFilePath(u"D:", stem, 0);
      files->ReplaceWhole(path, kv::EncodeCp932(text));
      zenbunPaths.push_back(path);
      floorZenbun.push_back(HostOrFail(*files, path));
    }
    for (const auto& word : words) {
      floorBuckets.push_back(FloorBucketOf(*files, program->store, word));
    }
    ::sync();
  }

  // The floor: each key's bucket as above, and each full-text file read and
  // written whole once under its advisory lock.
  void FloorOnce() {
    for (const FloorBucket& bucket : floorBuckets) FloorBucketOnce(bucket);
    for (const std::string& path : floorZenbun) floor_files::LockedRewriteOnce(path);
  }
};

void BM_SaveIndexAndZenbun(benchmark::State& st) {
  LargeTree t;
  if (t.root.empty()) {
    st.SkipWithError("no temporary folder");
    return;
  }
  kv::Program& p = *t.program;
  int accession = 50001;
  double road = 0, floor = 0;
  for (auto _ : st) {
    // A new accession each time, so that every bucket gets a line.
    ++accession;
    const std::u16string a = kv::AccessionText(accession);
    kv::ZenbunLines lines{a + u"///" + t.record + u",$$" + a,
                          a + u"///" + t.record + u"///,$v" + a + u",$$,$$" + a,
                          a + u"///,$v" + a + u",$$,$$" + a};
    auto start = SteadyClock::now();
    kv::WriteIndexKeys(p, accession);
    kv::AppendZenbunLines(p, lines);
    road += Seconds(SteadyClock::now() - start);
    start = SteadyClock::now();
    t.FloorOnce();
    floor += Seconds(SteadyClock::now() - start);
  }
  SetSideBySide(st, road, floor);
  st.counters["buckets"] = static_cast<double>(t.words.size());
  st.counters["errors"] = static_cast<double>(t.boxes.shown().size());
}
BENCHMARK(BM_SaveIndexAndZenbun)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---- The delayed queue at the close ----

void BM_WriteTienIndexKeys(benchmark::State& st) {
  IndexBench b;
  if (b.root.empty()) {
    st.SkipWithError("no temporary folder");
    return;
  }
  kv::Program& p = *b.program;
  Words w(3);
  // 100 records queued; their words, with the buckets made beforehand.
  std::vector<std::pair<std::u16string, std::u16string>> queued;
  p.tanmatu.tienIndexFlag = 1;
  for (int i = 0; i < 100; ++i) {
    b.HoldingsKeys();
    kv::IndexWordPipeline(p, 1000 + i, MakeRecord(w, 1000 + i));
  }
  for (const auto& line : p.form().LBtienIndex->Items().Items()) {
    const auto entry = kv::SplitTienIndexQueueLine(line);
    if (entry && entry->key.size() > 2) queued.emplace_back(entry->accessionText, entry->key);
  }
  kv::WriteTienIndexKeys(p);  // makes every bucket and folder
  const std::vector<std::u16string> queue = p.form().LBtienIndex->Items().Items();

  std::vector<FloorBucket> floorBuckets;
  for (const auto& entry : queued) {
    floorBuckets.push_back(
        FloorBucketOf(*b.files, p.store, kv::CutUnits(entry.second, kv::kIndexKeyMaxUnits)));
  }
  int round = 0;
  double timed = 0, floor = 0;
  for (auto _ : st) {
    // Other accession texts each round, so that every key adds its line.
    st.PauseTiming();
    ++round;
    kv::ItemList& items = p.form().LBtienIndex->Items();
    items.Clear();
    for (const auto& line : queue) items.Add(kv::IntText(round * 1000) + line);
    st.ResumeTiming();
    auto start = SteadyClock::now();
    kv::WriteTienIndexKeys(p);
    timed += Seconds(SteadyClock::now() - start);
    start = SteadyClock::now();
    for (const FloorBucket& bucket : floorBuckets) FloorBucketOnce(bucket);
    floor += Seconds(SteadyClock::now() - start);
  }
  SetSideBySide(st, timed, floor);
  st.counters["lines"] = static_cast<double>(queue.size());
}
BENCHMARK(BM_WriteTienIndexKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

void floor_files::FloorFail(const std::string& what) { Fail(what); }
