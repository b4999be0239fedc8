// The hand-over lists of the work modes other programs start this program
// in, put onto the form as the program puts them there: the web-search
// program's record (one field a line) and the order book's lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "form/main_form.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "platform/cp932.h"
#include "platform/text.h"
#include "program/program.h"
#include "registration/work_modes.h"

namespace kvfuzz {
namespace {

std::vector<std::u16string> Lines(const uint8_t* data, size_t size) {
  return kv::SplitLines(kv::DecodeCp932(Bytes(data, size)));
}

// One program for the process, as the designed form is: what the order
// line fill reads of it (the list box of the lines, the code lists, the
// price rates) it is given for each input.
struct SharedProgram {
  SharedProgram() {
    program.store.dataDrive = std::u16string(kSharedDrive);
    program.store.gyoumuDrive = std::u16string(kSharedDrive);
  }
  FuzzServices fuzz;
  kv::Program program{fuzz.services};
};
// The program, its message boxes emptied for the next input.
kv::Program& FuzzProgram() {
  static SharedProgram shared;
  shared.fuzz.boxes.Clear();
  return shared.program;
}

}  // namespace

void FuzzWebHandover(const uint8_t* data, size_t size) {
  const std::vector<std::u16string> lines = Lines(data, size);
  kv::TMainForm& form = SharedForm();
  form.LBwebdata->Items().Assign(lines);
  const int result = kv::ApplyWebSearchHandover(form);
  KV_FUZZ_CHECK(result == (lines.size() <= 28 ? -1 : 0));
  KV_FUZZ_CHECK(form.LBwebdata->Items().Count() == static_cast<int>(lines.size()));
}

void FuzzHatLines(const uint8_t* data, size_t size) {
  const std::vector<std::u16string> lines = Lines(data, size);
  kv::Program& program = FuzzProgram();
  program.form().LBhatkari->Items().Assign(lines);
  // Each line in turn, as the order receipt goes through them.
  for (int drop = 0;; drop = 1) {
    const kv::ItemList& items = program.form().LBhatkari->Items();
    const int before = items.Count();
    const int at = drop == 1 && before > 0 ? 1 : 0;
    const std::u16string next = at < before ? items.Get(at) : std::u16string();
    const bool hasNext = at < before;
    const int result = kv::FillFormFromHatLine(program, drop);
    KV_FUZZ_CHECK(program.record.numberOpen == 0);
    KV_FUZZ_CHECK(items.Count() == before - at);
    if (!hasNext) {
      KV_FUZZ_CHECK(result == -1);
      break;
    }
    KV_FUZZ_CHECK(result == (kv::SplitCommaText(next).size() < kv::kHatLineFields ? -2 : 0));
  }
}

void FuzzKasiLines(const uint8_t* data, size_t size) {
  const std::vector<std::u16string> lines = Lines(data, size);
  kv::Program& program = FuzzProgram();
  program.form().LBkasidata->Items().Assign(lines);
  // The tree holds no records: every number is taken off the list and
  // found unregistered or without a status (or is no number), and none
  // stays open.
  for (const std::u16string& line : lines) {
    const int result = kv::LoadNextKasiItem(program);
    const bool number = kv::LeadingIntInRange(line, 0, INT32_MAX, 0) >= 1;
    KV_FUZZ_CHECK(number ? result == -2 || result == -3 : result == -1);
    KV_FUZZ_CHECK(program.record.tourokuNumber == 0);
  }
  KV_FUZZ_CHECK(program.form().LBkasidata->Items().Count() == 0);
  KV_FUZZ_CHECK(kv::LoadNextKasiItem(program) == -9);
}

}  // namespace kvfuzz
