// The small line files of the periphery, the entry fields and the side
// registers, shared with other programs of the suite: the parsers, and the
// rewrites, which must give back every line they do not own as the bytes
// they read.
#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "formats/build_list.h"
#include "formats/hukuhon_files.h"
#include "formats/kana_reading.h"
#include "formats/kidou_menu_list.h"
#include "formats/kobetu_defaults_file.h"
#include "formats/saitouroku_queue.h"
#include "formats/sintyaku_record.h"
#include "formats/web_share_settings.h"
#include "formats/websyozou_line.h"
#include "formats/window_layout_file.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "platform/byte_lines.h"
#include "platform/cp932.h"
#include "platform/text.h"

namespace kvfuzz {
namespace {

// The leading bytes of an input that set its parameters; the rest is the
// file. Missing bytes read as 0.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t used = 0;
  uint8_t Byte() { return used < size ? data[used++] : (used++, 0); }
  int Int16() { return static_cast<int16_t>(Byte() | (Byte() << 8)); }
  std::string_view Rest() const {
    return used < size ? Bytes(data + used, size - used) : std::string_view();
  }
};

std::vector<std::u16string> Texts(const std::vector<kv::ByteLine>& lines) {
  std::vector<std::u16string> texts;
  for (const kv::ByteLine& line : lines) texts.push_back(line.text);
  return texts;
}

}  // namespace

void FuzzBuildList(const uint8_t* data, size_t size) {
  Input in{data, size};
  const int program = in.Int16();
  const int build = in.Int16();
  const std::string_view file = in.Rest();
  const int newer = kv::NewerBuildListed(file, program, build);
  KV_FUZZ_CHECK(newer == 0 || newer == 1);
  // A build listed as newer than BUILD is newer than any older one too.
  if (newer == 1) KV_FUZZ_CHECK(kv::NewerBuildListed(file, program, build - 1) == 1);
}

void FuzzWindowLayout(const uint8_t* data, size_t size) {
  const std::string_view file = Bytes(data, size);
  const auto values = kv::ParseWindowLayout(file);
  KV_FUZZ_CHECK(values.has_value() == (kv::SplitByteLines(file).size() >= 4));
  if (!values) return;
  // What is written reads back as the same values.
  KV_FUZZ_CHECK(kv::ParseWindowLayout(kv::WindowLayoutFileBytes(*values)) == values);
  const kv::WindowLayoutValues read = kv::BoundLayoutOnRead(*values, 1920, 1080);
  auto within = [](int v, int lo, int hi) { return v == kv::kKeepWindowValue || (v >= lo && v <= hi); };
  KV_FUZZ_CHECK(within(read.width, 500, 1920) && within(read.height, 100, 1080));
  KV_FUZZ_CHECK(within(read.left, 0, 1870) && within(read.top, 0, 1030));
  const kv::WindowLayoutValues written = kv::BoundLayoutOnWrite(*values, 1920, 1080);
  KV_FUZZ_CHECK(written.width <= 1920 && written.height <= 1080);
  KV_FUZZ_CHECK(written.left >= 0 && written.top >= 0);
}

void FuzzKidouMenuList(const uint8_t* data, size_t size) {
  Input in{data, size};
  const int program = in.Byte() % 64;
  const int mode = in.Byte() & 1;
  const std::string_view file = in.Rest();
  const std::vector<kv::ByteLine> before = kv::SplitByteLines(file);
  const std::string rewritten = kv::RewriteKidouMenuList(file, program, u"書誌登録", mode);
  std::vector<kv::ByteLine> after = kv::SplitByteLines(rewritten);
  if (mode == kv::kKidouMenuEnter) {
    KV_FUZZ_CHECK(!after.empty() && after.back() == kv::MakeByteLine(kv::KidouMenuLine(program, u"書誌登録")));
    after.pop_back();
  }
  // Every other program's line is still there with its bytes, in its place;
  // none of this program's is.
  std::vector<kv::ByteLine> others;
  for (const kv::ByteLine& line : before) {
    if (kv::LeadingInt(line.text) != program) others.push_back(line);
  }
  KV_FUZZ_CHECK(after.size() == others.size());
  for (size_t i = 0; i < after.size(); ++i) KV_FUZZ_CHECK(after[i].bytes == others[i].bytes);
  // Each line ends with CR LF.
  KV_FUZZ_CHECK(rewritten.empty() || rewritten.ends_with("\r\n"));
}

