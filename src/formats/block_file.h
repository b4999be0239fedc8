#pragma once
// Reading and writing one record slot of an accession number in its
// bibliographic or holdings block file (see record_slot.h for the layout).
//
// Form effects: on kRecordRead a reader gives the slot text (with its "00,"
// and number prefix and its line end) in SLOT_TEXT, which the caller puts
// into the memo it chose: `Mbsyosi` for a bibliographic slot when a number
// is opened, `Mbsansyou` only for the reference to another record, `Mlsyosi`
// for a holdings slot. On any other result SLOT_TEXT is left as it was. The
// writers show nothing; a caller that reports a cut text uses SlotCutInfo.
//
// The results are the suite's numbers, kept in lastResult and logged as
// they stand; the status records (touroku_status.h) share them.
#include <functional>
#include <string>
#include <string_view>

#include "formats/record_slot.h"
#include "formats/store_context.h"
#include "platform/files.h"

namespace kv {

// Results of the readers.
inline constexpr int kRecordRead = 1;
inline constexpr int kRecordNone = 0;         // no block file, or a number outside 1 to 999,999
inline constexpr int kRecordOpenFailed = -1;  // the block file cannot be opened
inline constexpr int kRecordShortRead = -2;   // the record cannot be read whole (a short file)

// Results of the writers; nothing is written on any but the first.
inline constexpr int kRecordWritten = 0;
inline constexpr int kBlockCreateFailed = -1;  // missing and cannot be created, or a number
                                               // outside 1 to 999,999
inline constexpr int kBlockStillMissing = -2;  // still missing after its creation
inline constexpr int kBlockUpdateFailed = -3;  // cannot be opened for update
inline constexpr int kBlockLockRefused = -4;   // the block's lock (from lock level 3)
inline constexpr int kRecordNotWhole = -4;     // the record was not written whole

struct StoreState;

int ReadBsyosiRecord(StoreContext& ctx, int accession, std::u16string& slotText);
int ReadLsyosiRecord(StoreContext& ctx, int accession, std::u16string& slotText);

// Writes SYOSI_RECORD_TEXT into the bibliographic slot of ACCESSION and
// raises state.highestBlockNumber to its block.
int WriteBsyosiRecord(StoreContext& ctx, StoreState& state, int accession,
                      std::u16string_view syosiRecordText, SlotCutInfo* cut = nullptr);
// Writes KOBETU_RECORD_TEXT into the holdings slot of ACCESSION.
int WriteLsyosiRecord(StoreContext& ctx, int accession, std::u16string_view kobetuRecordText,
                      SlotCutInfo* cut = nullptr);

// A missing block file is created whole (BLANK_BLOCK builds its content:
// every record blank, each with its own number) and linked into place, never
// replacing one that appeared meanwhile. kRecordWritten there (created now or
// before); kBlockCreateFailed; kBlockStillMissing. Shared by the slot and
// status writers.
int EnsureBlockFile(Files& files, std::u16string_view path,
                    const std::function<std::string()>& blankBlock);

// Runs ACCESS (the read or write of one record; 0 on success) under the
// named lock LOCK_NAME of the block file PATH, taken from lock level 3. The
// block file is not looked for first: ACCESS, whose own open finds it
// missing, returns kBlockMissing; the lock is then given back, the block is
// made with EnsureBlockFile outside its lock (as the suite's other programs
// make blocks) and ACCESS runs once more under the lock taken again, now
// with true. After a refused lock or a failed ACCESS the block is made as
// well, so the files end as when the block is made before the lock is asked
// for. The result of ACCESS; kBlockLockRefused; EnsureBlockFile's failures
// before either.
inline constexpr int kBlockMissing = 1;
int AccessBlockFile(StoreContext& ctx, std::u16string_view path, const std::u16string& lockName,
                    const std::function<std::string()>& blankBlock,
                    const std::function<int(bool afterCreate)>& access);

}  // namespace kv
