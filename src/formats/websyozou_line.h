#pragma once
// Web-holdings lines and their bucket files. A WebsyozouLine is
//   book key,accession (six digits),school (three digits),region (four
//   digits),level ("00", "10", "20", "30")
// and its match key is its first three fields. A bucket holds at most one
// line of a match key; the key's characters choose the bucket:
//   record ID (10)     <9-10>\<7-8>\00<6>
//   ISBN (8)           <7-8>\<5-6>\0<4>
//   national number(8) <7-8>\<5-6>\000<4>
// under "X:\DATA\" on the transfer drive, or under "data/" (after
// webBasePath + "/" when one is set) on the FTP server.
//
// A pending entry (the pending list "C:\KV41TMP\websyozoutmp.$$$", which
// the suite's web-holdings program reads too) is the bucket path, "," and
// the line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_lines.h"

namespace kv {

enum class WebsyozouKeyKind { kRecordId, kIsbn, kZenkoku };

struct WebsyozouKey {
  WebsyozouKeyKind kind = WebsyozouKeyKind::kRecordId;
  std::u16string text;
  bool operator==(const WebsyozouKey&) const = default;
};

// A key is sound only when it has its kind's length and holds nothing but
// ASCII letters and digits (it becomes folder and file names).
bool IsSoundBookKey(std::u16string_view key, size_t length);

// The record-ID key of EsyosiID's text: 6 to 9 characters read as a decimal
// number n give "0" + the last nine digits of n + 1,000,000,000; exactly 10
// characters are used as they are.
std::optional<std::u16string> RecordIdKey(std::u16string_view syosiId);
// The eight characters of an ISBN between its group digit and check digit.
std::optional<std::u16string> IsbnKey(std::u16string_view isbn);
// The national bibliography number when it is eight characters.
std::optional<std::u16string> ZenkokuKey(std::u16string_view zenkoku);

// The keys of an item in the order they are sent: the record-ID key, then
// the ISBN key or, without one, the national-number key.
std::vector<WebsyozouKey> WebsyozouKeys(std::u16string_view isbn, std::u16string_view zenkoku,
                                        std::u16string_view syosiId);

// Where the buckets lie: on the transfer drive DRIVE_LETTER, or on the FTP
// server below BASE_PATH (empty: the login folder).
struct WebsyozouRoot {
  bool ftp = false;
  std::u16string driveLetter;
  std::u16string basePath;
};
std::u16string WebsyozouBucketPath(const WebsyozouKey& key, const WebsyozouRoot& root);

// The path has a bucket's shape for ROOT's kind: "X:\DATA\ab\cd\name" or
// [basePath/]"data/ab/cd/name", the parts ASCII letters and digits.
bool IsWebsyozouBucketPath(std::u16string_view path, const WebsyozouRoot& root);

std::u16string WebsyozouLineText(std::u16string_view key, std::u16string_view accessionText,
                                 std::u16string_view school, std::u16string_view region,
                                 std::u16string_view level);
std::u16string WebsyozouMatchKey(std::u16string_view key, std::u16string_view accessionText,
                                 std::u16string_view school);

// The bucket's lines with LINE merged: the first line that holds MATCH_KEY
// anywhere is replaced, else LINE is appended. The other lines keep their
// bytes.
void MergeWebsyozouLine(std::vector<ByteLine>& bucket, std::u16string_view line,
                        std::u16string_view matchKey);

// One pending entry split: exactly six fields.
struct WebsyozouPendingEntry {
  std::u16string path;
  std::u16string line;      // fields 2 to 6
  std::u16string matchKey;  // fields 2 to 4
  int accession = 0;        // field 3
  int level = 0;            // field 6
};
std::optional<WebsyozouPendingEntry> ParseWebsyozouPendingEntry(std::u16string_view entry);

}  // namespace kv
