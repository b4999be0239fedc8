/*
 * Checks the text helpers for web pages one at a time, from decoding a body and encoding query
 * values to cutting windows around labels, repeated replacement and price conversion. The tests
 * share no state and compare plain inputs with literal results.
 */
#include "formats/page_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/settings.h"
#include "platform/text.h"

namespace kv {
namespace {

// Control bytes are removed before decoding, which is what lets a split character join up again.
// U+0080 and U+009F survive because their encoded bytes are not control bytes.
TEST(PageTextTest, BodiesDecodeAsUtf8WithControlCharactersDroppedAndBadBytesReplaced) {
  struct Case {
    std::string body;
    std::u16string text;
  } cases[] = {
      {"", u""},
      {std::string(5, '\0'), u""},
      {std::string("ab\0cd", 5), u"abcd"},
      {"\xE6\xBC\xA2\xE5\xAD\x97", u"漢字"},
      // A character split by a NUL reads whole once the NUL is gone.
      {std::string("\xE6\xBC\0\xA2", 4), u"漢"},
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\x83\x65\x83\x58\x83\x67", u"\uFFFDe\uFFFDX\uFFFDg"},  // a Shift-JIS page
      {"\xEF\xBB\xBFx", u"\uFEFFx"},
      // Control characters go as NUL does; tab, line feed and carriage
      // return stay, and so does every byte of a multi-byte character.
      {"a\x01" "b\x1A" "c\x1F" "d\x7F" "e\x0B\x0C\x1B", u"abcde"},
      {"a\tb\nc\rd", u"a\tb\nc\rd"},
      {"\xE6\xBC\x1A\xA2", u"漢"},
      {"\xC2\x80\xC2\x9F", u"\u0080\u009F"},
      {std::string("\x01\x02\x03\0\x7F", 5), u""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodePageBytes(c.body), c.text) << c.body;
}

TEST(PageTextTest, FormEncodingOfTheAuthoritySearch) {
  // Digits are percent-encoded although letters are kept, and a blank becomes a plus sign.
  EXPECT_EQ(UrlEncodeUtf8(u"山田 123"), "%E5%B1%B1%E7%94%B0+%31%32%33");
  EXPECT_EQ(UrlEncodeUtf8(u"*@._-Az-.**"), "*@._-Az-.**");
  EXPECT_EQ(UrlEncodeUtf8(u""), "");
  EXPECT_EQ(UrlEncodeUtf8(u"a&b=c/?#"), "a%26b%3Dc%2F%3F%23");
  EXPECT_EQ(UrlEncodeUtf8(std::u16string(1, u'\xD800')), "%EF%BF%BD");
}

// Unlike UrlEncodeUtf8, this keeps digits and encodes the point, so "../" cannot survive as a path
// step.
TEST(PageTextTest, LookupCodesKeepLettersAndDigitsOnly) {
  EXPECT_EQ(EncodeLookupCode(u"9784000000000"), "9784000000000");
  EXPECT_EQ(EncodeLookupCode(u"400000000X"), "400000000X");
  EXPECT_EQ(EncodeLookupCode(u"97&x=1#/../\r\n"), "97%26x%3D1%23%2F%2E%2E%2F%0D%0A");
  EXPECT_EQ(EncodeLookupCode(u"９"), "%EF%BC%99");
}

TEST(PageTextTest, HostAndPortWithoutTheScheme) {
  ServiceHost h;
  EXPECT_EQ(HostAndPort(h), "");
  ParseServiceHost("http://127.0.0.1:8080", h);
  EXPECT_EQ(HostAndPort(h), "127.0.0.1:8080");
  ParseServiceHost("[::1]:81", h);
  EXPECT_EQ(HostAndPort(h), "[::1]:81");
}

TEST(PageTextTest, WindowsClipAtBothEnds) {
  const std::u16string_view text = u"0123456789";
  // The offset counts from the label's first unit: "3" is at 3, so the window covers 4 to 6.
  EXPECT_EQ(LabelWindow(text, u"3", 1, 3), u"456");
  EXPECT_EQ(LabelWindow(text, u"8", 1, 30), u"9");            // clipped at the end
  EXPECT_EQ(LabelWindow(text, u"9", 5, 3), u"");              // wholly past the end
  // The start would be 2 - 11 = -9; it moves to 0 and the full length of 4 still applies.
  EXPECT_EQ(LabelWindow(text, u"2", -11, 4), u"0123");        // starts at the first unit
  EXPECT_FALSE(LabelWindow(text, u"x", 0, 3).has_value());
  EXPECT_EQ(UpTo(u"ab<cd", u"<"), u"ab");
  EXPECT_FALSE(UpTo(u"abcd", u"<").has_value());
  EXPECT_EQ(UpToOrAll(u"abcd", u"<"), u"abcd");
}

TEST(PageTextTest, ReplacementsRunToTheirFixpoint) {
  // Removing the inner marker joins its surroundings into a new one, which must go too.
  EXPECT_EQ(DeleteToFixpoint(u"<!--<!---->-->x", u"<!---->"), u"x");
  EXPECT_EQ(ReplaceToFixpoint(u"a  b", u", ", u","), u"a  b");
  EXPECT_EQ(ReplaceToFixpoint(u"a,  b", u", ", u","), u"a,b");
  EXPECT_EQ(ReplaceToFixpoint(u"xx", u"x", u"y"), u"yy");
  // Many occurrences in one long text stay one pass.
  std::u16string many;
  for (int i = 0; i < 100000; ++i) many += u"</a>";
  EXPECT_EQ(DeleteToFixpoint(many, u"</a>"), u"");
  EXPECT_EQ(ReplaceFirst(u"1円2円", u"円", u""), u"12円");
}

// The result is the price times 10/11, rounded down: 10 gives 9. Multiplying INT64_MAX by 10 would
// overflow, so its expected value treats quotient and remainder separately.
TEST(PageTextTest, TaxIncludedPricesBecomeListPrices) {
  struct Case {
    int64_t in, out;
  } cases[] = {{1650, 1500}, {1100, 1000}, {10, 9}, {1, 0}, {0, 0}, {-5, 0},
               {INT64_MAX, INT64_MAX / 11 * 10 + (INT64_MAX % 11) * 10 / 11}};
  for (const Case& c : cases) EXPECT_EQ(TaxIncludedToListPrice(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace kv
