/*
 * Converts the lines of the re-registration queue between their forms and merges one terminal's
 * changes into them. Lines are split by SplitCommaText and told apart by field count alone, and
 * SaitourokuReasonText turns the decimal codes into the sixth field for text lines and old binary
 * records alike. MergeSaitourokuQueue first brings the file's lines to display form, then replays
 * the ops in order, finding lines by identity rather than by text.
 */
#include "formats/saitouroku_queue.h"

#include "formats/le_bytes.h"
#include "platform/text.h"

namespace kv {
namespace {

struct Place {
  int64_t place;
  std::u16string_view text;
};

void AddReasons(std::u16string& out, int64_t code, std::initializer_list<Place> places) {
  for (const Place& p : places) {
    // Isolates one decimal digit: for code 1010, place 10 gives 101 % 10 = 1 and the reason is
    // added, while place 100 gives 10 % 10 = 0. A negative code yields no reason, as its
    // remainders are never above 0.
    if ((code / p.place) % 10 > 0) out += p.text;
  }
}

std::u16string Joined(const std::vector<std::u16string>& fields, size_t count) {
  std::u16string out;
  for (size_t i = 0; i < count && i < fields.size(); ++i) {
    if (i > 0) out += u',';
    out += fields[i];
  }
  return out;
}

}  // namespace

std::u16string SaitourokuQueuePath(std::u16string_view dataDrive) {
  return std::u16string(dataDrive) + u"\\KURAVELDAT\\再登録41n.kvi";
}

std::u16string SaitourokuOldQueuePath(std::u16string_view dataDrive) {
  return std::u16string(dataDrive) + u"\\KURAVELDAT\\再登録41.kvi";
}

std::u16string SaitourokuReasonText(int64_t code1, int64_t code2, int64_t done, bool oldForm) {
  if (done > 0) return std::u16string(kSaitourokuDoneText);
  std::u16string out = u"/";
  AddReasons(out, code1,
             {{1000, u"登録番号不在/"}, {10, u"費目不明/"}, {100, u"受入日不明/"}, {1, u"分類不明/"}});
  AddReasons(out, code2,
             {{1000, u"個別館不足/"},
              {100, u"近刊/"},
              {10, u"書誌なし/"},
              {1, oldForm ? u"NDL再検索/" : u"OPAC再検索/"}});
  return out;
}

int SaitourokuCode2(int missingFlag, std::u16string_view remarks) {
  auto has = [&](std::u16string_view marker) {
    return remarks.find(marker) != std::u16string_view::npos;
  };
  // With both search markers present the units place becomes 2, which still reads as one reason
  // because AddReasons only tests for above 0. A missing flag plus both markers gives 1002.
  return (missingFlag > 0 ? 1000 : 0) + (has(u"近刊図書") ? 100 : 0) +
         (has(u"書誌なし図書") ? 10 : 0) + (has(u"NDL再検索") ? 1 : 0) +
         (has(u"OPAC再検索") ? 1 : 0);
}

std::u16string SaitourokuStoredLine(int accession, int code1, int code2,
                                    std::u16string_view isbnOrJan) {
  return IntText(accession) + u"," + IntText(code1) + u"," + IntText(code2) + u"," +
         std::u16string(isbnOrJan) + u",0";
}

std::optional<std::u16string> SaitourokuDisplayForm(std::u16string_view line) {
  if (line.empty()) return std::nullopt;
  const std::vector<std::u16string> f = SplitCommaText(line);
  if (f.size() == 6) return std::u16string(line);
  if (f.size() < 5) return std::nullopt;
  return AccessionText(LeadingInt(f[0])) + u"," + Joined({f[1], f[2], f[3], f[4]}, 4) + u"," +
         SaitourokuReasonText(LeadingInt(f[1]), LeadingInt(f[2]), LeadingInt(f[4]), false);
}

std::optional<std::u16string> SaitourokuDoneLine(std::u16string_view line) {
  const std::vector<std::u16string> f = SplitCommaText(line);
  if (f.size() < 5) return std::nullopt;
  // Taking only four fields lets this work on both forms: an old done flag and reason text are
  // dropped and replaced.
  return Joined(f, 4) + u",1," + std::u16string(kSaitourokuDoneText);
}

std::vector<std::u16string> DecodeOldSaitourokuFile(std::string_view bytes) {
  std::vector<std::u16string> lines;
  // The bound is an addition because subtracting the record size from a shorter file's size would
  // wrap around. A 70-byte file yields two records and its last 6 bytes are ignored.
  for (size_t at = 0; at + kSaitourokuOldRecordBytes <= bytes.size();
       at += kSaitourokuOldRecordBytes) {
    const int32_t accession = le::GetI32(bytes, at);
    // Narrowing keeps the low 16 bits, so a stored 65546 reads as 10.
    const int16_t code1 = static_cast<int16_t>(le::GetI32(bytes, at + 4));
    const int16_t code2 = le::GetI16(bytes, at + 8);
    const int16_t done = le::GetI16(bytes, at + 10);
    lines.push_back(AccessionText(accession) + u"," + IntText(code1) + u"," + IntText(code2) +
                    u",," + IntText(done) + u"," +
                    SaitourokuReasonText(code1, code2, done, true));
  }
  return lines;
}

std::optional<SaitourokuIdentity> SaitourokuIdentityOf(std::u16string_view line) {
  const std::vector<std::u16string> f = SplitCommaText(line);
  if (f.size() < 5) return std::nullopt;
  // The numeric accession makes "12" and "000012" equal. The done flag is part of the identity, so
  // once a line is marked done, an op that still carries "0" there no longer finds it.
  return SaitourokuIdentity{LeadingInt(f[0]), f[1], f[2], f[4]};
}

std::vector<ByteLine> MergeSaitourokuQueue(const std::vector<ByteLine>& fileLines,
                                           const std::vector<SaitourokuOp>& ops) {
  std::vector<ByteLine> lines;
  lines.reserve(fileLines.size() + ops.size());
  for (const ByteLine& read : fileLines) {
    std::optional<std::u16string> shown = SaitourokuDisplayForm(read.text);
    if (!shown) continue;
    lines.push_back(*shown == read.text ? read : MakeByteLine(*shown));
  }
  auto find = [&](std::u16string_view line) -> std::vector<ByteLine>::iterator {
    const std::optional<SaitourokuIdentity> id = SaitourokuIdentityOf(line);
    // Two empty optionals compare equal, so without this exit an unparsable op line would match an
    // appended line that is also too short.
    if (!id) return lines.end();
    for (auto it = lines.begin(); it != lines.end(); ++it) {
      if (SaitourokuIdentityOf(it->text) == id) return it;
    }
    return lines.end();
  };
  for (const SaitourokuOp& op : ops) {
    if (op.kind == SaitourokuOp::kAppend) {
      lines.push_back(MakeByteLine(op.line));
      continue;
    }
    // Looked up afresh for each op, since earlier appends and removals can invalidate iterators
    // into the vector.
    auto it = find(op.line);
    if (it == lines.end()) continue;
    if (op.kind == SaitourokuOp::kRemove) {
      lines.erase(it);
    } else if (std::optional<std::u16string> done = SaitourokuDoneLine(it->text)) {
      *it = MakeByteLine(*done);
    }
  }
  return lines;
}

}  // namespace kv