void FuzzKobetuDefaults(const uint8_t* data, size_t size) {
  const std::vector<std::u16string> lines = kv::SplitLines(kv::DecodeCp932(Bytes(data, size)));
  for (const std::u16string& line : lines) {
    const auto parsed = kv::ParseKobetuDefaultLine(line);
    if (!parsed) continue;
    KV_FUZZ_CHECK(!parsed->value.empty());
    // A default written again reads the same, when its tag and value need
    // no quotes (one that does is not read back, as the file format says).
    auto quoted = [](char16_t c) { return c <= u' ' || c == u',' || c == u'"'; };
    const bool plain = !quoted(parsed->tag) &&
                       std::none_of(parsed->value.begin(), parsed->value.end(), quoted);
    if (!plain) continue;
    const auto again = kv::ParseKobetuDefaultLine(kv::KobetuDefaultLine(parsed->tag, parsed->value));
    KV_FUZZ_CHECK(again && again->tag == parsed->tag && again->value == parsed->value);
  }
  const std::array<std::u16string, 4> framed = {u"2026/04/01", u"図書費", u"購入", u"図書"};
  const std::vector<std::u16string> rewritten = kv::RewriteFramedDefaults(lines, framed);
  std::vector<std::u16string> expected;
  std::array<bool, 4> seen{};
  auto framedIndex = [](std::u16string_view line) -> int {
    for (size_t k = 0; k < 4; ++k) {
      const std::u16string prefix = std::u16string(u"$") + kv::kFramedDefaultTags[k] + u",";
      if (line.starts_with(prefix)) return static_cast<int>(k);
    }
    return -1;
  };
  for (const std::u16string& line : lines) {
    const int k = framedIndex(line);
    if (k < 0) {
      expected.push_back(line);
    } else {
      seen[k] = true;
      expected.push_back(kv::KobetuDefaultLine(kv::kFramedDefaultTags[k], framed[k]));
    }
  }
  for (size_t k = 0; k < 4; ++k) {
    if (!seen[k]) expected.push_back(kv::KobetuDefaultLine(kv::kFramedDefaultTags[k], framed[k]));
  }
  KV_FUZZ_CHECK(rewritten == expected);
}

void FuzzKanaReading(const uint8_t* data, size_t size) {
  // Each byte is one input-method event: its low bits pick a preedit from
  // a few kinds of composition, its high bits whether and what is committed.
  static const std::u16string_view kPreedits[] = {
      u"",   u"や", u"やま", u"やまだ", u"山田", u"山だ", u"ｶﾞ", u"ヴ",
      u"ー", u"a", u"やまだたろう", u"たろう", u"ゐゑ", u"ヶ", u"ﾟ", u"\xD800"};
  static const std::u16string_view kCommits[] = {u"", u"山田", u"やま", u"a", u"山", u"ﾊﾟ", u"ゞ", u"\xDFFF"};
  kv::PreeditReadingTracker tracker;
  auto check = [](const std::optional<std::u16string>& reading) {
    if (!reading) return;
    // Readings come out folded: a second fold changes nothing.
    KV_FUZZ_CHECK(kv::FoldToHalfWidthKatakana(*reading) == *reading);
    KV_FUZZ_CHECK(kv::ToFullWidthKatakana(*reading).size() <= reading->size());
  };
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    if (b == 0xFF) {
      check(tracker.EndOpen());
      KV_FUZZ_CHECK(!tracker.Open());
      continue;
    }
    check(tracker.Feed(kPreedits[b & 15], kCommits[(b >> 4) & 7]));
  }
  check(tracker.EndOpen());
  // The folds on the input as text.
  const std::u16string text = Utf16Le(data, size);
  const std::u16string folded = kv::FoldToHalfWidthKatakana(text);
  KV_FUZZ_CHECK(kv::FoldToHalfWidthKatakana(folded) == folded);
  KV_FUZZ_CHECK(kv::ToFullWidthKatakana(text).size() <= text.size());
  kv::IsAllKana(text);
}

