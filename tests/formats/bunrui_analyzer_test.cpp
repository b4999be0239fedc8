/*
 * Pins how a typed classification code is completed to a full number, validated and turned into
 * result texts. AnalyzeBunrui picks its return text by mode and also leaves results in public
 * members that survive between calls, so tests first fill those members with a known code and then
 * check what a later call rewrites, empties or leaves alone. prefixedBunruiText and
 * bunruiMainDigit are shared by the modes, basicBunruiText belongs to mode 0, and
 * kobetuBunruiNumberText to mode 1 and AnalyzeKobetuBunrui. A rejected input returns a short code
 * such as f1 or f2 in place of a result.
 */
#include "formats/bunrui_analyzer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"

namespace kv {
namespace {

// Trace and failure output is narrow text, so UTF-16 inputs pass through here before they are
// streamed.
std::string Show(std::u16string_view text) { return ToUtf8(text); }

// One input with what each mode must return for it. For example, e91 is padded to E910, so its
// number is 910, its label 910b and its digit 9.
struct ValidCase {
  std::u16string input;
  // Also the expected kobetuBunruiNumberText once mode 1 has run.
  std::u16string number;    // mode 0
  std::u16string basic;     // basicBunruiText after mode 0
  // Equals the prefixed code when there is a prefix, so K913. keeps its point here. A plain 913.
  // has lost it and gives 913.
  std::u16string kobetu;    // mode 1
  // The point turns into b, and a bare three-digit number gets a b at its end: 913.6 gives 913b6
  // and 910 gives 910b, while 9134 has neither and stays 9134.
  std::u16string label;     // mode 2
  // Chosen by the prefix letter whatever its case, and empty for a plain number.
  std::u16string kind;      // mode 3
  std::u16string prefixed;  // prefixedBunruiText after any mode
  // First digit of the completed number, not of the input: a bare E stands for 726.6 and so gives
  // 7.
  int digit;
};

TEST(BunruiAnalyzerTest, ValidClassifications) {
  // One or two digits are padded with zeros on the right to three, so 9 gives 900 and 91 gives
  // 910. Four or five digits without a point pass unchanged.
  const std::vector<ValidCase> cases = {
      {u"9", u"900", u"900", u"900", u"900b", u"", u"", 9},
      {u"913.6", u"913.6", u"913.6", u"913.6", u"913b6", u"", u"", 9},
      {u"e", u"726.6", u"E726.6", u"E726.6", u"726b6", u"絵本分類", u"E726.6", 7},
      {u"e91", u"910", u"E910", u"E910", u"910b", u"絵本分類", u"E910", 9},
      {u"K913.6", u"913.6", u"K913.6", u"K913.6", u"913b6", u"子供分類", u"K913.6", 9},
      // Shortcuts in both cases.
      {u"E", u"726.6", u"E726.6", u"E726.6", u"726b6", u"絵本分類", u"E726.6", 7},
      {u"c", u"726.1", u"C726.1", u"C726.1", u"726b1", u"コミック分類", u"C726.1", 7},
      {u"C", u"726.1", u"C726.1", u"C726.1", u"726b1", u"コミック分類", u"C726.1", 7},
      {u"p", u"779.8", u"P779.8", u"P779.8", u"779b8", u"紙芝居分類", u"P779.8", 7},
      {u"P", u"779.8", u"P779.8", u"P779.8", u"779b8", u"紙芝居分類", u"P779.8", 7},
      // Prefixes complete the whole code by its length.
      {u"k9", u"900", u"K900", u"K900", u"900b", u"子供分類", u"K900", 9},
      {u"K91", u"910", u"K910", u"K910", u"910b", u"子供分類", u"K910", 9},
      {u"E9", u"900", u"E900", u"E900", u"900b", u"絵本分類", u"E900", 9},
      {u"c91", u"910", u"C910", u"C910", u"910b", u"コミック分類", u"C910", 9},
      {u"P779", u"779", u"P779", u"P779", u"779b", u"紙芝居分類", u"P779", 7},
      // The number loses a final point; the prefixed code keeps the code
      // as completed.
      {u"K913.", u"913", u"K913.", u"K913.", u"913b", u"子供分類", u"K913.", 9},
      // A long number is cut to ten units; the prefixed code stays whole.
      {u"E913.612345678", u"913.612345", u"E913.612345678", u"E913.612345678",
       u"913b612345", u"絵本分類", u"E913.612345678", 9},
      // Plain numbers.
      {u"913.", u"913", u"913", u"913", u"913b", u"", u"", 9},
      {u"91", u"910", u"910", u"910", u"910b", u"", u"", 9},
      {u"0", u"000", u"000", u"000", u"000b", u"", u"", 0},
      {u"007.6", u"007.6", u"007.6", u"007.6", u"007b6", u"", u"", 0},
      {u"9134", u"9134", u"9134", u"9134", u"9134", u"", u"", 9},
      {u"91345", u"91345", u"91345", u"91345", u"91345", u"", u"", 9},
      {u"913.612345678", u"913.612345678", u"913.612345678", u"913.612345678",
       u"913b612345678", u"", u"", 9},
  };
  for (const ValidCase& c : cases) {
    SCOPED_TRACE(Show(c.input));
    // A new analyzer for each row, then one instance through modes 0 to 3 in order, so that a mode
    // overwriting another mode's output is noticed.
    BunruiAnalyzer a;
    EXPECT_EQ(a.AnalyzeBunrui(c.input, kBunruiBasic), c.number);
    EXPECT_EQ(a.basicBunruiText, c.basic);
    EXPECT_EQ(a.prefixedBunruiText, c.prefixed);
    EXPECT_EQ(a.bunruiMainDigit, c.digit);
    // Has to be checked before mode 1 runs, because that call fills it.
    EXPECT_EQ(a.kobetuBunruiNumberText, u"");
    EXPECT_EQ(a.AnalyzeBunrui(c.input, kBunruiKobetu), c.kobetu);
    EXPECT_EQ(a.kobetuBunruiNumberText, c.number);
    EXPECT_EQ(a.basicBunruiText, c.basic);  // mode 1 leaves mode 0's output alone
    EXPECT_EQ(a.AnalyzeBunrui(c.input, kBunruiLabel), c.label);
    EXPECT_EQ(a.AnalyzeBunrui(c.input, kBunruiKind), c.kind);
    // Modes 2 and 3 set the shared outputs again to the same values and leave the texts of modes 0
    // and 1 as they were.
    EXPECT_EQ(a.prefixedBunruiText, c.prefixed);
    EXPECT_EQ(a.bunruiMainDigit, c.digit);
    EXPECT_EQ(a.basicBunruiText, c.basic);
    EXPECT_EQ(a.kobetuBunruiNumberText, c.number);
  }
}

TEST(BunruiAnalyzerTest, InvalidClassificationsGiveTheirCodeInEveryMode) {
  // f1 stands for a misplaced point, one that does not follow exactly three digits or is a second
  // one; f2 for a unit that is neither digit nor point. Scanning runs from the left, so 91.a fails
  // on its point and 9a.1 on its letter. A lone K has no shortcut number as E, C and P have, and
  // returns k.
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u"91.3", u"f1"},
      {u"913.6.1", u"f1"},
      {u"9.", u"f1"},
      {u".913", u"f1"},
      {u"9134.5", u"f1"},
      {u"91.a", u"f1"},  // the first offending unit decides
      {u"9a.1", u"f2"},
      {u"9a3", u"f2"},
      {u"A12", u"f2"},
      {u"９", u"f2"},   // full-width digits are not allowed
      {u"Ｅ", u"f2"},   // nor a full-width prefix
      {u"-9", u"f2"},
      {u" 913", u"f2"},
      {u"\U00020BB7", u"f2"},
      {u"E9.", u"f1"},  // completed to E9.0 before the check
      {u"E91.", u"f1"},
      {u"E9a", u"f2"},
      {u"e 91", u"f2"},
      {u"KK", u"f2"},
      {u"E\U00020BB7", u"f2"},
      {u"K", u"k"},
      {u"k", u"k"},
  };
  for (const auto& [input, code] : cases) {
    SCOPED_TRACE(Show(input));
    for (int mode : {kBunruiBasic, kBunruiKobetu, kBunruiLabel, kBunruiKind}) {
      BunruiAnalyzer a;
      // Fills both mode outputs, E726.6 from mode 0 and 726.6 from mode 1, so that an emptied text
      // can be told from an untouched one.
      a.AnalyzeBunrui(u"e", kBunruiBasic);
      a.AnalyzeBunrui(u"e", kBunruiKobetu);
      EXPECT_EQ(a.AnalyzeBunrui(input, mode), code) << mode;
      EXPECT_TRUE(IsBunruiError(code));
      // The E726.6 and the digit 7 left by the earlier calls must not outlive a rejected code,
      // whichever mode rejected it.
      EXPECT_EQ(a.prefixedBunruiText, u"");
      EXPECT_EQ(a.bunruiMainDigit, kNoBunruiDigit);
      // The output the mode empties stays empty; the other is untouched.
      EXPECT_EQ(a.basicBunruiText, mode == kBunruiBasic ? u"" : u"E726.6");
      EXPECT_EQ(a.kobetuBunruiNumberText, mode == kBunruiKobetu ? u"" : u"726.6");
    }
  }
}

