/*
 * Reads and writes single fixed-size record slots in block files, where the accession number gives
 * both the block and the place inside it. Reads take no lock. Writes go through AccessBlockFile,
 * which runs them under the block's named lock, creates the block if it is missing and then tries
 * once more.
 */
#include "formats/block_file.h"

#include <algorithm>

#include "formats/haita_lock.h"
#include "formats/store_state.h"

namespace kv {
namespace {

int ReadSlot(StoreContext& ctx, SlotKind kind, int accession, std::u16string& slotText) {
  if (!IsStoreAccession(accession)) return kRecordNone;
  const std::u16string path =
      BlockFilePath(ctx.dataDrive, kind, BlockOfAccession(accession));
  // Widened before multiplying, so the product is formed in 64 bits: index 3 with slots of 1000
  // bytes starts at byte 3000.
  const int64_t offset = static_cast<int64_t>(IndexInBlock(accession)) *
                         static_cast<int64_t>(SlotBytes(kind));
  std::string bytes;
  switch (ctx.services.files->ReadAt(path, offset, SlotBytes(kind), bytes)) {
    case FileStatus::kOk:
      slotText = SlotText(bytes);
      return kRecordRead;
    case FileStatus::kNotFound:
      // A block file that does not exist reads like an accession without a record, not as an
      // error.
      return kRecordNone;
    case FileStatus::kShort:
      return kRecordShortRead;
    default:
      return kRecordOpenFailed;
  }
}

int WriteSlot(StoreContext& ctx, SlotKind kind, int accession, std::u16string_view text,
              SlotCutInfo* cut) {
  const int block = BlockOfAccession(accession);
  const std::u16string path = BlockFilePath(ctx.dataDrive, kind, block);
  Files& files = *ctx.services.files;
  // Built once, before the lock is asked for, and used by both the first write and the retry.
  const std::string slot = BuildRecordSlot(kind, accession, text, cut);
  const int64_t offset = static_cast<int64_t>(IndexInBlock(accession)) *
                         static_cast<int64_t>(SlotBytes(kind));
  return AccessBlockFile(
      ctx, path, BlockLockName(kind, block), [&] { return BuildBlankBlock(kind, block); },
      [&](bool afterCreate) {
        switch (files.WriteAt(path, offset, slot)) {
          case FileStatus::kOk:
            return kRecordWritten;
          case FileStatus::kShort:
            return kRecordNotWhole;
          case FileStatus::kNotFound:
            // On the first pass kBlockMissing asks AccessBlockFile to create the block and call
            // again. After that creation a file still not found is a plain failure, so the retry
            // cannot repeat.
            return afterCreate ? kBlockUpdateFailed : kBlockMissing;
          default:
            return kBlockUpdateFailed;
        }
      });
}

}  // namespace

int EnsureBlockFile(Files& files, std::u16string_view path,
                    const std::function<std::string()>& blankBlock) {
  if (files.Exists(path)) return kRecordWritten;
  FileStatus created = files.CreateExclusive(path, blankBlock());
  // kExists counts as success: another terminal may have created the block since the test above,
  // and the exclusive create leaves its contents alone.
  if (created != FileStatus::kOk && created != FileStatus::kExists) return kBlockCreateFailed;
  return files.Exists(path) ? kRecordWritten : kBlockStillMissing;
}

int AccessBlockFile(StoreContext& ctx, std::u16string_view path, const std::u16string& lockName,
                    const std::function<std::string()>& blankBlock,
                    const std::function<int(bool afterCreate)>& access) {
  // Stays in force when the lock is refused, since access is then not called.
  int result = kBlockLockRefused;
  {
    HaitaLock lock(ctx, lockName);
    if (lock.Take(3) == kHaitaHeld) result = access(false);
  }
  if (result == kRecordWritten) return kRecordWritten;
  // Given back first: a block is made outside its lock. It is made whatever
  // went wrong, as when it is made before its lock is asked for.
  if (int made = EnsureBlockFile(*ctx.services.files, path, blankBlock); made != kRecordWritten) {
    // A failed creation replaces the earlier result, so the caller sees the creation error even
    // when the lock had been refused.
    return made;
  }
  // Only a missing block earns a second try; a refused lock or a failed write is returned as it
  // was, though the block now exists.
  if (result != kBlockMissing) return result;
  HaitaLock lock(ctx, lockName);
  if (lock.Take(3) != kHaitaHeld) return kBlockLockRefused;
  return access(true);
}

int ReadBsyosiRecord(StoreContext& ctx, int accession, std::u16string& slotText) {
  return ReadSlot(ctx, SlotKind::kBsyosi, accession, slotText);
}

int ReadLsyosiRecord(StoreContext& ctx, int accession, std::u16string& slotText) {
  return ReadSlot(ctx, SlotKind::kLsyosi, accession, slotText);
}

int WriteBsyosiRecord(StoreContext& ctx, StoreState& state, int accession,
                      std::u16string_view syosiRecordText, SlotCutInfo* cut) {
  if (!IsStoreAccession(accession)) return kBlockCreateFailed;
  // Raised before the write and left raised if that write fails: with 5 stored, block 7 makes it 7
  // and block 3 changes nothing.
  state.highestBlockNumber = std::max(state.highestBlockNumber, BlockOfAccession(accession));
  return WriteSlot(ctx, SlotKind::kBsyosi, accession, syosiRecordText, cut);
}

int WriteLsyosiRecord(StoreContext& ctx, int accession, std::u16string_view kobetuRecordText,
                      SlotCutInfo* cut) {
  // Keeps an accession outside the store's range from being turned into a block path and offset.
  if (!IsStoreAccession(accession)) return kBlockCreateFailed;
  return WriteSlot(ctx, SlotKind::kLsyosi, accession, kobetuRecordText, cut);
}

}  // namespace kv
