#pragma once
// The index-key bucket files (IndexKeyFile) that the suite's search programs
// read: dataDrive + "\KURAVELIDX\" + d1 + "\" + d2 + "\" + d3, no extension,
// where d1, d2, d3 are the first three UTF-16 units of the key, each modulo
// 128, in decimal. Code page 932 text, one line per accession and key:
//   <accession modulo 1,000,000, no leading zeros> "," <key> ",1" CR LF
// Lines stand in the order they were first written; a line of the same
// accession and key is rewritten with ",1" whatever its third field held.
// From lock level 2 a bucket is written under the named lock "index" + d1 +
// d2; between terminals of this program the read-modify-write also holds an
// OS advisory lock on the bucket itself, so no level loses a line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_lines.h"

namespace kv {

struct StoreContext;

inline constexpr std::u16string_view kIndexFolder = u"\\KURAVELIDX";
// A key is cut to this many units before it is written.
inline constexpr size_t kIndexKeyMaxUnits = 50;

// Where the key KEY (at least three units) lives.
struct IndexBucket {
  std::u16string folder;    // ...\KURAVELIDX\d1\d2
  std::u16string path;      // folder + "\" + d3
  std::u16string lockName;  // "index" + d1 + d2
};
IndexBucket IndexBucketOf(std::u16string_view dataDrive, std::u16string_view key);

// The accession text of the buckets: ACCESSION modulo 1,000,000 in decimal.
std::u16string IndexAccessionText(int accession);

// The key as a bucket stores it: through code page 932 and back, so a
// character the code page cannot hold is compared as the "?" written.
std::u16string StoredIndexKey(std::u16string_view key);

// What UpdateIndexBucketLines did.
enum class BucketChange { kUnchanged, kRewritten, kAppended };

// The bucket's lines with the line of ACCESSION_TEXT and KEY set to ",1":
// the first line that begins with accession, ",", key, "," is rewritten, or
// the line is appended. Every other line keeps its bytes.
BucketChange UpdateIndexBucketLines(std::vector<ByteLine>& lines,
                                    std::u16string_view accessionText, std::u16string_view key);
// The same on a whole file's bytes; the bytes to write back.
std::string UpdateIndexBucket(std::string_view fileBytes, std::u16string_view accessionText,
                              std::u16string_view key);

// A failed bucket write, for the one report at the end of a pass.
struct IndexWriteError {
  int result = 0;      // the AddIndexKey result
  std::u16string text; // the class library's file error text
};

// AddIndexKey results.
inline constexpr int kIndexKeyWritten = 0;
inline constexpr int kIndexLockRefused = -1;
inline constexpr int kIndexFolderFailed = -2;
inline constexpr int kIndexReadFailed = -3;
inline constexpr int kIndexWriteFailed = -4;

// Writes the line of ACCESSION_TEXT and KEY (three units or more, already
// cut to kIndexKeyMaxUnits) into its bucket, making the folders when
// missing. A refused named lock writes nothing and reports nothing. A file
// error returns its code and its text in ERROR (when given); the named lock
// is released on every path but a refusal.
int AddIndexKey(StoreContext& ctx, std::u16string_view accessionText, std::u16string_view key,
                IndexWriteError* error = nullptr);

// One line of the delayed queue: the accession text, ",", the key.
std::u16string TienIndexQueueLine(std::u16string_view accessionText, std::u16string_view key);
// Its accession text and key, split at the first comma (the accession text
// holds none, so a key with commas or blanks comes back whole); nothing for a
// line without a comma.
struct TienIndexEntry {
  std::u16string accessionText;
  std::u16string key;
};
std::optional<TienIndexEntry> SplitTienIndexQueueLine(std::u16string_view line);

}  // namespace kv
