// The two stored record parsers, fed a record slot as the block files hold
// it (UTF-16LE), into the designed form.
#include <array>

#include "form/main_form.h"
#include "formats/fetched_syosi.h"
#include "formats/kobetu_values.h"
#include "formats/price_arithmetic.h"
#include "formats/record_slot.h"
#include "formats/tagged_record_text.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "program/syosi_state.h"
#include "store/kobetu_parser.h"
#include "store/syosi_parser.h"

namespace kvfuzz {
namespace {

bool HoldsAuthorSeparator(std::u16string_view text) {
  return text.find_first_of(u"_;\u3000") != std::u16string_view::npos;
}

}  // namespace

// The opening of a number empties the record's controls before it parses the
// stored record, as here; the parser reads no other control.
void FuzzSyosiRecord(const uint8_t* data, size_t size) {
  kv::TMainForm& form = SharedForm();
  kv::SyosiState state;
  kv::FetchedSyosi fetched;
  kv::ServiceHost creatorPages{"https", "ci.example.jp", 8080};

  const std::u16string stored = kv::SlotText(Bytes(data, size));
  kv::ClearSyosiRecordControls(form);
  form.Mbsyosi->SetText(stored);
  kv::LoadSyosiRecordToForm(form, state, fetched, creatorPages);

  KV_FUZZ_CHECK(form.Lkihonsize->Text() == kv::IntText(static_cast<int64_t>(stored.size())));
  const std::array<kv::Control*, 8> names = {form.EwriterN, form.Ewriter2N, form.Ewriter3N,
                                             form.Ewriter4N, form.EwriterY, form.Ewriter2Y,
                                             form.Ewriter3Y, form.Ewriter4Y};
  for (kv::Control* control : names) KV_FUZZ_CHECK(!HoldsAuthorSeparator(control->Text()));
  for (const std::u16string& id : state.writerCreatorId) {
    KV_FUZZ_CHECK(id.size() <= kv::kCreatorIdUnits);
  }
  for (const std::u16string& url : fetched.writerTenkyoUrl) {
    KV_FUZZ_CHECK(url.empty() || kv::ToUtf8(url).rfind("http://ci.example.jp:8080/", 0) == 0);
  }
  // A text too long for the parser's buffer fills nothing.
  if (stored.size() >= kv::kBuffer8192) KV_FUZZ_CHECK(form.EbookN->Text().empty());
}

// The parser reads only the memo and writes its fields, so the form's earlier
// values do not change what it does.
void FuzzKobetuRecord(const uint8_t* data, size_t size) {
  kv::TMainForm& form = SharedForm();
  kv::KobetuValues kobetu;
  kv::PriceRates rates;
  int zyosekiMode = 0;
  const int webDisplayLevel = size > 0 ? data[0] % 40 : 0;

  const std::u16string stored = kv::SlotText(Bytes(data, size));
  form.Mlsyosi->SetText(stored);
  kv::LoadKobetuRecordToForm(form, kobetu, webDisplayLevel, zyosekiMode, rates);
  KV_FUZZ_CHECK(zyosekiMode >= 0 && zyosekiMode <= 2);
  // A text without "$v" leaves the withdrawal box as it was.
  if (stored.find(u"$v") != std::u16string::npos) {
    KV_FUZZ_CHECK(form.CBzyoseki->Tag() == zyosekiMode);
  }

  // The holdings builder reads its codes back from the fields' texts with
  // these readers: give them every value of the record.
  const std::vector<std::u16string> kyoukaItems = form.CBkyouka->Items().Items();
  kv::ScanTaggedFields(stored, [&](char16_t, std::u16string_view value) {
    kv::ParseDateText(value);
    const int count = kv::ParseSmallCount(value);
    KV_FUZZ_CHECK(count >= 0 && count <= 99);
    const int code = kv::ParseKyoukaCode(value, kyoukaItems);
    KV_FUZZ_CHECK(code >= 0 && code <= 150);
  });
}

}  // namespace kvfuzz
