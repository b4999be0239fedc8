#include "formats/ebase_counters.h"

#include <algorithm>
#include <limits>

#include "formats/haita_lock.h"
#include "formats/le_bytes.h"
#include "formats/record_slot.h"
#include "formats/store_state.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kv {
namespace {

EbaseLabelTexts LabelsOf(const EbaseCounters& c) {
  return {IntText(c.highestAccession), IntText(c.totalRegistrations)};
}

void Count(EbaseCounters& c, int accession, int highestBlockNumber) {
  c.highestAccession = std::max(c.highestAccession, static_cast<int32_t>(accession));
  if (c.totalRegistrations < std::numeric_limits<int32_t>::max()) ++c.totalRegistrations;
  c.highestBlock = std::max(c.highestBlock, static_cast<int32_t>(highestBlockNumber));
}

}  // namespace

std::string EbaseCounters::Encode() const {
  std::string bytes(kBytes, '\0');
  le::PutI32(bytes, 0, totalRegistrations);
  le::PutI32(bytes, 4, highestAccession);
  le::PutI32(bytes, 8, highestBlock);
  for (size_t i = 0; i < rest.size(); ++i) bytes[12 + i] = static_cast<char>(rest[i]);
  return bytes;
}

EbaseCounters EbaseCounters::Decode(std::string_view bytes) {
  std::string whole(bytes.substr(0, kBytes));
  whole.resize(kBytes, '\0');
  EbaseCounters c;
  c.totalRegistrations = le::GetI32(whole, 0);
  c.highestAccession = le::GetI32(whole, 4);
  c.highestBlock = le::GetI32(whole, 8);
  for (size_t i = 0; i < c.rest.size(); ++i) c.rest[i] = le::GetU8(whole, 12 + i);
  return c;
}

std::u16string EbaseFilePath(const StoreContext& ctx) {
  return ctx.dataDrive + u"\\KURAVELDAT\\Ebase41";
}

int LoadEbaseCounters(StoreContext& ctx, StoreState& state, EbaseLabelTexts& labels) {
  Files& files = *ctx.services.files;
  const std::u16string path = EbaseFilePath(ctx);
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string bytes;
    FileStatus read = files.ReadAt(path, 0, EbaseCounters::kBytes, bytes);
    if (read == FileStatus::kOk || read == FileStatus::kShort) {
      // A short file keeps what it holds; the missing figures read as 0.
      state.ebaseCounters = EbaseCounters::Decode(bytes);
      state.highestBlockNumber = state.ebaseCounters.highestBlock;
      labels = LabelsOf(state.ebaseCounters);
      return kEbaseDone;
    }
    if (read != FileStatus::kNotFound) return kEbaseUnreadable;

    EbaseCounters zero;
    FileStatus created = files.CreateExclusive(path, zero.Encode());
    if (created == FileStatus::kOk) {
      state.ebaseCounters = zero;
      state.highestBlockNumber = 0;
      labels = LabelsOf(zero);
      return kEbaseDone;
    }
    // Another terminal created it meanwhile: read theirs.
    if (created != FileStatus::kExists) return kEbaseCreateFailed;
  }
  return kEbaseUnreadable;
}

int UpdateEbaseCounters(StoreContext& ctx, StoreState& state, int accession,
                        bool existingRecord, EbaseLabelTexts& labels) {
  if (!IsStoreAccession(accession)) return kEbaseWriteFailed;
  Files& files = *ctx.services.files;
  const std::u16string path = EbaseFilePath(ctx);

  // The file is not looked for first: the read under the lock finds it
  // missing (or, when the lock is refused, a look does).
  HaitaLock lock(ctx, u"ebase");
  const bool held = lock.Take(2) == kHaitaHeld;
  std::string bytes;
  FileStatus read = FileStatus::kNotFound;
  if (held) {
    read = files.ReadAt(path, 0, EbaseCounters::kBytes, bytes);
  } else if (files.Exists(path)) {
    return kEbaseLockRefused;
  }
  if (read == FileStatus::kNotFound) {
    // A first count: no lock, whatever EXISTING_RECORD says.
    lock.Release();
    EbaseCounters first;
    first.totalRegistrations = 1;
    first.highestAccession = accession;
    first.highestBlock = state.highestBlockNumber;
    FileStatus created = files.CreateExclusive(path, first.Encode());
    if (created == FileStatus::kOk) {
      state.ebaseCounters = first;
      labels = LabelsOf(first);
      return kEbaseDone;
    }
    // Another terminal created it meanwhile: count into theirs.
    if (created != FileStatus::kExists) return kEbaseCreateFailed;
    if (lock.Take(2) != kHaitaHeld) return kEbaseLockRefused;
    read = files.ReadAt(path, 0, EbaseCounters::kBytes, bytes);
  }

  // Other terminals' registrations since start-up survive; a record that
  // cannot be read whole is not trusted, and memory is used instead.
  if (read == FileStatus::kOk) {
    state.ebaseCounters = EbaseCounters::Decode(bytes);
  }
  EbaseCounters updated = state.ebaseCounters;
  if (!existingRecord) Count(updated, accession, state.highestBlockNumber);

  // In place, never truncated: a crash leaves the old record or the new one.
  if (files.WriteAt(path, 0, updated.Encode()) != FileStatus::kOk) return kEbaseWriteFailed;
  state.ebaseCounters = updated;
  labels = LabelsOf(updated);
  return kEbaseDone;
}

}  // namespace kv
