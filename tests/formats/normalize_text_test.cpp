#include "formats/normalize_text.h"

#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <string>
#include <vector>

#include "formats/width_table.h"
#include "platform/text.h"

namespace kv {
namespace {

struct Case {
  std::u16string input;
  std::u16string expected;
};

std::string Show(const std::u16string& text) { return ToUtf8(text); }

TEST(NormalizeSeparatorsTest, FreeTextTurnsSeparatorsFullWidth) {
  const std::vector<Case> cases = {
      {u"", u""},
      // A point before U+3000 becomes one full-width point; the unit after
      // the U+3000 stays.
      {u"A.\u3000B", u"A．B"},
      {u".\u3000\u3000", u"．\u3000"},
      {u"..\u3000", u".．"},
      {u"a ; b", u"a；b"},
      {u"a, b", u"a；b"},
      {u"a,b", u"a，b"},
      {u"a. b", u"a.\u3000b"},
      {u"a ,b", u"a\u3000，b"},
      {u"a ;b", u"a\u3000;b"},
      {u"東京, 大阪 ; 名古屋", u"東京；大阪；名古屋"},
      // Overlapping patterns: the leftmost wins, the rest is left to later
      // passes.
      {u" ; ; ", u"；;\u3000"},
      {u", , ", u"；；"},
      {u" , ; ", u"\u3000，；"},
      {u",", u"，"},
      {u" ", u"\u3000"},
      // Full-width separators and surrogate pairs stay as they are.
      {u"，\u3000；", u"，\u3000；"},
      {u"\U00020BB7 野,\U0001F600", u"\U00020BB7\u3000野，\U0001F600"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizeSeparators(kSeparatorsFreeText, c.input), c.expected) << Show(c.input);
    // Any mode but 0 is the free-text mode.
    EXPECT_EQ(NormalizeSeparators(2, c.input), c.expected) << Show(c.input);
    EXPECT_EQ(NormalizeSeparators(-1, c.input), c.expected) << Show(c.input);
  }
}

TEST(NormalizeSeparatorsTest, CodesLoseAsciiCommasAndSpaces) {
  const std::vector<Case> cases = {
      {u"", u""},
      {u"4 10, 1092 05,X", u"410109205X"},
      {u"2024,4,1", u"202441"},
      {u" , ,, ", u""},
      // Full-width digits, commas and spaces stay; so do the other patterns
      // of the free-text mode.
      {u"１，２\u3000３", u"１，２\u3000３"},
      {u"a.\u3000b ; c", u"a.\u3000b;c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizeSeparators(kSeparatorsDelete, c.input), c.expected) << Show(c.input);
  }
}

TEST(NormalizeSeparatorsTest, LongInputIsHandledWhole) {
  std::u16string input;
  std::u16string expected;
  for (int i = 0; i < 100000; ++i) {
    input += u"x, ";
    expected += u"x；";
  }
  EXPECT_EQ(NormalizeSeparators(kSeparatorsFreeText, input), expected);
  EXPECT_EQ(NormalizeSeparators(kSeparatorsDelete, input), std::u16string(100000, u'x'));
}

TEST(NormalizeFieldWidthTest, Table) {
  const std::vector<Case> cases = {
      {u"", u""},
      // Only the first comma-space becomes "/"; the second goes through the
      // table.
      {u"a, b, c", u"a/b，\u3000c"},
      {u", ", u"/"},
      {u"１２３．４５", u"123.45"},
      {u"ＡＢＣＸＹＺａｂｃｘｙｚ０９", u"ABCXYZabcxyz09"},
      {u"\uFF01\uFF03\uFF04\uFF05\uFF06\uFF1F\uFF1D\uFF0F\uFF0A\uFF0D\uFF0B", u"!#$%&?=/*-+"},
      {u"a,b c", u"a，b\u3000c"},
      // Outside the table: the full-width colon, brackets, wave dash, tilde,
      // comma, at sign, quote and underscore.
      {u"：（）［］〜～，＠＂＿", u"：（）［］〜～，＠＂＿"},
      // Each unit is looked up once: the comma's full-width form is not
      // mapped back, the full-width point does not become anything else.
      {u",．", u"，."},
      {u"\U00020BB7１", u"\U00020BB71"},
      {u"ｶﾅ 漢字", u"ｶﾅ\u3000漢字"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizeFieldWidth(c.input), c.expected) << Show(c.input);
  }
}

TEST(NormalizeIsbnTest, Table) {
  const std::vector<Case> cases = {
      {u"", u""},
      {u"4-10-109205-x", u"410109205X"},
      {u"x-x", u"Xx"},  // only the first lower-case x
      {u"X-x", u"XX"},
      {u"---", u""},
      {u"978-4-10-109205-3", u"9784101092053"},
      // Other hyphens, spaces and full-width characters stay.
      {u"978\u2010 4\uFF0D１ｘ", u"978\u2010 4\uFF0D１ｘ"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizeIsbn(c.input), c.expected) << Show(c.input);
  }
}

TEST(NormalizeReplaceAllTextTest, LineBreaksBecomeSlashes) {
  EXPECT_EQ(ReplaceAllText(u"a\r\nb\nc", kReplaceLineBreaks, u""), u"a//b/c");
  EXPECT_EQ(ReplaceAllText(u"\r\r\n", kReplaceLineBreaks, u"xyz"), u"///");
  EXPECT_EQ(ReplaceAllText(u"", kReplaceLineBreaks, u""), u"");
  EXPECT_EQ(ReplaceAllText(u"no breaks", kReplaceLineBreaks, u"?"), u"no breaks");
}

TEST(NormalizeReplaceAllTextTest, PatternReplacedUntilNoneIsLeft) {
  struct ReplaceCase {
    std::u16string text;
    std::u16string pattern;
    std::u16string replacement;
    std::u16string expected;
  };
  const std::vector<ReplaceCase> cases = {
      {u"a b  c ", u" ", u"\u3000", u"a\u3000b\u3000\u3000c\u3000"},
      {u"", u" ", u"\u3000", u""},
      {u"abc", u"", u"x", u"abc"},
      {u"abc", u"b", u"", u"ac"},
      // The search starts again from the start after each replacement, so
      // a replacement that joins its neighbour into a new occurrence is
      // replaced too.
      {u"aab", u"ab", u"b", u"b"},
      {u"aaaa", u"aa", u"a", u"a"},
      {u"aabb", u"ab", u"", u""},
      {u"xaabbx", u"ab", u"", u"xx"},
      {u"山田 太郎", u"田 ", u"田\u3000", u"山田\u3000太郎"},
      {u"\U00020BB7 \U00020BB7", u" ", u"\u3000", u"\U00020BB7\u3000\U00020BB7"},
  };
  for (const ReplaceCase& c : cases) {
    EXPECT_EQ(ReplaceAllText(c.text, c.pattern, c.replacement), c.expected) << Show(c.text);
  }
}

TEST(NormalizeReplaceAllTextTest, ReplacementHoldingThePatternStillEnds) {
  EXPECT_EQ(ReplaceAllText(u"abab", u"ab", u"xaby"), u"xabyxaby");
  EXPECT_EQ(ReplaceAllText(u" a ", u" ", u"  "), u"  a  ");
}

TEST(NormalizeReplaceAllTextTest, LongInput) {
  std::u16string input(200000, u' ');
  EXPECT_EQ(ReplaceAllText(input, u" ", u"\u3000"), std::u16string(200000, u'\u3000'));
}

TEST(NormalizeWidthForKeyTest, Table) {
  const std::vector<Case> cases = {
      {u"", u""},
      {u"ｶﾀｶﾅ", u"カタカナ"},
      // A half-width kana and its mark make one full-width kana.
      {u"ｶﾞｯｺｳ", u"ガッコウ"},
      {u"ﾊﾟﾝﾀﾞ", u"パンダ"},
      {u"ﾋﾞﾌﾟﾍﾞﾎﾟﾂﾞｳﾞ", u"ビプベポヅヴ"},
      {u"ﾜﾞｦﾞ", u"ヷヺ"},
      // A mark that makes no kana with what stands before it.
      {u"ﾞ", u"゛"},
      {u"ﾟ", u"゜"},
      {u"ｱﾞｶﾟ", u"ア゛カ゜"},
      {u"ﾞｶ", u"゛カ"},
      {u"ｶﾞﾞ", u"ガ゛"},
      {u"カﾞ", u"カ゛"},  // a full-width kana takes no mark
      {u"｡｢ｰ｣､･ｧｯ", u"。「ー」、・ァッ"},
      // ASCII brackets, the space and most signs come out full width.
      {u"(a) b", u"（a）\u3000b"},
      {u"!\"#%&'*+", u"！＂＃％＆＇＊＋"},
      {u"{|}~", u"｛｜｝～"},
      // Digits, letters, :;<=>?@ [\]^_` and , $ / - . come out half width.
      {u"A1z_:;<=>?@[\\]^`,$/-.", u"A1z_:;<=>?@[\\]^`,$/-."},
      {u"ＡＢＣ１２３＿，", u"ABC123_,"},
      {u"！", u"！"},
      // Line breaks disappear without a trace.
      {u"a\r\nb\nc\rd", u"abcd"},
      {u"\r\n\r\n", u""},
      {u"¥100 ¢£¬¯¦", u"￥100\u3000￠￡￢￣￤"},
      {u"漢字かなカナ\U00020BB7\U0001F600", u"漢字かなカナ\U00020BB7\U0001F600"},
      {u"\u00A0\u00B4é", u"\u00A0\u00B4é"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizeWidthForKey(c.input), c.expected) << Show(c.input);
  }
}

// The kana half of the table agrees with the compatibility mapping of
// Unicode, which knows which kana and marks make one character.
TEST(NormalizeWidthTableTest, KanaAgreeWithUnicodeCompatibilityForms) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  ASSERT_TRUE(U_SUCCESS(status));
  auto Nfkc = [&](std::u16string text) {
    icu::UnicodeString in(text.data(), static_cast<int32_t>(text.size()));
    icu::UnicodeString out = nfkc->normalize(in, status);
    return std::u16string(out.getBuffer(), static_cast<size_t>(out.length()));
  };
  for (char16_t kana = 0xFF61; kana <= 0xFF9D; ++kana) {
    EXPECT_EQ(std::u16string(1, FullWidthUnit(kana)), Nfkc(std::u16string(1, kana)))
        << std::hex << int{kana};
    for (char16_t mark : {u'\uFF9E', u'\uFF9F'}) {
      std::u16string composed = Nfkc(std::u16string{kana, mark});
      char16_t combined = CombinedFullWidthKana(kana, mark);
      if (composed.size() == 1) {
        EXPECT_EQ(combined, composed[0]) << std::hex << int{kana} << " " << int{mark};
      } else {
        EXPECT_EQ(combined, 0) << std::hex << int{kana} << " " << int{mark};
      }
    }
  }
  for (char16_t ascii = 0x21; ascii <= 0x7E; ++ascii) {
    EXPECT_EQ(Nfkc(std::u16string(1, FullWidthUnit(ascii))), std::u16string(1, ascii));
  }
  EXPECT_EQ(FullWidthUnit(u' '), u'\u3000');
}

TEST(NormalizeWidthTableTest, NeverLongerAndUnmappedUnitsStay) {
  for (char32_t u = 0; u <= 0xFFFF; ++u) {
    char16_t unit = static_cast<char16_t>(u);
    char16_t full = FullWidthUnit(unit);
    bool mapped = (u >= 0x20 && u <= 0x7E) || (u >= 0xFF61 && u <= 0xFF9F) || u == 0xA2 ||
                  u == 0xA3 || u == 0xA5 || u == 0xA6 || u == 0xAC || u == 0xAF;
    if (!mapped) {
      ASSERT_EQ(full, unit) << std::hex << static_cast<uint32_t>(u);
    } else {
      ASSERT_NE(full, unit) << std::hex << static_cast<uint32_t>(u);
    }
    ASSERT_LE(ToFullWidth(std::u16string{unit, u'\uFF9E'}).size(), 2u);
  }
  // A lone surrogate half passes through untouched.
  EXPECT_EQ(ToFullWidth(u"\xD842"), u"\xD842");
}

}  // namespace
}  // namespace kv
