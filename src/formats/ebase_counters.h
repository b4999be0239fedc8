#pragma once
// The counters file dataDrive + "\KURAVELDAT\Ebase41": one 128-byte
// little-endian record that the suite's other programs also read and
// rewrite: total registrations, highest accession registered, highest
// bibliographic block written, and 116 bytes carried over as read.
//
// Form effects: on success both routines give the two figures' captions in
// EbaseLabelTexts; the caller puts `llastzn` into the label `Llastzn`
// ("最終登録番号：") and `ltotalzn` into `Ltotalzn` ("登録数："). Nothing is
// shown otherwise.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/store_context.h"

namespace kv {

struct StoreState;

struct EbaseCounters {
  static constexpr size_t kBytes = 128;
  int32_t totalRegistrations = 0;  // offset 0
  int32_t highestAccession = 0;    // offset 4
  int32_t highestBlock = 0;        // offset 8
  std::array<uint8_t, 116> rest{};  // offset 12, not interpreted

  std::string Encode() const;
  // Bytes missing at the end of a short record read as 0.
  static EbaseCounters Decode(std::string_view bytes);
};

struct EbaseLabelTexts {
  std::u16string llastzn;   // highest accession number
  std::u16string ltotalzn;  // total registrations
};

std::u16string EbaseFilePath(const StoreContext& ctx);

// Results of both routines (the suite's numbers, kept in lastResult and
// logged as they stand).
inline constexpr int kEbaseDone = 0;           // read, created or written
inline constexpr int kEbaseCreateFailed = -1;  // missing and cannot be created
inline constexpr int kEbaseUnreadable = -2;    // the load: it exists but cannot be read
inline constexpr int kEbaseWriteFailed = -2;   // the update: cannot be written (also for a
                                               // number outside 1 to 999,999, nothing written)
inline constexpr int kEbaseLockRefused = -3;   // the update: the "ebase" lock

// Start-up read into state.ebaseCounters and state.highestBlockNumber; a
// missing file is created with a zero record.
int LoadEbaseCounters(StoreContext& ctx, StoreState& state, EbaseLabelTexts& labels);

// Counts one save of ACCESSION, under the "ebase" lock from lock level 2:
// the file's current record (when all 128 bytes can be read, else the one in
// memory) gets the new figures unless EXISTING_RECORD (the number was already
// registered when it was opened), and is rewritten in place.
int UpdateEbaseCounters(StoreContext& ctx, StoreState& state, int accession,
                        bool existingRecord, EbaseLabelTexts& labels);

}  // namespace kv
