#include "formats/tosyo_kigou.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"

namespace kv {
namespace {

TEST(TosyoKigouTest, Rules) {
  struct Case {
    int rule;
    std::u16string author;
    std::u16string title;
    std::u16string expected;
  };
  const std::vector<Case> cases = {
      {kTosyoAutoAuthor2, u"ヤマダ", u"ハナ", u"ヤマ"},
      {kTosyoAutoAuthor1, u"ヤマダ", u"ハナ", u"ヤ"},
      {kTosyoAutoAuthor2Title2, u"ヤマダ", u"ハナ", u"ヤマハナ"},
      {kTosyoAutoAuthor1Title1, u"ヤマダ", u"ハナ", u"ヤハ"},
      // No author reading: dots stand for the author when a title part exists.
      {kTosyoAutoAuthor2Title2, u"", u"ハナ", u"\u30FB\u30FBハナ"},
      {kTosyoAutoAuthor1Title1, u"", u"ハナ", u"\u30FBハ"},
      {kTosyoAutoAuthor2, u"", u"ハナ", u""},
      {kTosyoAutoAuthor1, u"", u"ハナ", u""},
      {kTosyoAutoAuthor2Title2, u"", u"", u""},
      // A short reading is not filled up.
      {kTosyoAutoAuthor2Title2, u"ア", u"ハナ", u"アハナ"},
      {kTosyoAutoAuthor2Title2, u"ヤマダ", u"ハ", u"ヤマハ"},
      {kTosyoAutoAuthor2Title2, u"ヤマダ", u"", u"ヤマ"},
      // Rule 0 and indexes outside the list give no mark.
      {kTosyoAutoOff, u"ヤマダ", u"ハナ", u""},
      {-1, u"ヤマダ", u"ハナ", u""},
      {5, u"ヤマダ", u"ハナ", u""},
      // Units are counted; a cut never splits a surrogate pair.
      {kTosyoAutoAuthor2Title2, u"\U00020BB7田", u"ハナ", u"\U00020BB7ハナ"},
      {kTosyoAutoAuthor1Title1, u"\U00020BB7田", u"ハナ", u"\u30FBハ"},
      {kTosyoAutoAuthor2, u"ヤ\U00020BB7", u"", u"ヤ"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildTosyoKigou(c.rule, c.author, c.title), c.expected)
        << c.rule << " " << ToUtf8(c.author) << " " << ToUtf8(c.title);
  }
}

TEST(TosyoKigouTest, OnlyRulesOneToFourCompose) {
  for (int rule = -2; rule <= 6; ++rule) {
    EXPECT_EQ(TosyoKigouRuleComposes(rule), rule >= 1 && rule <= 4) << rule;
  }
}

}  // namespace
}  // namespace kv
