#include "formats/touroku_status.h"

#include <gtest/gtest.h>

#include "formats/status_coders.h"
#include "store_fixture.h"

namespace {

constexpr char16_t kK0[] = u"D:\\KURAVELDAT\\KZFLAG41\\KZFLAGn0";

std::string Bytes(std::initializer_list<int> values) {
  std::string b;
  for (int v : values) b += static_cast<char>(v);
  return b;
}

class TourokuStatusTest : public kvtest::StoreFixture {
 protected:
  // Every holdings value and form value set, each to a value that shows its
  // place and width in the record.
  void SetEveryField() {
    kv::KobetuValues& k = state.kobetu;
    k.ukeireDate = 20260401;          // 0x01352631
    k.bunruiNumber = 913;             // 0x0391
    k.ukeireSchoolYear = 2026;        // 0x07EA
    k.himokuCode = 3;
    k.syubetuCode = 2;
    k.miseCode = 256;                 // 0x0100
    k.kyoukaCode = -2;                // 0xFFFE
    k.hukuGroupNumber = 0x1234;
    k.hukuCopyNumber = 0x0105;        // low byte 0x05
    k.siryouCode = 0x0163;            // low byte 0x63 (99)
    k.recordBunruiDigit = 9;
    form.zyosekiTag = 1;              // withdrawn: status 2
    form.bunrui2Text = u"K913";       // prefix kind 2
    form.sizeText = u"20x25";         // size class 4
    form.webDisplayLevel = 30;
    form.websyozouTag = 1;
  }

