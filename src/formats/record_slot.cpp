/*
 * Builds the UTF-16LE bytes of record slots and blank blocks, names their files and locks, and
 * reads a slot's text back. Both slot builders start from a zero-filled buffer of SlotBytes, take
 * the next free unit from PutPrefix and finish with PutLineEndAtSlotEnd, so the slot size does not
 * depend on the text.
 */
#include "formats/record_slot.h"

#include "platform/text.h"

namespace kv {
namespace {

void PutUnit(std::string& bytes, size_t unit, char16_t c) {
  bytes[2 * unit] = static_cast<char>(c & 0xFF);
  bytes[2 * unit + 1] = static_cast<char>(c >> 8);
}

// "00," + the six-digit number, from unit 0; returns the next unit.
size_t PutPrefix(std::string& bytes, int accession) {
  std::u16string prefix = u"00," + AccessionText(accession);
  for (size_t i = 0; i < prefix.size(); ++i) PutUnit(bytes, i, prefix[i]);
  return prefix.size();
}

void PutLineEndAtSlotEnd(std::string& bytes, size_t units) {
  PutUnit(bytes, units - 2, u'\r');
  PutUnit(bytes, units - 1, u'\n');
}

}  // namespace

size_t SlotBytes(SlotKind kind) { return kind == SlotKind::kBsyosi ? 4096 : 1024; }

// The slot's units less 9 for the prefix, 2 for the text's own CR LF and 2 for the CR LF at the
// slot end: 4096 / 2 - 13 = 2035 and 1024 / 2 - 13 = 499.
size_t SlotCapacity(SlotKind kind) { return kind == SlotKind::kBsyosi ? 2035 : 499; }

std::u16string BlockFilePath(std::u16string_view dataDrive, SlotKind kind, int block) {
  std::u16string path(dataDrive);
  path += kind == SlotKind::kBsyosi ? u"\\KURAVELDAT\\ZBDATA41\\BSYOSIn"
                                    : u"\\KURAVELDAT\\ZLDATA41\\LSYOSIn";
  return path + IntText(block);
}

std::u16string BlockLockName(SlotKind kind, int block) {
  return (kind == SlotKind::kBsyosi ? u"bsyosi41" : u"lsyosi41") + IntText(block);
}

std::string BuildBlankSlot(SlotKind kind, int accession) {
  const size_t units = SlotBytes(kind) / 2;
  std::string bytes(SlotBytes(kind), '\0');
  for (size_t i = PutPrefix(bytes, accession); i < units - 2; ++i) PutUnit(bytes, i, u' ');
  PutLineEndAtSlotEnd(bytes, units);
  return bytes;
}

std::string BuildBlankBlock(SlotKind kind, int block) {
  std::string bytes;
  bytes.reserve(SlotBytes(kind) * kBlockRecords);
  for (int s = 0; s < kBlockRecords; ++s) {
    // Inverse of BlockOfAccession and IndexInBlock: block 2, s 0 gives accession 2001.
    bytes += BuildBlankSlot(kind, block * kBlockRecords + s + 1);
  }
  return bytes;
}

std::string BuildRecordSlot(SlotKind kind, int accession, std::u16string_view text,
                            SlotCutInfo* cut) {
  const size_t units = SlotBytes(kind) / 2;
  std::string bytes(SlotBytes(kind), '\0');
  size_t at = PutPrefix(bytes, accession);
  const size_t keep = text.size() > SlotCapacity(kind) ? SafeCutLength(text, SlotCapacity(kind))
                                                       : text.size();
  for (size_t i = 0; i < keep; ++i) PutUnit(bytes, at++, text[i]);
  PutUnit(bytes, at++, u'\r');
  PutUnit(bytes, at++, u'\n');
  // At full capacity the text's CR LF fills units 2044 and 2045 of a kBsyosi slot and this one
  // 2046 and 2047, so they touch without overlapping.
  PutLineEndAtSlotEnd(bytes, units);
  if (cut) *cut = SlotCutInfo{keep < text.size(), text.size(), keep};
  return bytes;
}

std::u16string SlotText(std::string_view slotBytes) {
  const size_t units = slotBytes.size() / 2;
  std::u16string text;
  text.reserve(units);
  for (size_t i = 0; i + 1 < units; ++i) {
    // Without the uint8_t casts a signed char such as 0x82 would sign-extend and overwrite the
    // high byte.
    auto c = static_cast<char16_t>(static_cast<uint8_t>(slotBytes[2 * i]) |
                                   (static_cast<uint8_t>(slotBytes[2 * i + 1]) << 8));
    if (c == 0) break;
    text += c;
  }
  return text;
}

}  // namespace kv
