// The defaults file's lines: what a line gives when applied, and the
// in-place rewrite of the four framed values.
#include "formats/kobetu_defaults_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

TEST(KobetuDefaultsFile, PathAndLine) {
  EXPECT_EQ(KobetuDefaultsPath(u"D:"), u"D:\\KURAVELGYO\\KVI\\個別館1.csv");
  EXPECT_EQ(KobetuDefaultLine(u'X', u"1:切り捨て"), u"$X,1:切り捨て");
  EXPECT_EQ(KobetuDefaultLine(u'c', u""), u"$c,");
}

TEST(ParseKobetuDefaultLine, OnlyTwoItemsWithAValue) {
  auto d = ParseKobetuDefaultLine(u"$M,2:ひまわり書房");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->tag, u'M');
  EXPECT_EQ(d->value, u"2:ひまわり書房");
  EXPECT_FALSE(ParseKobetuDefaultLine(u"$c,"));          // no value
  EXPECT_FALSE(ParseKobetuDefaultLine(u"$O,寄贈 本"));   // a blank splits it
  EXPECT_FALSE(ParseKobetuDefaultLine(u"$O,a,b"));
  EXPECT_FALSE(ParseKobetuDefaultLine(u"$bad"));
  EXPECT_FALSE(ParseKobetuDefaultLine(u"$,x"));          // no tag
  EXPECT_FALSE(ParseKobetuDefaultLine(u""));
  auto quoted = ParseKobetuDefaultLine(u"$O,\"寄贈 本\"");
  ASSERT_TRUE(quoted);
  EXPECT_EQ(quoted->value, u"寄贈 本");
}

TEST(RewriteFramedDefaults, InPlaceThenTheMissingOnesInOrder) {
  const std::array<std::u16string, 4> framed = {u"2026/5/7", u"1:図書購入費", u"2:寄贈", u"1:図書"};
  EXPECT_EQ(RewriteFramedDefaults({u"$c,900", u"$y,1:購入", u"$M,1:さくら", u"$u,2026/4/1"}, framed),
            (std::vector<std::u16string>{u"$c,900", u"$y,2:寄贈", u"$M,1:さくら", u"$u,2026/5/7",
                                         u"$Y,1:図書購入費", u"$q,1:図書"}));
  EXPECT_EQ(RewriteFramedDefaults({}, framed),
            (std::vector<std::u16string>{u"$u,2026/5/7", u"$Y,1:図書購入費", u"$y,2:寄贈",
                                         u"$q,1:図書"}));
  // Every line with the prefix is rewritten.
  EXPECT_EQ(RewriteFramedDefaults({u"$u,a", u"$u,b"}, framed)[1], u"$u,2026/5/7");
}

}  // namespace
}  // namespace kv
