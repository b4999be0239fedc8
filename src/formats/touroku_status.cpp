/*
 * Keeps one fixed-size status record per accession number in block files of 1000 records, and
 * searches those files for unused numbers. Encode and Decode map the record to little-endian
 * bytes. Reads, form writes and the sent mark all pass through the shared buffer in StoreState,
 * while the free-number search works on a whole block's raw bytes. A form write takes its holdings
 * values from state.kobetu, so these must be set before WriteTourokuStatus is called.
 */
#include "formats/touroku_status.h"

#include <algorithm>
#include <cstring>

#include "formats/block_file.h"
#include "formats/haita_lock.h"
#include "formats/le_bytes.h"
#include "formats/record_slot.h"
#include "formats/status_coders.h"
#include "formats/store_state.h"
#include "platform/text.h"

namespace kv {
namespace {

constexpr size_t kRecordBytes = TourokuStatusRecord::kBytes;
constexpr size_t kStatusByte = kTourokuStatusCodeByte;

// Block files have no header, so the offset is the index in the block times the record size:
// accession 1234 has index 233 and, at 40 bytes a record, offset 9320. Accession 0 would give a
// negative offset, so callers check IsStoreAccession first.
int64_t RecordOffset(int accession) {
  return static_cast<int64_t>(IndexInBlock(accession)) * static_cast<int64_t>(kRecordBytes);
}

// The fill comes first so that input shorter than the buffer leaves zeros behind it, not the tail
// of the previous record.
void StoreInBuffer(StoreState& state, std::string_view bytes) {
  state.tourokuStatusBuffer.fill(0);
  std::memcpy(state.tourokuStatusBuffer.data(), bytes.data(),
              std::min(bytes.size(), state.tourokuStatusBuffer.size()));
}

int StatusCodeOfTag(int zyosekiTag) {
  if (zyosekiTag == 1) return kStatusWithdrawn;
  if (zyosekiTag == 2) return kStatusMissing;
  return kStatusRegistered;
}

// Each missing value sets one decimal place: school year 0 gives 100, himokuCode 0 gives 10, and
// class digit 10 (none) gives 1. No year and no class digit but a himokuCode make 101. The largest
// sum, 111, fits the record's single byte.
int ProvisionalFlagsOf(const KobetuValues& k) {
  return (k.ukeireSchoolYear == 0 ? 100 : 0) + (k.himokuCode == 0 ? 10 : 0) +
         (k.recordBunruiDigit == 10 ? 1 : 0);
}

// Wider values wrap and are not clamped: 256 becomes 0 and -1 becomes 255.
uint8_t LowByte(int v) { return static_cast<uint8_t>(v & 0xFF); }

}  // namespace

// The offsets are the file format, so a change here needs the same change in Decode.
// FindFreeTourokuNumber and MarkTourokuStatusSent also address bytes by position without decoding.
std::string TourokuStatusRecord::Encode() const {
  std::string b(kBytes, '\0');
  le::PutI32(b, 0, accession);
  le::PutI32(b, 4, ukeireDate);
  le::PutI16(b, 8, bunruiNumber);
  le::PutI16(b, 10, reserved10);
  le::PutI16(b, 12, reserved12);
  le::PutI16(b, 14, ukeireSchoolYear);
  le::PutI16(b, 16, himokuCode);
  le::PutI16(b, 18, syubetuCode);
  le::PutI16(b, 20, miseCode);
  le::PutI16(b, 22, kyoukaCode);
  le::PutI16(b, 24, hukuGroupNumber);
  le::PutU8(b, 26, hukuCopyNumber);
  le::PutU8(b, 27, siryouCode);
  le::PutU8(b, 28, statusCode);
  le::PutU8(b, 29, provisionalFlags);
  le::PutU8(b, 30, bunruiDigit);
  le::PutU8(b, 31, bunruiPrefixKind);
  le::PutU8(b, 32, sizeClass);
  le::PutU8(b, 33, webDisplayLevel);
  le::PutU8(b, 34, websyozouSent);
  le::PutU8(b, 35, byte35);
  for (size_t i = 0; i < tail.size(); ++i) le::PutU8(b, 36 + i, tail[i]);
  return b;
}

// Expects a whole record; ReadTourokuStatus gets here only after a read that returned kOk.
TourokuStatusRecord TourokuStatusRecord::Decode(std::string_view b) {
  TourokuStatusRecord r;
  r.accession = le::GetI32(b, 0);
  r.ukeireDate = le::GetI32(b, 4);
  r.bunruiNumber = le::GetI16(b, 8);
  r.reserved10 = le::GetI16(b, 10);
  r.reserved12 = le::GetI16(b, 12);
  r.ukeireSchoolYear = le::GetI16(b, 14);
  r.himokuCode = le::GetI16(b, 16);
  r.syubetuCode = le::GetI16(b, 18);
  r.miseCode = le::GetI16(b, 20);
  r.kyoukaCode = le::GetI16(b, 22);
  r.hukuGroupNumber = le::GetI16(b, 24);
  r.hukuCopyNumber = le::GetU8(b, 26);
  r.siryouCode = le::GetU8(b, 27);
  r.statusCode = le::GetU8(b, 28);
  r.provisionalFlags = le::GetU8(b, 29);
  r.bunruiDigit = le::GetU8(b, 30);
  r.bunruiPrefixKind = le::GetU8(b, 31);
  r.sizeClass = le::GetU8(b, 32);
  r.webDisplayLevel = le::GetU8(b, 33);
  r.websyozouSent = le::GetU8(b, 34);
  r.byte35 = le::GetU8(b, 35);
  for (size_t i = 0; i < r.tail.size(); ++i) r.tail[i] = le::GetU8(b, 36 + i);
  return r;
}

std::u16string StatusBlockFilePath(std::u16string_view dataDrive, int block) {
  return std::u16string(dataDrive) + u"\\KURAVELDAT\\KZFLAG41\\KZFLAGn" + IntText(block);
}

std::u16string StatusBlockLockName(int block) { return u"kzflag41" + IntText(block); }

std::string BuildBlankStatusBlock(int block) {
  std::string bytes(kRecordBytes * kBlockRecords, '\0');
  for (int i = 0; i < kBlockRecords; ++i) {
    // Each blank record already carries its own number, which ReadTourokuStatus compares: block 1
    // starts with 1001. All other bytes stay zero.
    le::PutI32(bytes, i * kRecordBytes, block * kBlockRecords + i + 1);
  }
  return bytes;
}

int ReadTourokuStatus(StoreContext& ctx, StoreState& state, int accession,
                      TourokuStatusEffects& effects) {
  effects = {};
  // Cleared before the range check, so even a refused number resets the flag.
  state.kobetu.kariTourokuFlag = 0;
  if (!IsStoreAccession(accession)) return kTourokuFree;
  const std::u16string path = StatusBlockFilePath(ctx.dataDrive, BlockOfAccession(accession));
  std::string bytes;
  switch (ctx.services.files->ReadAt(path, RecordOffset(accession), kRecordBytes, bytes)) {
    case FileStatus::kOk:
      break;
    case FileStatus::kNotFound:
      // Without a block file no number of the block has a record, so this is an answer and not an
      // error. The buffer keeps its earlier contents.
      return kTourokuFree;
    case FileStatus::kShort:
      state.tourokuStatusBuffer.fill(0);
      return kRecordShortRead;
    default:
      return kRecordOpenFailed;
  }
  StoreInBuffer(state, bytes);
  const TourokuStatusRecord record = TourokuStatusRecord::Decode(bytes);
  // The buffer already holds the record read, even when its number does not match or its status is
  // free.
  if (record.accession != accession) return kTourokuOtherNumber;
  if (IsFreeStatus(record.statusCode)) return kTourokuFree;

  if (record.statusCode == kStatusWithdrawn) effects.zyosekiMode = 1;
  if (record.statusCode == kStatusMissing) effects.zyosekiMode = 2;
  if (record.provisionalFlags > 0) {
    effects.showKaritouroku = true;
    effects.karitourokuHint =
        u"仮登録(受入･費目･分類/9=データなし)：flag=" + IntText(record.provisionalFlags);
  }
  effects.webDisplayLevel = record.webDisplayLevel;
  return kTourokuInUse;
}

// START itself is the first candidate; direction 0 searches upwards and 1 downwards. From 1500
// upwards the scan begins at block 1, index 499, and goes on at 2001. No lock is taken, so the
// number returned is not reserved.
int FindFreeTourokuNumber(StoreContext& ctx, int start, int direction) {
  if (!IsStoreAccession(start) || (direction != 0 && direction != 1)) return kNoFreeNumber;
  const bool upwards = direction == 0;
  int block = BlockOfAccession(start);
  int index = IndexInBlock(start);
  for (bool startBlock = true;; startBlock = false) {
    std::string bytes;
    FileStatus read = ctx.services.files->ReadAt(StatusBlockFilePath(ctx.dataDrive, block), 0,
                                                 kRecordBytes * kBlockRecords, bytes);
    if (read == FileStatus::kNotFound) {
      // No status file: every number of the block is free.
      if (startBlock) return start;
      // In a later block the nearest number in the search direction is returned: 2001 when going
      // up into block 2, 2000 when going down into block 1.
      return block * kBlockRecords + (upwards ? 1 : kBlockRecords);
    }
    // A file shorter than a full block ends the search here too, since its numbers cannot be
    // judged.
    if (read != FileStatus::kOk) return kFreeSearchUnreadable;
    for (int i = index; i >= 0 && i < kBlockRecords; i += upwards ? 1 : -1) {
      const int n = block * kBlockRecords + i + 1;
      // Record 999 of block 999 would be 1,000,000: no accession number.
      if (n > kMaxAccession) break;
      if (IsFreeStatus(static_cast<uint8_t>(bytes[i * kRecordBytes + kStatusByte]))) return n;
    }
    block += upwards ? 1 : -1;
    index = upwards ? 0 : kBlockRecords - 1;
    if (block < 0 || block > BlockOfAccession(kMaxAccession)) return kNoFreeNumber;
  }
}

namespace {

// The status record's read and write, under its block's lock.
int WriteStatusRecord(StoreContext& ctx, StoreState& state, const std::u16string& path,
                      int accession, const TourokuStatusFormValues& form, bool afterCreate) {
  Files& files = *ctx.services.files;
  const KobetuValues& k = state.kobetu;
  // Both values are set before any file access, so they describe this form even when the write
  // fails.
  state.tourokuStatusCode = StatusCodeOfTag(form.zyosekiTag);
  state.provisionalFlags = ProvisionalFlagsOf(k);

  // Only byte 35 is kept from the stored record; when that record cannot be
  // read whole it is 0, never a byte left over from another number.
  state.tourokuStatusBuffer.fill(0);
  std::string stored;
  FileStatus read = files.ReadAt(path, RecordOffset(accession), kRecordBytes, stored);
  // kBlockMissing is possible only before a create; a file still absent afterwards counts as a
  // failed update.
  if (read == FileStatus::kNotFound) return afterCreate ? kBlockUpdateFailed : kBlockMissing;
  if (read == FileStatus::kError) return kBlockUpdateFailed;
  // A short read falls through with the buffer still zero, and the record is written all the same.
  if (read == FileStatus::kOk) StoreInBuffer(state, stored);

  // The reserved fields and the tail are not set below, so they get the struct's defaults and not
  // the stored bytes.
  TourokuStatusRecord r;
  r.accession = accession;
  r.ukeireDate = k.ukeireDate;
  r.bunruiNumber = k.bunruiNumber;
  r.ukeireSchoolYear = k.ukeireSchoolYear;
  r.himokuCode = k.himokuCode;
  r.syubetuCode = k.syubetuCode;
  r.miseCode = k.miseCode;
  r.kyoukaCode = k.kyoukaCode;
  r.hukuGroupNumber = k.hukuGroupNumber;
  r.hukuCopyNumber = LowByte(k.hukuCopyNumber);
  r.siryouCode = LowByte(k.siryouCode);
  r.statusCode = static_cast<uint8_t>(state.tourokuStatusCode);
  r.provisionalFlags = static_cast<uint8_t>(state.provisionalFlags);
  r.bunruiDigit = static_cast<uint8_t>(k.recordBunruiDigit);
  r.bunruiPrefixKind = static_cast<uint8_t>(BunruiPrefixKind(form.bunrui2Text));
  r.sizeClass = static_cast<uint8_t>(SizeClassOf(form.sizeText));
  r.webDisplayLevel = LowByte(form.webDisplayLevel);
  r.websyozouSent = LowByte(form.websyozouTag);
  r.byte35 = state.tourokuStatusBuffer[35];
  const std::string record = r.Encode();
  // Done before the write, so after a failed write the buffer holds the record that was attempted.
  StoreInBuffer(state, record);

  switch (files.WriteAt(path, RecordOffset(accession), record)) {
    case FileStatus::kOk:
      return kRecordWritten;
    case FileStatus::kNotFound:
      return kBlockUpdateFailed;
    default:
      return kRecordNotWhole;
  }
}

}  // namespace

int WriteTourokuStatus(StoreContext& ctx, StoreState& state, int accession,
                       const TourokuStatusFormValues& form) {
  if (!IsStoreAccession(accession)) return kBlockCreateFailed;
  const int block = BlockOfAccession(accession);
  const std::u16string path = StatusBlockFilePath(ctx.dataDrive, block);
  return AccessBlockFile(
      ctx, path, StatusBlockLockName(block), [&] { return BuildBlankStatusBlock(block); },
      [&](bool afterCreate) {
        return WriteStatusRecord(ctx, state, path, accession, form, afterCreate);
      });
}

int MarkTourokuStatusSent(StoreContext& ctx, StoreState& state, int accession, int level) {
  if (!IsStoreAccession(accession)) return kSentNothingToDo;
  const int block = BlockOfAccession(accession);
  const std::u16string path = StatusBlockFilePath(ctx.dataDrive, block);
  Files& files = *ctx.services.files;
  // A missing block file means there is nothing to mark; neither a lock nor a new file is needed.
  if (!files.Exists(path)) return kSentNothingToDo;
  HaitaLock lock(ctx, StatusBlockLockName(block));
  if (lock.Take(3) != kHaitaHeld) return kBlockLockRefused;
  std::string bytes;
  // Read only once the lock is held, so that the write below does not put back bytes another
  // terminal has just replaced under the same lock.
  switch (files.ReadAt(path, RecordOffset(accession), kRecordBytes, bytes)) {
    case FileStatus::kOk:
      break;
    case FileStatus::kShort:
      return kRecordShortRead;
    default:
      return kBlockUpdateFailed;
  }
  StoreInBuffer(state, bytes);
  // Only these two bytes are patched in the raw record; the others go back exactly as read, with
  // no decoding in between.
  state.tourokuStatusBuffer[33] = static_cast<uint8_t>(level);
  state.tourokuStatusBuffer[34] = 1;
  const std::string record(reinterpret_cast<const char*>(state.tourokuStatusBuffer.data()),
                           kRecordBytes);
  const FileStatus written = files.WriteAt(path, RecordOffset(accession), record);
  if (written == FileStatus::kNotFound) return kBlockUpdateFailed;
  return written == FileStatus::kOk ? kRecordWritten : kRecordNotWhole;
}

}  // namespace kv
