/*
 * Holds the table that pairs each target's name with its entry function and input limit, and the
 * path a broken check takes. A lookup scans that table and hands out a pointer into it. An entry
 * function whose KV_FUZZ_CHECK fails lands in CheckFailed, which consults one process-wide
 * handler, so a handler must be set before the target runs.
 */
#include "fuzz_targets.h"

#include <cstdio>
#include <cstdlib>

namespace kvfuzz {
namespace {

// Null means no handler: a failed check goes straight to stderr and abort.
CheckFailureHandler checkFailureHandler = nullptr;

}  // namespace

const std::vector<FuzzTarget>& AllFuzzTargets() {
  // Built on the first call and never changed after, so pointers to its entries stay valid until
  // static destruction.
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
      {"page_bytes", FuzzPageBytes, 8192},
      {"ndl_search_page", FuzzNdlSearchPage, 16384},
      {"ndl_detail_page", FuzzNdlDetailPage, 16384},
      {"bookseller_page", FuzzBooksellerPage, 16384},
      {"bookseller_price_page", FuzzBooksellerPricePage, 4096},
      {"books_in_print_page", FuzzBooksInPrintPage, 8192},
      {"build_list", FuzzBuildList, 4096},
      {"window_layout", FuzzWindowLayout, 1024},
      {"kidou_menu_list", FuzzKidouMenuList, 4096},
      {"kobetu_defaults", FuzzKobetuDefaults, 4096},
      {"kana_reading", FuzzKanaReading, 1024},
      {"websyozou_lines", FuzzWebsyozouLines, 4096},
      {"saitouroku_queue", FuzzSaitourokuQueue, 4096},
      {"hukuhon_files", FuzzHukuhonFiles, 4096},
      {"web_share_settings", FuzzWebShareSettings, 4096},
      {"sintyaku_record", FuzzSintyakuRecord, 64},
      {"web_handover", FuzzWebHandover, 8192},
      {"hat_lines", FuzzHatLines, 8192},
      {"kasi_lines", FuzzKasiLines, 4096},
  };
  return targets;
}

// The match is exact and case-sensitive, so "CP932" gives null though "cp932" is found.
const FuzzTarget* FindFuzzTarget(std::string_view name) {
  for (const FuzzTarget& target : AllFuzzTargets()) {
    if (target.name == name) return &target;
  }
  return nullptr;
}

void SetCheckFailureHandler(CheckFailureHandler handler) { checkFailureHandler = handler; }

// Only a handler that throws gets control out of here; if it returns, the message is printed and
// abort runs, which keeps the [[noreturn]] promise.
void CheckFailed(const char* file, int line, const char* expression) {
  std::string message = std::string(file) + ":" + std::to_string(line) + ": broken: " + expression;
  if (checkFailureHandler != nullptr) checkFailureHandler(message);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::abort();
}

}  // namespace kvfuzz
