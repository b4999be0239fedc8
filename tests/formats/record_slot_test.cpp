#include "formats/record_slot.h"

#include <gtest/gtest.h>

#include "store_fixture.h"

namespace {

using kv::SlotKind;
using kvtest::Utf16Le;

// The expected slot: PREFIX_AND_TEXT, then zero units, then CR LF at the end.
std::string Slot(size_t bytes, std::u16string_view head) {
  std::string slot = Utf16Le(head);
  slot.resize(bytes - 4, '\0');
  return slot + Utf16Le(u"\r\n");
}

TEST(RecordSlotTest, Addressing) {
  struct {
    int n, block, index;
  } cases[] = {{1, 0, 0}, {1000, 0, 999}, {1001, 1, 0}, {2001, 2, 0}, {999999, 999, 998}};
  for (auto c : cases) {
    EXPECT_EQ(kv::BlockOfAccession(c.n), c.block) << c.n;
    EXPECT_EQ(kv::IndexInBlock(c.n), c.index) << c.n;
  }
  for (int64_t bad : {0LL, -1LL, 1000000LL, 4294967297LL}) EXPECT_FALSE(kv::IsStoreAccession(bad));
  EXPECT_EQ(kv::BlockFilePath(u"D:", SlotKind::kBsyosi, 0), u"D:\\KURAVELDAT\\ZBDATA41\\BSYOSIn0");
  EXPECT_EQ(kv::BlockFilePath(u"", SlotKind::kLsyosi, 999), u"\\KURAVELDAT\\ZLDATA41\\LSYOSIn999");
  EXPECT_EQ(kv::BlockLockName(SlotKind::kBsyosi, 0), u"bsyosi410");
  EXPECT_EQ(kv::BlockLockName(SlotKind::kLsyosi, 12), u"lsyosi4112");
}

TEST(RecordSlotTest, BlankSlotBytes) {
  // "00," + number, spaces up to the third-last unit, CR LF.
  std::u16string bsyosi = u"00,000001" + std::u16string(2048 - 9 - 2, u' ') + u"\r\n";
  EXPECT_EQ(kv::BuildBlankSlot(SlotKind::kBsyosi, 1), Utf16Le(bsyosi));
  std::u16string lsyosi = u"00,123456" + std::u16string(512 - 9 - 2, u' ') + u"\r\n";
  EXPECT_EQ(kv::BuildBlankSlot(SlotKind::kLsyosi, 123456), Utf16Le(lsyosi));

  const std::string block = kv::BuildBlankBlock(SlotKind::kLsyosi, 2);
  ASSERT_EQ(block.size(), 1024000u);
  EXPECT_EQ(block.substr(0, 1024), kv::BuildBlankSlot(SlotKind::kLsyosi, 2001));
  EXPECT_EQ(block.substr(999 * 1024), kv::BuildBlankSlot(SlotKind::kLsyosi, 3000));
  // Block 999's last slot carries 1,000,000 as its six digits: 000000.
  const std::string last = kv::BuildBlankBlock(SlotKind::kBsyosi, 999).substr(999 * 4096);
  EXPECT_EQ(last.substr(0, 18), Utf16Le(u"00,000000"));
}

TEST(RecordSlotTest, WrittenSlotAroundTheCapacity) {
  struct Case {
    SlotKind kind;
    size_t textUnits;
    size_t storedUnits;
  } cases[] = {
      {SlotKind::kBsyosi, 10, 10},     {SlotKind::kBsyosi, 2034, 2034},
      {SlotKind::kBsyosi, 2035, 2035}, {SlotKind::kBsyosi, 2036, 2035},
      {SlotKind::kLsyosi, 498, 498},   {SlotKind::kLsyosi, 499, 499},
      {SlotKind::kLsyosi, 500, 499},
  };
  for (const Case& c : cases) {
    std::u16string text(c.textUnits, u'あ');
    text[0] = u'$';
    kv::SlotCutInfo cut;
    const std::string slot = kv::BuildRecordSlot(c.kind, 2001, text, &cut);
    const size_t bytes = kv::SlotBytes(c.kind);
    const std::u16string head = u"00,002001" + text.substr(0, c.storedUnits) + u"\r\n";
    EXPECT_EQ(slot, Slot(bytes, head)) << c.textUnits;
    EXPECT_EQ(cut.cut, c.storedUnits < c.textUnits);
    EXPECT_EQ(cut.givenUnits, c.textUnits);
    EXPECT_EQ(cut.storedUnits, c.storedUnits);
  }
}

TEST(RecordSlotTest, FullSlotEndsWithTwoLineEnds) {
  const std::u16string text(499, u'x');
  const std::string slot = kv::BuildRecordSlot(SlotKind::kLsyosi, 5, text);
  EXPECT_EQ(slot, Utf16Le(u"00,000005" + text + u"\r\n\r\n"));
  // Reading stops at the slot's end: the last LF is never part of the text.
  EXPECT_EQ(kv::SlotText(slot), u"00,000005" + text + u"\r\n\r");
}

TEST(RecordSlotTest, CutNeverSplitsASurrogatePair) {
  // A pair at units 498-499 of a holdings text: the cut at 499 would keep
  // only its high half, so the text is cut one unit earlier.
  std::u16string text(498, u'a');
  text += u"\U00020B9F";  // 𠮟, two units
  text += u"b";
  kv::SlotCutInfo cut;
  const std::string slot = kv::BuildRecordSlot(SlotKind::kLsyosi, 7, text, &cut);
  EXPECT_EQ(cut.storedUnits, 498u);
  EXPECT_EQ(slot, Slot(1024, u"00,000007" + text.substr(0, 498) + u"\r\n"));

  // A pair that ends exactly at the capacity is kept whole.
  std::u16string fits(497, u'a');
  fits += u"\U00020B9F";
  fits += u"b";
  kv::BuildRecordSlot(SlotKind::kLsyosi, 7, fits, &cut);
  EXPECT_EQ(cut.storedUnits, 499u);
}

TEST(RecordSlotTest, SlotTextStopsAtTheFirstZeroUnit) {
  EXPECT_EQ(kv::SlotText(kv::BuildRecordSlot(SlotKind::kBsyosi, 1, u",$Aabc,$$")),
            u"00,000001,$Aabc,$$\r\n");
  // A blank slot: prefix, spaces and one CR.
  EXPECT_EQ(kv::SlotText(kv::BuildBlankSlot(SlotKind::kLsyosi, 1)),
            u"00,000001" + std::u16string(501, u' ') + u"\r");
  // A slot of zeros (a gap a write past a short file's end leaves) reads empty.
  EXPECT_EQ(kv::SlotText(std::string(1024, '\0')), u"");
}

}  // namespace