// Unlike a rejected code, an empty text keeps the shared outputs of the previous call.
TEST(BunruiAnalyzerTest, EmptyTextOnlyEmptiesTheModesOwnOutput) {
  for (int mode : {kBunruiBasic, kBunruiKobetu, kBunruiLabel, kBunruiKind}) {
    BunruiAnalyzer a;
    a.AnalyzeBunrui(u"e", kBunruiBasic);
    a.AnalyzeBunrui(u"e", kBunruiKobetu);
    EXPECT_EQ(a.AnalyzeBunrui(u"", mode), u"") << mode;
    EXPECT_EQ(a.prefixedBunruiText, u"E726.6");
    EXPECT_EQ(a.bunruiMainDigit, 7);
    EXPECT_EQ(a.basicBunruiText, mode == kBunruiBasic ? u"" : u"E726.6");
    EXPECT_EQ(a.kobetuBunruiNumberText, mode == kBunruiKobetu ? u"" : u"726.6");
  }
}

// The starting digit 0 is also what an input such as 007.6 yields, so a 0 alone does not show that
// a code has been analysed.
TEST(BunruiAnalyzerTest, StartsWithDigitZeroAndEmptyTexts) {
  BunruiAnalyzer a;
  EXPECT_EQ(a.bunruiMainDigit, 0);
  EXPECT_EQ(a.prefixedBunruiText, u"");
  EXPECT_EQ(a.basicBunruiText, u"");
  EXPECT_EQ(a.kobetuBunruiNumberText, u"");
}

