#pragma once
// The module-level values of the record store: what the counters, the
// status records and the slot writers keep between calls. One value lives as
// long as the program.
#include <array>
#include <cstdint>

#include "formats/ebase_counters.h"
#include "formats/kobetu_values.h"

namespace kv {

struct StoreState {
  // The highest bibliographic block number known to this run: from the
  // counters at start-up, raised by every bibliographic slot write.
  int highestBlockNumber = 0;
  EbaseCounters ebaseCounters;  // the counters record as last read or written

  // The 40-byte status record last read or written; the web-holdings flush
  // rewrites its bytes 33 and 34 through it.
  std::array<uint8_t, 40> tourokuStatusBuffer{};
  int tourokuStatusCode = 0;  // computed by the last status write
  int provisionalFlags = 0;   // computed by the last status write

  // The holdings values the holdings builder sets, including kariTourokuFlag.
  KobetuValues kobetu;
};

}  // namespace kv
