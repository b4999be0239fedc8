#pragma once
// The accession-number block files and the fixed-size record slots in them.
//
// Every accession number 1 to 999,999 owns one slot in a bibliographic block
// file (\KURAVELDAT\ZBDATA41\BSYOSIn<b>, 4096-byte slots) and one in a
// holdings block file (\KURAVELDAT\ZLDATA41\LSYOSIn<b>, 1024-byte slots);
// block b = (n - 1) / 1000, slot (n - 1) % 1000, 1000 slots, no header.
// A slot is UTF-16LE: "00," + the six-digit number + the record text + CR LF,
// then zero units, and its last two units are always CR LF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

inline constexpr int kMinAccession = 1;
inline constexpr int kMaxAccession = 999999;
inline constexpr int kBlockRecords = 1000;

// Numbers outside 1 to 999,999 never reach a block file: they would address
// a slot before the start of block 0 or a block the suite does not have.
inline bool IsStoreAccession(int64_t n) { return n >= kMinAccession && n <= kMaxAccession; }
// REQUIRES: IsStoreAccession(n).
inline int BlockOfAccession(int n) { return (n - 1) / kBlockRecords; }
inline int IndexInBlock(int n) { return (n - 1) % kBlockRecords; }

enum class SlotKind { kBsyosi, kLsyosi };

// 4096 or 1024 bytes.
size_t SlotBytes(SlotKind kind);
// The record text capacity in units: 2035 or 499.
size_t SlotCapacity(SlotKind kind);

// DATA_DRIVE + "\KURAVELDAT\ZBDATA41\BSYOSIn" + block (or ZLDATA41\LSYOSIn).
std::u16string BlockFilePath(std::u16string_view dataDrive, SlotKind kind, int block);
// "bsyosi41" or "lsyosi41" + block.
std::u16string BlockLockName(SlotKind kind, int block);

// The blank slot of ACCESSION: "00," + its number, spaces, CR LF at the end.
std::string BuildBlankSlot(SlotKind kind, int accession);
// A whole new block file: its 1000 blank slots in order.
std::string BuildBlankBlock(SlotKind kind, int block);

// What the slot writer had to leave out of a text longer than the capacity.
struct SlotCutInfo {
  bool cut = false;
  size_t givenUnits = 0;   // length of the text handed in
  size_t storedUnits = 0;  // length of the text in the slot
};

// The slot holding TEXT for ACCESSION. A text longer than the capacity is
// cut there, one unit earlier when the cut would split a surrogate pair.
std::string BuildRecordSlot(SlotKind kind, int accession, std::u16string_view text,
                            SlotCutInfo* cut = nullptr);

// The text a reader shows: the slot's units up to its first zero unit, and
// never its last unit (so a full slot gives its prefix, text, CR LF and CR).
std::u16string SlotText(std::string_view slotBytes);

}  // namespace kv