TEST(BunruiAnalyzerTest, PlainNumberEmptiesAnEarlierPrefixedCode) {
  BunruiAnalyzer a;
  a.AnalyzeBunrui(u"K913", kBunruiBasic);
  EXPECT_EQ(a.prefixedBunruiText, u"K913");
  // Mode 2 is used on purpose: the shared outputs follow the new code, 48 padded to 480, while
  // mode 0's text stays behind from K913.
  EXPECT_EQ(a.AnalyzeBunrui(u"48", kBunruiLabel), u"480b");
  EXPECT_EQ(a.prefixedBunruiText, u"");
  EXPECT_EQ(a.bunruiMainDigit, 4);
  EXPECT_EQ(a.basicBunruiText, u"K913");  // only mode 0 writes it
}

// Completion and validation do not depend on the mode being known: mode 4 still updates the shared
// outputs, and mode -1 still reports f2 for 9a.
TEST(BunruiAnalyzerTest, UnknownModeSetsTheCommonOutputsAndGivesNothing) {
  BunruiAnalyzer a;
  a.AnalyzeBunrui(u"9", kBunruiBasic);
  EXPECT_EQ(a.AnalyzeBunrui(u"e", 4), u"");
  EXPECT_EQ(a.prefixedBunruiText, u"E726.6");
  EXPECT_EQ(a.bunruiMainDigit, 7);
  EXPECT_EQ(a.basicBunruiText, u"900");
  EXPECT_EQ(a.AnalyzeBunrui(u"9a", -1), u"f2");
}

