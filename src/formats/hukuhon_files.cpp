/*
 * Builds the paths and first contents of a copy group's two text files and edits their lines in
 * memory; reading and writing the files is left to the caller. Updating and removing a copy entry
 * work on member lines, told from the lettered header lines by an all-digit first field, while the
 * base file is edited by key digit. The two update functions return 1 when there are lines to
 * write back.
 */
#include "formats/hukuhon_files.h"

#include "platform/text.h"

namespace kv {
namespace {

// Member lines start with the copy number; the header lines (a, b, c, d, e)
// never take part in the member rules, also when "a,<group>" would read as
// the item's accession number.
bool IsMemberField(std::u16string_view field) {
  if (field.empty()) return false;
  for (char16_t c : field) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

}  // namespace

std::u16string HukuhonFolder(std::u16string_view dataDrive) {
  return std::u16string(dataDrive) + u"\\KURAVELDAT\\複本41\\";
}

std::u16string HukuhonBasePath(std::u16string_view dataDrive, int group) {
  return HukuhonFolder(dataDrive) + u"HUKUBASE" + IntText(group) + u".txt";
}

std::u16string HukuhonCopyPath(std::u16string_view dataDrive, int group) {
  return HukuhonFolder(dataDrive) + u"HUKU" + IntText(group) + u".txt";
}

std::optional<int> ParseHukuGroupText(std::u16string_view text) {
  // Three digits at most keep n within 999, so the sum below needs no overflow check. Refusing a
  // leading zero also refuses "0" itself.
  if (text.empty() || text.size() > 3 || text[0] == u'0') return std::nullopt;
  int n = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    n = n * 10 + (c - u'0');
  }
  return n;
}

std::vector<std::u16string> NewHukubaseLines(int group, std::u16string_view isbn,
                                             std::u16string_view zenkoku,
                                             std::u16string_view bookName,
                                             std::u16string_view bunrui) {
  return {u"0," + IntText(group), u"1," + std::u16string(isbn), u"2," + std::u16string(zenkoku),
          u"3," + std::u16string(bookName), u"4," + std::u16string(bunrui)};
}

std::vector<std::u16string> NewHukuhonLines(int group) {
  return {u"a," + IntText(group), u"b,0", u"c,0", u"d,0", u"e,0"};
}

int FreeHukuCopyNumber(const std::vector<std::u16string>& copyLines) {
  bool used[kMaxHukuCopy + 1] = {};
  for (const std::u16string& line : copyLines) {
    const std::vector<std::u16string> f = SplitCommaText(line);
    if (f.size() < 3) continue;
    const int64_t n = LeadingInt(f[0]);
    // The range is tested before the index is used; a damaged copy number such as 500 would
    // otherwise write past the array.
    if (n >= 1 && n <= kMaxHukuCopy) used[n] = true;
  }
  for (int n = 1; n <= kMaxHukuCopy; ++n) {
    if (!used[n]) return n;
  }
  return 0;
}

// Goes once over the member lines. For copy 3 and accession 50, "3,50,0" stays, "3,70,0" becomes
// "3,50,0", "2,50,0" is emptied and an unrelated "4,80,0,x" is trimmed to "4,80,0". When no line
// ended up as the item's own, one is appended.
int UpdateHukuhonCopyLine(std::vector<std::u16string>& copyLines, int64_t copy,
                          int64_t accession) {
  const std::u16string own = IntText(copy) + u"," + IntText(accession) + u",0";
  bool present = false;
  int changed = 0;
  auto set = [&](std::u16string& line, std::u16string text) {
    if (line != text) changed = 1;
    line = std::move(text);
  };
  for (std::u16string& line : copyLines) {
    if (line.empty()) continue;
    const std::vector<std::u16string> f = SplitCommaText(line);
    if (f.size() < 2 || !IsMemberField(f[0])) continue;
    const bool sameCopy = LeadingInt(f[0]) == copy;
    const bool sameItem = LeadingInt(f[1]) == accession;
    if (sameCopy && sameItem) {
      present = true;
      // A matching line of two or three fields keeps its text, whatever the third field holds.
      if (f.size() > 3) set(line, own);
    } else if (sameCopy) {
      // The copy number passes to this item.
      set(line, own);
      present = true;
    } else if (sameItem) {
      // The item under an old copy number.
      set(line, u"");
    } else if (f.size() > 3) {
      set(line, f[0] + u"," + f[1] + u"," + f[2]);
    }
  }
  if (!present) {
    copyLines.push_back(own);
    changed = 1;
  }
  return changed;
}

int UpdateHukubaseKeys(std::vector<std::u16string>& baseLines, const HukubaseKeys& keys) {
  // Indexed by the key digit, so slot 0, the group line, has no value and is kept out by the range
  // test below.
  const std::u16string* values[5] = {nullptr, &keys.isbn, &keys.zenkoku, &keys.bookName,
                                     &keys.bunrui};
  bool refreshed[5] = {};
  int wrote = 0;
  for (std::u16string& line : baseLines) {
    const std::vector<std::u16string> f = SplitCommaText(line);
    if (f.empty()) continue;
    const int64_t key = LeadingInt(f[0]);
    // The range test must come before values[key] is read. Comparing the text as well leaves a
    // field such as "01" alone, though it reads as 1.
    if (key < 1 || key > 4 || f[0] != IntText(key) || values[key]->empty()) continue;
    line = IntText(key) + u"," + *values[key];
    refreshed[key] = true;
    // Set even if the line already held this text.
    wrote = 1;
  }
  for (int key = 1; key <= 4; ++key) {
    if (refreshed[key] || values[key]->empty()) continue;
    baseLines.push_back(IntText(key) + u"," + *values[key]);
    wrote = 1;
  }
  return wrote;
}

int RemoveHukuhonEntry(std::vector<std::u16string>& copyLines, int64_t copy, int64_t accession,
                       bool& reserved) {
  reserved = false;
  int removed = 0;
  std::vector<std::u16string> kept;
  kept.reserve(copyLines.size());
  for (std::u16string& line : copyLines) {
    if (line.size() >= 3 && line[0] == u'd' && line[2] == u'1') reserved = true;
    const std::vector<std::u16string> f = SplitCommaText(line);
    if (f.size() >= 2 && IsMemberField(f[0]) && LeadingInt(f[0]) == copy &&
        LeadingInt(f[1]) == accession) {
      ++removed;
      continue;
    }
    kept.push_back(std::move(line));
  }
  // The kept lines were moved out one by one, so the old vector is replaced whole; their order is
  // unchanged.
  copyLines = std::move(kept);
  return removed;
}

}  // namespace kv