void FuzzWebsyozouLines(const uint8_t* data, size_t size) {
  // The first line is a pending entry, the rest a bucket file.
  const std::string_view bytes = Bytes(data, size);
  const size_t end = bytes.find('\n');
  const std::u16string entry = kv::DecodeCp932(bytes.substr(0, end));
  std::vector<kv::ByteLine> bucket =
      kv::SplitByteLines(end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1));

  const std::vector<std::u16string> fields = kv::SplitCommaText(entry);
  // The keys of whatever the fields hold are sound, and their buckets have
  // a bucket's shape.
  const std::u16string f0 = fields.size() > 0 ? fields[0] : u"";
  const std::u16string f1 = fields.size() > 1 ? fields[1] : u"";
  const std::u16string f2 = fields.size() > 2 ? fields[2] : u"";
  const kv::WebsyozouRoot roots[] = {{false, u"X", u""}, {true, u"", u""}, {true, u"", u"kv/base"}};
  for (const kv::WebsyozouKey& key : kv::WebsyozouKeys(f0, f1, f2)) {
    KV_FUZZ_CHECK(kv::IsSoundBookKey(key.text, key.kind == kv::WebsyozouKeyKind::kRecordId ? 10 : 8));
    for (const kv::WebsyozouRoot& root : roots) {
      KV_FUZZ_CHECK(kv::IsWebsyozouBucketPath(kv::WebsyozouBucketPath(key, root), root));
    }
  }
  for (const kv::WebsyozouRoot& root : roots) kv::IsWebsyozouBucketPath(entry, root);

  const auto pending = kv::ParseWebsyozouPendingEntry(entry);
  if (pending) {
    KV_FUZZ_CHECK(pending->line.starts_with(pending->matchKey));
  }
  const std::u16string line = pending ? pending->line : entry;
  const std::u16string matchKey = pending ? pending->matchKey : f0;
  const std::vector<kv::ByteLine> before = bucket;
  kv::MergeWebsyozouLine(bucket, line, matchKey);
  KV_FUZZ_CHECK(bucket.size() == before.size() || bucket.size() == before.size() + 1);
  // One line is the merged one; the others keep their bytes.
  size_t changed = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (bucket[i].bytes != before[i].bytes) {
      ++changed;
      KV_FUZZ_CHECK(bucket[i] == kv::MakeByteLine(line));
    }
  }
  if (bucket.size() > before.size()) {
    KV_FUZZ_CHECK(changed == 0 && bucket.back() == kv::MakeByteLine(line));
  }
  KV_FUZZ_CHECK(changed <= 1);
}

void FuzzSaitourokuQueue(const uint8_t* data, size_t size) {
  // The old binary file, and the same bytes as the text queue.
  const std::string_view bytes = Bytes(data, size);
  const std::vector<std::u16string> old = kv::DecodeOldSaitourokuFile(bytes);
  KV_FUZZ_CHECK(old.size() == size / kv::kSaitourokuOldRecordBytes);
  for (const std::u16string& line : old) {
    KV_FUZZ_CHECK(kv::SplitCommaText(line).size() == 6);
    KV_FUZZ_CHECK(kv::SaitourokuIdentityOf(line).has_value());
  }

  const std::vector<kv::ByteLine> fileLines = kv::SplitByteLines(bytes);
  std::vector<kv::SaitourokuOp> ops;
  for (size_t i = 0; i < fileLines.size(); ++i) {
    const std::u16string& line = fileLines[i].text;
    // The fields are joined again without quotes, as the suite writes them:
    // a line of fields that need none has six fields in display form.
    const std::vector<std::u16string> fields = kv::SplitCommaText(line);
    const bool plain = std::all_of(fields.begin(), fields.end(), [](const std::u16string& f) {
      return !f.empty() && kv::JoinCommaText({f}) == f;
    });
    if (const auto display = kv::SaitourokuDisplayForm(line)) {
      KV_FUZZ_CHECK(fields.size() >= 5);
      if (plain && fields.size() != 6) KV_FUZZ_CHECK(kv::SplitCommaText(*display).size() == 6);
    }
    if (const auto done = kv::SaitourokuDoneLine(line)) {
      const std::vector<std::u16string> f = kv::SplitCommaText(*done);
      KV_FUZZ_CHECK(!plain || (f.size() == 6 && f[4] == u"1" && f[5] == kv::kSaitourokuDoneText));
    }
    kv::SaitourokuIdentityOf(line);
    // Each line is also one change of this terminal, chosen by its length.
    ops.push_back({static_cast<kv::SaitourokuOp::Kind>(fileLines[i].bytes.size() % 3), line});
  }
  const std::vector<kv::ByteLine> merged = kv::MergeSaitourokuQueue(fileLines, ops);
  size_t appends = 0;
  for (const kv::SaitourokuOp& op : ops) appends += op.kind == kv::SaitourokuOp::kAppend;
  KV_FUZZ_CHECK(merged.size() <= fileLines.size() + appends);
}

