#pragma once
// The fuzz targets of every parser of outside input, in one table. Each
// target is one entry function: bytes in, the parser run, its promises
// checked. The libFuzzer programs (fuzz_main.cpp, one program per target)
// and the corpus replay test (tests/fuzz/) both call these same functions,
// so an input that once failed replays exactly as the fuzzer ran it.
//
// A target's name is also the folder of its corpus, fuzz/corpus/<name>/.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvfuzz {

using FuzzEntry = void (*)(const uint8_t* data, size_t size);

struct FuzzTarget {
  std::string_view name;
  FuzzEntry run;
  // The longest input worth trying (scripts/fuzz passes it as -max_len).
  size_t maxLength;
};

// Every target, in a fixed order.
const std::vector<FuzzTarget>& AllFuzzTargets();
// The target named NAME, or null.
const FuzzTarget* FindFuzzTarget(std::string_view name);

// A promise of a parser that an input broke. By default the message goes to
// stderr and the process aborts, which libFuzzer reports as a crash and
// saves the input; the replay test installs a handler that throws instead,
// so one bad input fails one test.
using CheckFailureHandler = void (*)(const std::string& message);
void SetCheckFailureHandler(CheckFailureHandler handler);
[[noreturn]] void CheckFailed(const char* file, int line, const char* expression);

#define KV_FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::kvfuzz::CheckFailed(__FILE__, __LINE__, #condition))

// The entry functions, one per target (fuzz/targets/*.cpp).
void FuzzSyosiRecord(const uint8_t* data, size_t size);
void FuzzKobetuRecord(const uint8_t* data, size_t size);
void FuzzTaggedRecordText(const uint8_t* data, size_t size);
void FuzzCp932(const uint8_t* data, size_t size);
void FuzzCommaText(const uint8_t* data, size_t size);
void FuzzProgramSettings(const uint8_t* data, size_t size);
void FuzzSchoolSettings(const uint8_t* data, size_t size);
void FuzzSystemSettings(const uint8_t* data, size_t size);
void FuzzTanmatuSettings(const uint8_t* data, size_t size);
void FuzzTanmatuOptions(const uint8_t* data, size_t size);
void FuzzDriveList(const uint8_t* data, size_t size);
void FuzzCodeLists(const uint8_t* data, size_t size);
void FuzzLogSettings(const uint8_t* data, size_t size);
void FuzzPageBytes(const uint8_t* data, size_t size);
void FuzzNdlSearchPage(const uint8_t* data, size_t size);
void FuzzNdlDetailPage(const uint8_t* data, size_t size);
void FuzzBooksellerPage(const uint8_t* data, size_t size);
void FuzzBooksellerPricePage(const uint8_t* data, size_t size);
void FuzzBooksInPrintPage(const uint8_t* data, size_t size);
void FuzzBuildList(const uint8_t* data, size_t size);
void FuzzWindowLayout(const uint8_t* data, size_t size);
void FuzzKidouMenuList(const uint8_t* data, size_t size);
void FuzzKobetuDefaults(const uint8_t* data, size_t size);
void FuzzKanaReading(const uint8_t* data, size_t size);
void FuzzWebsyozouLines(const uint8_t* data, size_t size);
void FuzzSaitourokuQueue(const uint8_t* data, size_t size);
void FuzzHukuhonFiles(const uint8_t* data, size_t size);
void FuzzWebShareSettings(const uint8_t* data, size_t size);
void FuzzSintyakuRecord(const uint8_t* data, size_t size);
void FuzzWebHandover(const uint8_t* data, size_t size);
void FuzzHatLines(const uint8_t* data, size_t size);
void FuzzKasiLines(const uint8_t* data, size_t size);

}  // namespace kvfuzz
