#include "formats/websyozou_line.h"

#include "platform/text.h"

namespace kv {
namespace {

bool IsAsciiAlnum(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool AllAlnum(std::u16string_view s) {
  if (s.empty()) return false;
  for (char16_t c : s) {
    if (!IsAsciiAlnum(c)) return false;
  }
  return true;
}

// The leading decimal number as a C wide-text conversion reads it: leading
// blanks and one sign, digits until the first other character, 0 without.
int64_t WideTextToInt(std::u16string_view t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == u' ' || (t[i] >= u'\t' && t[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
  int64_t n = 0;
  for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) n = n * 10 + (t[i] - u'0');
  return negative ? -n : n;
}

std::u16string_view Mid(std::u16string_view s, size_t from1, size_t count) {
  return s.substr(from1 - 1, count);
}

// Splits "ab<sep>cd<sep>name" into its parts, or fewer than three.
std::vector<std::u16string_view> SplitBy(std::u16string_view s, char16_t sep) {
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::u16string_view::npos ? s.npos : at - start));
    if (at == std::u16string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

bool BucketTail(std::u16string_view tail, char16_t sep) {
  const std::vector<std::u16string_view> p = SplitBy(tail, sep);
  return p.size() == 3 && p[0].size() == 2 && p[1].size() == 2 && AllAlnum(p[0]) &&
         AllAlnum(p[1]) && AllAlnum(p[2]);
}

}  // namespace

bool IsSoundBookKey(std::u16string_view key, size_t length) {
  return key.size() == length && AllAlnum(key);
}

std::optional<std::u16string> RecordIdKey(std::u16string_view id) {
  std::u16string key;
  if (id.size() >= 6 && id.size() <= 9) {
    const int64_t n = WideTextToInt(id);
    if (n < 0) return std::nullopt;  // would give a nine-character key
    key = u"0" + IntText(n + 1000000000).substr(1, 9);
  } else if (id.size() == 10) {
    key = std::u16string(id);
  }
  if (!IsSoundBookKey(key, 10)) return std::nullopt;
  return key;
}

std::optional<std::u16string> IsbnKey(std::u16string_view isbn) {
  std::u16string key;
  const size_t n = isbn.size();
  if (n == 17 && isbn[3] == u'-') {
    key = Mid(isbn, 7, 9);
  } else if (n == 14 && isbn[3] == u'-') {
    key = u"0" + std::u16string(Mid(isbn, 6, 8));
  } else if (n == 13 && isbn[1] == u'-') {
    key = Mid(isbn, 3, 9);
  } else if (n == 13) {
    key = Mid(isbn, 5, 8);
  } else if (n == 10) {
    key = Mid(isbn, 2, 8);
  } else {
    key = isbn;
  }
  if (key.size() == 9) {
    if (const size_t dash = key.find(u'-'); dash != std::u16string::npos) key.erase(dash, 1);
  }
  if (!IsSoundBookKey(key, 8)) return std::nullopt;
  return key;
}

std::optional<std::u16string> ZenkokuKey(std::u16string_view zenkoku) {
  if (!IsSoundBookKey(zenkoku, 8)) return std::nullopt;
  return std::u16string(zenkoku);
}

std::vector<WebsyozouKey> WebsyozouKeys(std::u16string_view isbn, std::u16string_view zenkoku,
                                        std::u16string_view syosiId) {
  std::vector<WebsyozouKey> keys;
  if (auto k = RecordIdKey(syosiId)) keys.push_back({WebsyozouKeyKind::kRecordId, *k});
  if (auto k = IsbnKey(isbn)) {
    keys.push_back({WebsyozouKeyKind::kIsbn, *k});
  } else if (auto z = ZenkokuKey(zenkoku)) {
    keys.push_back({WebsyozouKeyKind::kZenkoku, *z});
  }
  return keys;
}

std::u16string WebsyozouBucketPath(const WebsyozouKey& key, const WebsyozouRoot& root) {
  const std::u16string_view k = key.text;
  std::u16string first, second, name;
  if (key.kind == WebsyozouKeyKind::kRecordId) {
    first = Mid(k, 9, 2);
    second = Mid(k, 7, 2);
    name = u"00" + std::u16string(Mid(k, 6, 1));
  } else {
    first = Mid(k, 7, 2);
    second = Mid(k, 5, 2);
    name = (key.kind == WebsyozouKeyKind::kIsbn ? u"0" : u"000") + std::u16string(Mid(k, 4, 1));
  }
  if (!root.ftp) {
    return root.driveLetter + u":\\DATA\\" + first + u"\\" + second + u"\\" + name;
  }
  std::u16string path = u"data/" + first + u"/" + second + u"/" + name;
  if (!root.basePath.empty()) path = root.basePath + u"/" + path;
  return path;
}

bool IsWebsyozouBucketPath(std::u16string_view path, const WebsyozouRoot& root) {
  if (!root.ftp) {
    if (path.size() < 8 || !IsAsciiAlnum(path[0]) || (path[0] >= u'0' && path[0] <= u'9')) {
      return false;
    }
    std::u16string head(path.substr(1, 7));
    for (char16_t& c : head) {
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return head == u":\\DATA\\" && BucketTail(path.substr(8), u'\\');
  }
  if (!root.basePath.empty() && path.substr(0, root.basePath.size() + 1) ==
                                    root.basePath + u"/") {
    path.remove_prefix(root.basePath.size() + 1);
  }
  return path.substr(0, 5) == u"data/" && BucketTail(path.substr(5), u'/');
}

std::u16string WebsyozouLineText(std::u16string_view key, std::u16string_view accessionText,
                                 std::u16string_view school, std::u16string_view region,
                                 std::u16string_view level) {
  return WebsyozouMatchKey(key, accessionText, school) + u"," + std::u16string(region) + u"," +
         std::u16string(level);
}

std::u16string WebsyozouMatchKey(std::u16string_view key, std::u16string_view accessionText,
                                 std::u16string_view school) {
  return std::u16string(key) + u"," + std::u16string(accessionText) + u"," +
         std::u16string(school);
}

void MergeWebsyozouLine(std::vector<ByteLine>& bucket, std::u16string_view line,
                        std::u16string_view matchKey) {
  for (ByteLine& l : bucket) {
    if (l.text.find(matchKey) != std::u16string::npos) {
      l = MakeByteLine(line);
      return;
    }
  }
  bucket.push_back(MakeByteLine(line));
}

std::optional<WebsyozouPendingEntry> ParseWebsyozouPendingEntry(std::u16string_view entry) {
  const std::vector<std::u16string> f = SplitCommaText(entry);
  if (f.size() != 6) return std::nullopt;
  WebsyozouPendingEntry e;
  e.path = f[0];
  e.matchKey = f[1] + u"," + f[2] + u"," + f[3];
  e.line = e.matchKey + u"," + f[4] + u"," + f[5];
  e.accession = LeadingIntInRange(f[2], 0, 999999999, 0);
  e.level = LeadingIntInRange(f[5], 0, 255, 0);
  return e;
}

}  // namespace kv
