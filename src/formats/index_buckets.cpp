/*
 * Finds the bucket file that belongs to an index key and sets one accession's line in it.
 * AddIndexKey drives this: it works out the bucket, makes its folder, takes the named lock and the
 * lock on the file, and only then reads the lines, changes them in memory and writes them back if
 * something changed. Reading before the locks are held could write back a stale copy and lose
 * another terminal's line. The queue functions pack an accession and key into one line of text and
 * split it again.
 */
#include "formats/index_buckets.h"

#include "formats/haita_lock.h"
#include "formats/store_context.h"
#include "platform/cp932.h"
#include "platform/file_errors.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kv {
namespace {

std::u16string LowSevenBits(std::u16string_view key, size_t i) {
  // A position past the end of the key counts as 0. For example, U+3042 is 12354, and 12354 % 128
  // gives 66.
  return IntText(i < key.size() ? key[i] % 128 : 0);
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

int Failed(IndexWriteError* error, int result, std::u16string text) {
  if (error != nullptr) *error = IndexWriteError{result, std::move(text)};
  return result;
}

}  // namespace

IndexBucket IndexBucketOf(std::u16string_view dataDrive, std::u16string_view key) {
  const std::u16string d1 = LowSevenBits(key, 0);
  const std::u16string d2 = LowSevenBits(key, 1);
  const std::u16string d3 = LowSevenBits(key, 2);
  IndexBucket bucket;
  bucket.folder = std::u16string(dataDrive) + std::u16string(kIndexFolder) + u"\\" + d1 + u"\\" + d2;
  bucket.path = bucket.folder + u"\\" + d3;
  // The numbers are joined without a separator, so 1 and 23 share the name "index123" with 12 and
  // 3. Such folders merely wait for each other.
  bucket.lockName = u"index" + d1 + d2;
  return bucket;
}

std::u16string IndexAccessionText(int accession) { return IntText(accession % 1000000); }

std::u16string StoredIndexKey(std::u16string_view key) { return DecodeCp932(EncodeCp932(key)); }

BucketChange UpdateIndexBucketLines(std::vector<ByteLine>& lines,
                                    std::u16string_view accessionText, std::u16string_view key) {
  const std::u16string stored = StoredIndexKey(key);
  // The comma behind the key closes it, so "abc" does not match the line of "abcd".
  const std::u16string prefix = std::u16string(accessionText) + u"," + stored + u",";
  ByteLine line = MakeByteLine(prefix + u"1");
  for (ByteLine& existing : lines) {
    if (!StartsWith(existing.text, prefix)) continue;
    if (existing.bytes == line.bytes) return BucketChange::kUnchanged;
    existing = std::move(line);
    return BucketChange::kRewritten;
  }
  lines.push_back(std::move(line));
  return BucketChange::kAppended;
}

std::string UpdateIndexBucket(std::string_view fileBytes, std::u16string_view accessionText,
                              std::u16string_view key) {
  std::vector<ByteLine> lines = SplitByteLines(fileBytes);
  UpdateIndexBucketLines(lines, accessionText, key);
  return JoinByteLines(lines);
}

int AddIndexKey(StoreContext& ctx, std::u16string_view accessionText, std::u16string_view key,
                IndexWriteError* error) {
  Files& files = *ctx.services.files;
  const IndexBucket bucket = IndexBucketOf(ctx.dataDrive, key);
  // Done before any lock is taken, so a failure here has nothing to release.
  if (!files.FolderExists(bucket.folder) &&
      files.MakeFolders(bucket.folder) != FileStatus::kOk) {
    return Failed(error, kIndexFolderFailed, FileCreateErrorText(bucket.path));
  }

  // Declared before the file lock and therefore destroyed after it, on each return below.
  HaitaLock lock(ctx, bucket.lockName);
  if (lock.Take(2) != kHaitaHeld) return kIndexLockRefused;
  // Below level 2 nothing else keeps two terminals of this program from
  // rewriting the bucket from the same copy.
  const FileLock own = files.LockFile(bucket.path, true);

  std::vector<ByteLine> lines;
  const FileStatus read = ReadByteLines(files, bucket.path, lines);
  // A missing bucket is no error; the key's line becomes its first.
  if (read != FileStatus::kOk && read != FileStatus::kNotFound) {
    return Failed(error, kIndexReadFailed, FileOpenErrorText(bucket.path));
  }
  // The same line again leaves the file as it is.
  if (UpdateIndexBucketLines(lines, accessionText, key) == BucketChange::kUnchanged) {
    return kIndexKeyWritten;
  }
  if (WriteByteLines(files, bucket.path, lines) != FileStatus::kOk) {
    return Failed(error, kIndexWriteFailed, FileCreateErrorText(bucket.path));
  }
  return kIndexKeyWritten;
}

std::u16string TienIndexQueueLine(std::u16string_view accessionText, std::u16string_view key) {
  return std::u16string(accessionText) + u"," + std::u16string(key);
}

std::optional<TienIndexEntry> SplitTienIndexQueueLine(std::u16string_view line) {
  const size_t comma = line.find(u',');
  if (comma == std::u16string_view::npos) return std::nullopt;
  return TienIndexEntry{std::u16string(line.substr(0, comma)),
                        std::u16string(line.substr(comma + 1))};
}

}  // namespace kv
