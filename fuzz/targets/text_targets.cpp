// The pure text readers: the tagged-field scanner, CP932 and the comma
// lists.
#include <algorithm>
#include <vector>

#include "formats/tagged_record_text.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "platform/cp932.h"
#include "platform/text.h"

namespace kvfuzz {
namespace {

struct Field {
  char16_t tag;
  std::u16string value;
  bool operator==(const Field&) const = default;
};

std::vector<Field> Scan(std::u16string_view text) {
  std::vector<Field> fields;
  kv::ScanTaggedFields(text, [&](char16_t tag, std::u16string_view value) {
    fields.push_back({tag, std::u16string(value)});
  });
  return fields;
}

// What FinishTaggedRecord makes of a unit of a tag or a value.
char16_t Finished(char16_t unit) {
  if (unit == u' ') return u'\u3000';
  if (unit == u'\r' || unit == u'\n') return u'/';
  return unit;
}
std::u16string Finished(std::u16string value) {
  for (char16_t& unit : value) unit = Finished(unit);
  return value;
}

}  // namespace

void FuzzTaggedRecordText(const uint8_t* data, size_t size) {
  const std::u16string text = Utf16Le(data, size);
  const std::vector<Field> fields = Scan(text);
  for (const Field& field : fields) {
    KV_FUZZ_CHECK(!field.value.empty());
    KV_FUZZ_CHECK(field.value.find(kv::kTaggedFieldMark) == std::u16string::npos);
    // The lookup by tag finds a field with that tag and start of value.
    const std::u16string key{field.tag, field.value[0]};
    const auto found = kv::FindTaggedValue(text, key);
    KV_FUZZ_CHECK(found.has_value());
    const char16_t* const end = text.data() + text.size();
    KV_FUZZ_CHECK(found->data() >= text.data() && found->data() + found->size() <= end);
  }

  // The fields read, written again by the builders' frame, read back the same.
  std::u16string rebuilt = kv::StartTaggedRecord(u"");
  for (const Field& field : fields) {
    kv::AppendTaggedField(rebuilt, std::u16string_view(&field.tag, 1), field.value);
  }
  rebuilt = kv::FinishTaggedRecord(std::move(rebuilt));
  std::vector<Field> expected;
  for (const Field& field : fields) {
    expected.push_back({Finished(field.tag), Finished(field.value)});
  }
  KV_FUZZ_CHECK(Scan(rebuilt) == expected);
}

void FuzzCp932(const uint8_t* data, size_t size) {
  // Bytes of a file read.
  const std::u16string decoded = kv::DecodeCp932(Bytes(data, size));
  KV_FUZZ_CHECK(decoded.size() <= size);
  if (decoded.find(u'\uFFFD') == std::u16string::npos) {
    // Every character read is written back as one that reads the same.
    KV_FUZZ_CHECK(kv::DecodeCp932(kv::EncodeCp932(decoded)) == decoded);
  }

  // Text written: whatever it holds, the bytes read back without a bad byte.
  const std::u16string text = Utf16Le(data, size);
  const std::string encoded = kv::EncodeCp932(text);
  KV_FUZZ_CHECK(encoded.size() <= 2 * text.size());
  KV_FUZZ_CHECK(kv::DecodeCp932(encoded).find(u'\uFFFD') == std::u16string::npos);
}

void FuzzCommaText(const uint8_t* data, size_t size) {
  const std::u16string text = Utf16Le(data, size);

  // A line of a list file, split into fields and joined again.
  const std::vector<std::u16string> fields = kv::SplitCommaText(text);
  const std::u16string joined = kv::JoinCommaText(fields);
  KV_FUZZ_CHECK(kv::SplitCommaText(joined) == fields);

  // Any items come back whole from their comma text: the items here are the
  // input cut at every U+0001.
  std::vector<std::u16string> items;
  size_t start = 0;
  for (;;) {
    const size_t cut = text.find(u'\u0001', start);
    items.push_back(text.substr(start, cut - start));
    if (cut == std::u16string::npos) break;
    start = cut + 1;
  }
  KV_FUZZ_CHECK(kv::SplitCommaText(kv::JoinCommaText(items)) == items);

  // The other readers of list texts.
  for (const std::u16string& line : kv::SplitLines(text)) {
    KV_FUZZ_CHECK(line.find_first_of(u"\r\n") == std::u16string::npos);
  }
  const int64_t n = kv::LeadingInt(text);
  const int narrowed = kv::LeadingIntInRange(text, -5, 999999, -1);
  KV_FUZZ_CHECK(narrowed == -1 || narrowed == n);
  KV_FUZZ_CHECK(kv::LowerSimple(text).size() == text.size());
  KV_FUZZ_CHECK(kv::AccessionText(n).size() == 6);
  const size_t cut = kv::SafeCutLength(text, size % 97);
  KV_FUZZ_CHECK(cut <= size % 97 && cut <= text.size());
  kv::FromUtf8(Bytes(data, size));
  kv::ToUtf8(text);
}

}  // namespace kvfuzz
