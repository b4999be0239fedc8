// The 1:1 lower-casing of the index keys and the sorted lists.
#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include <string>

#include "platform/text.h"

namespace kv {
namespace {

TEST(LowerSimple, OneToOneKeepingTheLength) {
  EXPECT_EQ(LowerSimple(u"ABC xyz ＡＢＣ Ä ΣΑ"), u"abc xyz ａｂｃ ä σα");
  // İ lower-cases to two code points in full mapping; the simple one is kept.
  EXPECT_EQ(LowerSimple(u"\u0130").size(), 1u);
  std::u16string inPlace = u"図書ABC";
  LowerSimpleInPlace(inPlace);
  EXPECT_EQ(inPlace, u"図書abc");
}

// The block of kana, CJK symbols and ideographs is passed over without the
// case table: it holds no unit the table would change.
TEST(LowerSimple, KanaAndIdeographBlockUnchanged) {
  for (UChar32 c = 0x3000; c < 0xA000; ++c) {
    ASSERT_EQ(u_tolower(c), c) << c;
  }
  std::u16string block;
  for (char16_t c = 0x3000; c < 0xA000; ++c) block.push_back(c);
  EXPECT_EQ(LowerSimple(block), block);
}

}  // namespace
}  // namespace kv