void FuzzHukuhonFiles(const uint8_t* data, size_t size) {
  Input in{data, size};
  const int64_t copy = in.Byte() % 104;
  const int64_t accession = in.Int16();
  const std::vector<std::u16string> lines = kv::SplitLines(kv::DecodeCp932(in.Rest()));

  for (const std::u16string& line : lines) {
    if (const auto group = kv::ParseHukuGroupText(line)) {
      KV_FUZZ_CHECK(*group >= 1 && *group <= kv::kMaxHukuGroup && kv::IntText(*group) == line);
    }
  }
  const int free = kv::FreeHukuCopyNumber(lines);
  KV_FUZZ_CHECK(free >= 0 && free <= kv::kMaxHukuCopy);

  std::vector<std::u16string> copyLines = lines;
  const int updated = kv::UpdateHukuhonCopyLine(copyLines, copy, accession);
  KV_FUZZ_CHECK(updated == 0 || updated == 1);
  if (updated == 0) KV_FUZZ_CHECK(copyLines == lines);
  // The item's own line is there afterwards.
  const std::u16string own = kv::IntText(copy) + u"," + kv::IntText(accession) + u",0";
  KV_FUZZ_CHECK(std::find(copyLines.begin(), copyLines.end(), own) != copyLines.end() ||
                std::any_of(copyLines.begin(), copyLines.end(), [&](const std::u16string& line) {
                  const std::vector<std::u16string> f = kv::SplitCommaText(line);
                  return f.size() >= 2 && f.size() <= 3 && kv::LeadingInt(f[0]) == copy &&
                         kv::LeadingInt(f[1]) == accession;
                }));

  copyLines = lines;
  bool reserved = false;
  const int removed = kv::RemoveHukuhonEntry(copyLines, copy, accession, reserved);
  KV_FUZZ_CHECK(removed >= 0 && copyLines.size() + removed == lines.size());

  std::vector<std::u16string> baseLines = lines;
  const kv::HukubaseKeys keys{u"9784000000000", lines.empty() ? u"" : lines[0], u"書名", u""};
  const int written = kv::UpdateHukubaseKeys(baseLines, keys);
  KV_FUZZ_CHECK(written == 0 || written == 1);
  if (written == 0) KV_FUZZ_CHECK(baseLines == lines);
  KV_FUZZ_CHECK(baseLines.size() >= lines.size());
}

void FuzzWebShareSettings(const uint8_t* data, size_t size) {
  const std::string_view bytes = Bytes(data, size);
  const auto read = kv::ParseDescrambleTables(bytes);
  if (read) {
    KV_FUZZ_CHECK(read->digits.size() == 10 && read->lower.size() == 26 && read->upper.size() == 26);
  }
  kv::DescrambleTables tables{u"qwertyuiop", u"asdfghjklzxcvbnmQWERTYUIOP", u"ASDFGHJKLZXCVBNM1234567890"};
  if (read) tables = *read;

  std::vector<kv::ByteLine> lines = kv::SplitByteLines(bytes);
  const std::vector<std::u16string> texts = Texts(lines);
  const kv::WebShareSettings s = kv::ParseWebShareSettings(texts, tables);
  KV_FUZZ_CHECK(s.websyozouMode >= 0 && s.websyozouMode <= 3);
  KV_FUZZ_CHECK(s.webDisplayLevel == 0 || s.webDisplayLevel == 10 || s.webDisplayLevel == 20 ||
                s.webDisplayLevel == 30);
  KV_FUZZ_CHECK(s.webBasePath.empty() || s.webBasePath.size() >= 5);
  KV_FUZZ_CHECK(s.webRegionCode.size() <= 4);
  kv::WebModeStatusText(s);
  for (const std::u16string& text : texts) {
    KV_FUZZ_CHECK(kv::DescrambleSetting(text, 0, tables).size() == text.size());
  }

  // The mode written reads back, whatever mode lines the file held; every
  // other line keeps its bytes.
  size_t modeLines = 0;
  for (const std::u16string& text : texts) {
    const std::vector<std::u16string> f = kv::SplitCommaText(text);
    modeLines += !f.empty() && f[0] == u"3";
  }
  const int mode = size > 0 ? data[0] % 4 : 0;
  const std::vector<kv::ByteLine> before = lines;
  kv::PutWebsyozouModeLine(lines, mode);
  KV_FUZZ_CHECK(lines.size() == texts.size() + (modeLines == 0 ? 1 : 0));
  for (size_t i = 0; i < before.size(); ++i) {
    const std::vector<std::u16string> f = kv::SplitCommaText(before[i].text);
    if (f.empty() || f[0] != u"3") KV_FUZZ_CHECK(lines[i].bytes == before[i].bytes);
  }
  const kv::WebShareSettings again = kv::ParseWebShareSettings(Texts(lines), tables);
  KV_FUZZ_CHECK(again.hasModeLine && again.websyozouMode == mode);
}

void FuzzSintyakuRecord(const uint8_t* data, size_t size) {
  std::string bytes(Bytes(data, std::min(size, kv::kSintyakuRecordBytes)));
  bytes.resize(kv::kSintyakuRecordBytes, '\0');
  const kv::SintyakuRecord record = kv::DecodeSintyakuRecord(bytes);
  const std::string encoded = kv::EncodeSintyakuRecord(record);
  KV_FUZZ_CHECK(encoded.size() == kv::kSintyakuRecordBytes);
  // The fields' bytes come back; the rest is zero.
  KV_FUZZ_CHECK(encoded.substr(0, 14) == bytes.substr(0, 14));
  KV_FUZZ_CHECK(encoded.substr(14) == std::string(kv::kSintyakuRecordBytes - 14, '\0'));
  KV_FUZZ_CHECK(kv::DecodeSintyakuRecord(encoded) == record);
}

}  // namespace kvfuzz