  kv::TourokuStatusFormValues form;
};

TEST_F(TourokuStatusTest, RecordWithEveryFieldSet) {
  SetEveryField();
  ASSERT_EQ(kv::WriteTourokuStatus(*ctx, state, 1234, form), 0);
  const std::string block = tree.ReadHost(u"D:\\KURAVELDAT\\KZFLAG41\\KZFLAGn1");
  ASSERT_EQ(block.size(), 40000u);
  const std::string expected = Bytes({
      0xD2, 0x04, 0x00, 0x00,  // 1234
      0x31, 0x26, 0x35, 0x01,  // 20260401
      0x91, 0x03,              // 913
      0x00, 0x00, 0x00, 0x00,  // always 0
      0xEA, 0x07,              // 2026
      0x03, 0x00,              // expense item
      0x02, 0x00,              // acceptance kind
      0x00, 0x01,              // vendor 256
      0xFE, 0xFF,              // subject -2
      0x34, 0x12,              // group
      0x05,                    // copy number, low byte
      0x63,                    // material type, low byte
      0x02,                    // withdrawn
      0x00,                    // complete: no provisional flag
      0x09,                    // class digit
      0x02,                    // "K"
      0x04,                    // "x"
      0x1E,                    // web display level 30
      0x01,                    // line went out
      0x00,                    // byte 35 of the blank record
      0x00, 0x00, 0x00, 0x00,
  });
  EXPECT_EQ(block.substr(233 * 40, 40), expected);
  EXPECT_EQ(std::vector<uint8_t>(state.tourokuStatusBuffer.begin(),
                                 state.tourokuStatusBuffer.end()),
            std::vector<uint8_t>(expected.begin(), expected.end()));
  EXPECT_EQ(state.tourokuStatusCode, 2);
  // The neighbours stay blank: only their own number.
  EXPECT_EQ(block.substr(232 * 40, 40), Bytes({0xD1, 0x04}) + std::string(38, '\0'));
  EXPECT_EQ(block.substr(999 * 40, 40), Bytes({0xD0, 0x07}) + std::string(38, '\0'));
  EXPECT_FALSE(tree.HostExists(LockPath(u"kzflag411")));

  // Round trip through the record type.
  EXPECT_EQ(kv::TourokuStatusRecord::Decode(expected).Encode(), expected);
}

TEST_F(TourokuStatusTest, ProvisionalFlagsAndTheReadEffects) {
  // No acceptance date, no expense item, no class: 111.
  state.kobetu = {};
  ASSERT_EQ(kv::WriteTourokuStatus(*ctx, state, 5, form), 0);
  EXPECT_EQ(state.provisionalFlags, 111);
  EXPECT_EQ(state.tourokuStatusCode, 1);

  state.kobetu.kariTourokuFlag = 1;
  kv::TourokuStatusEffects effects;
  ASSERT_EQ(kv::ReadTourokuStatus(*ctx, state, 5, effects), 1);
  EXPECT_EQ(state.kobetu.kariTourokuFlag, 0);
  EXPECT_FALSE(effects.zyosekiMode.has_value());  // registered leaves it
  EXPECT_TRUE(effects.showKaritouroku);
  EXPECT_EQ(effects.karitourokuHint, u"仮登録(受入･費目･分類/9=データなし)：flag=111");
  EXPECT_EQ(effects.webDisplayLevel, 0);

  struct {
    int tag, status, zyosekiMode;
  } cases[] = {{1, 2, 1}, {2, 3, 2}};
  for (auto c : cases) {
    form.zyosekiTag = c.tag;
    form.webDisplayLevel = 20;
    SetEveryField();
    form.zyosekiTag = c.tag;
    ASSERT_EQ(kv::WriteTourokuStatus(*ctx, state, 6, form), 0);
    EXPECT_EQ(state.tourokuStatusBuffer[28], c.status);
    ASSERT_EQ(kv::ReadTourokuStatus(*ctx, state, 6, effects), 1);
    EXPECT_EQ(effects.zyosekiMode, c.zyosekiMode);
    EXPECT_FALSE(effects.showKaritouroku);
    EXPECT_EQ(effects.webDisplayLevel, 30);
  }
}

TEST_F(TourokuStatusTest, ReadResults) {
  kv::TourokuStatusEffects effects;
  EXPECT_EQ(kv::ReadTourokuStatus(*ctx, state, 1, effects), 0);  // no block file
  for (int bad : {0, -1, 1000000}) EXPECT_EQ(kv::ReadTourokuStatus(*ctx, state, bad, effects), 0);

  std::string block = kv::BuildBlankStatusBlock(0);
  block[1 * 40 + 28] = 4;   // accession 2: status 4 counts as free
  block[2 * 40 + 28] = 1;   // accession 3: registered ...
  block[2 * 40 + 0] = 99;   // ... but the record holds 99: damaged
  tree.WriteHost(kK0, block);
  EXPECT_EQ(kv::ReadTourokuStatus(*ctx, state, 1, effects), 0);
  EXPECT_EQ(kv::ReadTourokuStatus(*ctx, state, 2, effects), 0);
  EXPECT_EQ(kv::ReadTourokuStatus(*ctx, state, 3, effects), -3);
  EXPECT_FALSE(effects.webDisplayLevel.has_value());

  tree.TruncateHost(kK0, 500 * 40 + 10);
  EXPECT_EQ(kv::ReadTourokuStatus(*ctx, state, 501, effects), -2);
  EXPECT_EQ(state.tourokuStatusBuffer, (std::array<uint8_t, 40>{}));
}

TEST_F(TourokuStatusTest, Byte35IsKeptOnlyFromTheRecordItself) {
  std::string block = kv::BuildBlankStatusBlock(0);
  block[9 * 40 + 35] = 0x5A;   // accession 10, written by another program
  block[10 * 40 + 35] = 0x77;  // accession 11
  tree.WriteHost(kK0, block);
  ASSERT_EQ(kv::WriteTourokuStatus(*ctx, state, 10, form), 0);
  EXPECT_EQ(static_cast<uint8_t>(tree.ReadHost(kK0)[9 * 40 + 35]), 0x5A);

  // Accession 11's record is cut short: its byte 35 cannot be read, and
  // the 0x5A still in the buffer from the last write must not go into it.
  tree.TruncateHost(kK0, 10 * 40 + 20);
  ASSERT_EQ(state.tourokuStatusBuffer[35], 0x5A);
  ASSERT_EQ(kv::WriteTourokuStatus(*ctx, state, 11, form), 0);
  const std::string after = tree.ReadHost(kK0);
  ASSERT_EQ(after.size(), 11u * 40);
  EXPECT_EQ(after[10 * 40 + 35], 0);
  EXPECT_EQ(after[10 * 40], 11);
}

TEST_F(TourokuStatusTest, WriteRefusals) {
  EXPECT_EQ(kv::WriteTourokuStatus(*ctx, state, 0, form), -1);
  EXPECT_EQ(kv::WriteTourokuStatus(*ctx, state, 1000000, form), -1);
  EXPECT_FALSE(tree.HostExists(kK0));

  PlaceLock(u"kzflag410", "3\r\n");
  EXPECT_EQ(kv::WriteTourokuStatus(*ctx, state, 1, form), -4);
  // The block was created before the lock was asked for; the record stays blank.
  EXPECT_EQ(tree.ReadHost(kK0), kv::BuildBlankStatusBlock(0));
}

// Status blocks with the given numbers in use (status 1).
class FreeNumberTest : public TourokuStatusTest {
 protected:
  void Block(int b, std::initializer_list<int> used, bool allUsed = false) {
    std::string bytes = kv::BuildBlankStatusBlock(b);
    for (int i = 0; i < 1000; ++i) {
      if (allUsed) bytes[i * 40 + 28] = 1;
    }
    for (int n : used) bytes[(n - 1) % 1000 * 40 + 28] = 1;
    tree.WriteHost(kv::StatusBlockFilePath(u"D:", b), bytes);
  }
};

TEST_F(FreeNumberTest, Upwards) {
  Block(0, {999, 1000});
  Block(1, {1001});
  Block(3, {}, true);
  struct {
    int start, found;
  } cases[] = {
      {1, 1},        // START itself
      {999, 1002},   // on into block 1, past its used first record
      {1500, 1500},  //
      {2500, 2500},  // START's own block has no file: START
      {3001, 4001},  // block 3 full, block 4 has no file: its first number
  };
  for (auto c : cases) EXPECT_EQ(kv::FindFreeTourokuNumber(*ctx, c.start, 0), c.found) << c.start;
}

TEST_F(FreeNumberTest, Downwards) {
  Block(1, {1001, 1002});
  Block(5, {}, true);
  struct {
    int start, found;
  } cases[] = {
      {1002, 1000},  // block 0 has no file: its last number
      {1500, 1500},
      {5500, 5000},  // block 5 full, block 4 has no file: its last number
      {1, 1},        // block 0 has no file: START
  };
  for (auto c : cases) EXPECT_EQ(kv::FindFreeTourokuNumber(*ctx, c.start, 1), c.found) << c.start;
  Block(0, {1});
  EXPECT_EQ(kv::FindFreeTourokuNumber(*ctx, 1, 1), -4);
  EXPECT_EQ(kv::FindFreeTourokuNumber(*ctx, 1002, 1), 1000);
  EXPECT_EQ(kv::FindFreeTourokuNumber(*ctx, 0, 1), -4);  // from 1 - 1
}

TEST_F(FreeNumberTest, NeverPast999999) {
  // Block 999 full but for record 999, which would be 1,000,000.
  Block(999, {}, true);
  std::string bytes = tree.ReadHost(kv::StatusBlockFilePath(u"D:", 999));
  bytes[999 * 40 + 28] = 0;
  tree.WriteHost(kv::StatusBlockFilePath(u"D:", 999), bytes);
  EXPECT_EQ(kv::FindFreeTourokuNumber(*ctx, 999001, 0), -4);
  EXPECT_EQ(kv::FindFreeTourokuNumber(*ctx, 999999, 0), -4);
  EXPECT_EQ(kv::FindFreeTourokuNumber(*ctx, 1000000, 0), -4);  // from 999,999 + 1
  EXPECT_EQ(kv::FindFreeTourokuNumber(*ctx, 998500, 0), 998500);  // block 998 has no file
  // Downwards from 999,999 into block 998 without a file.
  EXPECT_EQ(kv::FindFreeTourokuNumber(*ctx, 999999, 1), 999000);
  // Block 999 without a file: 999,999 itself is free.
  std::filesystem::remove(tree.Host(kv::StatusBlockFilePath(u"D:", 999)));
  EXPECT_EQ(kv::FindFreeTourokuNumber(*ctx, 999999, 0), 999999);
  EXPECT_EQ(kv::FindFreeTourokuNumber(*ctx, 998999, 0), 998999);
}

TEST_F(FreeNumberTest, ShortBlockStopsTheSearch) {
  Block(0, {}, true);
  Block(1, {});
  tree.TruncateHost(kv::StatusBlockFilePath(u"D:", 1), 39960);
  EXPECT_EQ(kv::FindFreeTourokuNumber(*ctx, 1, 0), -2);
}

TEST(StatusCodersTest, PrefixKind) {
  struct {
    std::u16string_view text;
    int kind;
  } cases[] = {{u"", 0}, {u"E", 1}, {u"K913", 2}, {u"C", 3}, {u"P123", 4},
               {u"e", 0}, {u"913", 0}, {u"Ｅ", 0}};
  for (auto c : cases) EXPECT_EQ(kv::BunruiPrefixKind(c.text), c.kind);
}

TEST(StatusCodersTest, SizeClass) {
  struct {
    std::u16string_view text;
    int size;
  } cases[] = {{u"", 0},      {u"20X25", 0}, {u"20x25", 4}, {u"20×25", 4}, {u"20*25", 4},
               {u"なし", 5},  {u"12", 5},    {u"26", 3},    {u"30cm", 3},  {u"18", 0},
               {u"25", 0},    {u"16", 2},    {u"17", 2},    {u"14", 1},    {u"15", 1},
               {u"13", 5},    {u"cm", 5}};
  for (auto c : cases) {
    EXPECT_EQ(kv::SizeClassOf(c.text), c.size) << kv::ToUtf8(c.text);
  }
}

}  // namespace
