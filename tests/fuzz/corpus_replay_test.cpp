// Every input of the fuzz corpus (fuzz/corpus/<target>/: the seeds and every
// input that once failed) fed to its target, one test per target, in the
// normal build: the same entry functions the libFuzzer programs run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(KV_SOURCE_DIR) / "fuzz" / "corpus";

struct CheckFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void ThrowCheckFailure(const std::string& message) { throw CheckFailure(message); }

std::vector<fs::path> CorpusFiles(std::string_view target) {
  std::vector<fs::path> files;
  const fs::path folder = kCorpus / std::string(target);
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CorpusReplay : public ::testing::TestWithParam<kvfuzz::FuzzTarget> {
 protected:
  void SetUp() override { kvfuzz::SetCheckFailureHandler(ThrowCheckFailure); }
  void TearDown() override { kvfuzz::SetCheckFailureHandler(nullptr); }
};

TEST_P(CorpusReplay, EveryInputKeepsItsPromises) {
  const kvfuzz::FuzzTarget& target = GetParam();
  const std::vector<fs::path> files = CorpusFiles(target.name);
  ASSERT_FALSE(files.empty()) << "no seed corpus in " << (kCorpus / std::string(target.name));
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string bytes = ReadBytes(file);
    try {
      target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    } catch (const CheckFailure& failure) {
      ADD_FAILURE() << failure.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "exception: " << e.what();
    }
  }
}

// Libraries' fuzzers often feed the empty input first; so does this.
TEST_P(CorpusReplay, EmptyAndOneByteInputs) {
  const kvfuzz::FuzzTarget& target = GetParam();
  target.run(nullptr, 0);
  for (int byte = 0; byte < 256; ++byte) {
    const uint8_t one = static_cast<uint8_t>(byte);
    target.run(&one, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, ::testing::ValuesIn(kvfuzz::AllFuzzTargets()),
                         [](const ::testing::TestParamInfo<kvfuzz::FuzzTarget>& info) {
                           return std::string(info.param.name);
                         });

// The corpus has a folder for every target and none without one.
TEST(FuzzCorpus, FoldersMatchTheTargets) {
  for (const auto& entry : fs::directory_iterator(kCorpus)) {
    if (!entry.is_directory()) continue;
    EXPECT_NE(kvfuzz::FindFuzzTarget(entry.path().filename().string()), nullptr)
        << entry.path().filename() << " is no fuzz target";
  }
  for (const kvfuzz::FuzzTarget& target : kvfuzz::AllFuzzTargets()) {
    EXPECT_TRUE(fs::is_directory(kCorpus / std::string(target.name))) << target.name;
  }
}

}  // namespace