TEST(BunruiAnalyzerTest, KobetuBunrui) {
  // Expected return text, number without its letter, and main digit. B is filled up to B000 but
  // has no number and no digit, whereas Z0 gives the same zeros with number 000 and digit 0.
  struct KobetuCase {
    std::u16string input;
    std::u16string result;
    std::u16string number;
    int digit;
  };
  const std::vector<KobetuCase> cases = {
      {u"B", u"B000", u"", kNoBunruiDigit},
      {u"b", u"b000", u"", kNoBunruiDigit},
      {u"A1", u"A100", u"100", 1},
      {u"A12", u"A120", u"120", 1},
      {u"N913.6", u"N913.6", u"913.6", 9},
      {u"n913.", u"n913.", u"913", 9},  // the letter is kept as typed
      {u"Z0", u"Z000", u"000", 0},
      {u"N913.612345678", u"N913.612345678", u"913.612345", 9},
      {u"N9.1", u"f1", u"", kNoBunruiDigit},
      {u"N9.", u"f1", u"", kNoBunruiDigit},  // completed to N9.0
      {u"A9a", u"f2", u"", kNoBunruiDigit},
      {u"A１", u"f2", u"", kNoBunruiDigit},
  };
  for (const KobetuCase& c : cases) {
    SCOPED_TRACE(Show(c.input));
    BunruiAnalyzer a;
    // Leaves 726.6, E726.6 and digit 7 behind, so the rows with an empty number prove that it was
    // really cleared.
    a.AnalyzeBunrui(u"e", kBunruiKobetu);
    a.AnalyzeBunrui(u"e", kBunruiBasic);
    EXPECT_EQ(a.AnalyzeKobetuBunrui(c.input), c.result);
    // The number is cut to ten units and loses a final point, though the returned text keeps both:
    // N913.612345678 leaves 913.612345.
    EXPECT_EQ(a.kobetuBunruiNumberText, c.number);
    EXPECT_EQ(a.bunruiMainDigit, c.digit);
    // The other outputs belong to the basic analyser.
    EXPECT_EQ(a.prefixedBunruiText, u"E726.6");
    EXPECT_EQ(a.basicBunruiText, u"E726.6");
  }
}

// Differs from AnalyzeBunrui in mode 1, where an empty text empties the number.
TEST(BunruiAnalyzerTest, KobetuBunruiOfEmptyTextChangesNothing) {
  BunruiAnalyzer a;
  a.AnalyzeKobetuBunrui(u"N913.6");
  EXPECT_EQ(a.AnalyzeKobetuBunrui(u""), u"");
  EXPECT_EQ(a.kobetuBunruiNumberText, u"913.6");
  EXPECT_EQ(a.bunruiMainDigit, 9);
}

// Only checks and drops one final point after three digits. Nothing is padded, so 9 stays 9 where
// the analyzer would make it 900.
TEST(BunruiAnalyzerTest, ValidateNdcDigits) {
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u"913", u"913"},     {u"913.", u"913"},     {u"913.6", u"913.6"},
      {u"123.", u"123"},    {u"12345", u"12345"},  {u"9", u"9"},
      {u"91.3", u"f1"},     {u"913..", u"f1"},     {u".", u"f1"},
      {u"9134.5", u"f1"},   {u"91.a", u"f1"},      {u"9a.1", u"f2"},
      {u"９１３", u"f2"},   {u"913 ", u"f2"},      {u"", u""},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(ValidateNdcDigits(input), expected) << Show(input);
  }
}

TEST(BunruiAnalyzerTest, KobetuLetters) {
  // Both cases of the alphabet without C, E, K, P and Y; the first four are the prefixes
  // AnalyzeBunrui handles.
  const std::u16string accepted = u"AaBbDdFfGgHhIiJjLlMmNnOoQqRrSsTtUuVvWwXxZz";
  // Starts at 0 on purpose: find on a std::u16string does not see the terminator, so the null unit
  // is expected to be refused.
  for (char16_t c = 0; c < 0x80; ++c) {
    EXPECT_EQ(IsKobetuBunruiLetter(c), accepted.find(c) != std::u16string::npos) << int(c);
  }
  EXPECT_FALSE(IsKobetuBunruiLetter(u'Ａ'));
  EXPECT_FALSE(IsKobetuBunruiLetter(u'ａ'));
}

}  // namespace
}  // namespace kv
