#include "fuzz_targets.h"

#include <cstdio>
#include <cstdlib>

namespace kvfuzz {
namespace {

CheckFailureHandler checkFailureHandler = nullptr;

}  // namespace

const std::vector<FuzzTarget>& AllFuzzTargets() {
  static const std::vector<FuzzTarget> targets = {
      {"syosi_record", FuzzSyosiRecord, 20000},
      {"kobetu_record", FuzzKobetuRecord, 6000},
      {"tagged_record_text", FuzzTaggedRecordText, 8192},
      {"cp932", FuzzCp932, 4096},
      {"comma_text", FuzzCommaText, 4096},
      {"program_settings", FuzzProgramSettings, 4096},
      {"school_settings", FuzzSchoolSettings, 4096},
      {"system_settings", FuzzSystemSettings, 4096},
      {"tanmatu_settings", FuzzTanmatuSettings, 4096},
      {"tanmatu_options", FuzzTanmatuOptions, 4096},
      {"drive_list", FuzzDriveList, 1024},
      {"code_lists", FuzzCodeLists, 4096},
      {"log_settings", FuzzLogSettings, 4096},
  };
  return targets;
}

const FuzzTarget* FindFuzzTarget(std::string_view name) {
  for (const FuzzTarget& target : AllFuzzTargets()) {
    if (target.name == name) return &target;
  }
  return nullptr;
}

void SetCheckFailureHandler(CheckFailureHandler handler) { checkFailureHandler = handler; }

void CheckFailed(const char* file, int line, const char* expression) {
  std::string message = std::string(file) + ":" + std::to_string(line) + ": broken: " + expression;
  if (checkFailureHandler != nullptr) checkFailureHandler(message);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::abort();
}

}  // namespace kvfuzz
