#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace kv {
namespace {

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char b : bytes) {
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 15]);
  }
  return hex;
}

TEST(Cp932, ConverterLoaded) { ASSERT_TRUE(Cp932Available()); }

// Characters with one code, read and written the same way.
TEST(Cp932, RoundTripTable) {
  struct Case {
    std::u16string text;
    std::string bytes;
  };
  const Case cases[] = {
      {u"AZaz09 ,\"\r\n", "AZaz09 ,\"\r\n"},
      {std::u16string(u"\0", 1), std::string("\0", 1)},
      {u"\\~", "\x5C\x7E"},           // backslash and tilde stay ASCII
      {u"ｱﾞ｡", "\xB1\xDE\xA1"},       // half-width katakana
      {u"書誌", "\x8F\x91\x8E\x8F"},
      {u"\u3000あア", "\x81\x40\x82\xA0\x83\x41"},
      {u"\uFF5E", "\x81\x60"},        // full-width tilde at the wave-dash code
      {u"\uFF3C", "\x81\x5F"},        // full-width reverse solidus
      {u"\u2225", "\x81\x61"},        // parallel to
      {u"\uFF0D", "\x81\x7C"},        // full-width hyphen-minus
      {u"\u2015", "\x81\x5C"},        // horizontal bar
      {u"\uFFE0\uFFE1\uFFE2", "\x81\x91\x81\x92\x81\xCA"},
      {u"①⑳", "\x87\x40\x87\x53"},   // NEC row 13
      {u"Ⅰ", "\x87\x54"},             // NEC row 13 before the IBM copy 0xFA4A
      {u"≒∵", "\x81\xE0\x81\xE6"},    // JIS codes before the NEC copies
      {u"㈱№", "\x87\x8A\x87\x82"},
      {u"ⅰⅹ", "\xFA\x40\xFA\x49"},   // IBM extension
      {u"纊黑", "\xFA\x5C\xFC\x4B"},  // IBM kanji, not the NEC-selected copy
      {u"￤＇＂", "\xFA\x55\xFA\x56\xFA\x57"},
      {u"\uE000\uE757", "\xF0\x40\xF9\xFC"},  // user-defined area
      // Windows reads these single bytes, which glibc refuses.
      {u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3", "\x80\xA0\xFD\xFE\xFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(EncodeCp932(c.text)), Hex(c.bytes)) << ToUtf8(c.text);
    EXPECT_EQ(DecodeCp932(c.bytes), c.text) << Hex(c.bytes);
  }
}

// Codes held twice read as one character, which is written back to its
// first code as Windows does.
TEST(Cp932, DuplicateCodesDecode) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"\xED\x40", u"纊"},        // NEC-selected IBM extension
      {"\xEE\xEF", u"ⅰ"},
      {"\xEE\xF9", u"\uFFE2"},
      {"\xFA\x54", u"\uFFE2"},
      {"\xFA\x4A", u"Ⅰ"},
      {"\x87\x90", u"≒"},
      {"\x87\x9A", u"∵"},
      {"\xFA\x58", u"㈱"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeCp932(c.bytes), c.text) << Hex(c.bytes);
  }
  EXPECT_EQ(Hex(EncodeCp932(DecodeCp932("\xED\x40\xEE\xEF\xEE\xF9\xFA\x4A"))),
            "FA5CFA4081CA8754");
}

// What code page 932 cannot hold is one "?" per code point; glibc's
// look-alike mappings are not used.
TEST(Cp932, UnmappableBecomesQuestionMark) {
  struct Case {
    std::u16string text;
    std::string bytes;
  };
  const Case cases[] = {
      {u"\u301C", "?"},           // wave dash: only U+FF5E has 0x8160
      {u"\u00A5", "?"},           // yen sign: no best fit to 0x5C
      {u"\u203E", "?"},           // overline: no best fit to 0x7E
      {u"\u2212", "?"},           // minus sign: only U+FF0D has 0x817C
      {u"\u2016", "?"},
      {u"\u2014", "?"},
      {u"\u00A2\u00A3\u00AC", "???"},
      {u"\u00E9", "?"},
      {u"한", "?"},
      {u"a\U0001F600b", "a?b"},    // a surrogate pair is one "?"
      {u"\U00020BB7", "?"},        // 𠮷 lies beyond the BMP
      {u"\U000E0001", "?"},        // glibc would drop this tag character
      {std::u16string{char16_t(0xD800), u'x'}, "?x"},
      {std::u16string{u'x', char16_t(0xDC00)}, "x?"},
      {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "??"},
      {std::u16string{char16_t(0xD800)}, "?"},
      {u"\uFFFD\uFEFF", "??"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeCp932(c.text), c.bytes) << ToUtf8(c.text);
  }
}

TEST(Cp932, BadBytesReadAsReplacement) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"\x81", u"\uFFFD"},                 // lead byte at the end
      {"a\x81", u"a\uFFFD"},
      {"\x81,b", u"\uFFFD,b"},             // no valid trail: read again
      {"\x82\r\n", u"\uFFFD\r\n"},
      {"\x85\x40", u"\uFFFD@"},            // unassigned pair
      {"\x85\xB1", u"\uFFFDｱ"},
      {"\xEB\x81\x40", u"\uFFFD\u3000"},   // resync on the next pair
      {"\x81\x7F", u"\uFFFD\x7F"},
      {"\x81\xFD", u"\uFFFD\uF8F1"},
      {"\xFC\xFC", u"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeCp932(c.bytes), c.text) << Hex(c.bytes);
  }
}

// Every byte pair decodes to something, and whatever decodes to a real
// character encodes back to bytes that decode to the same character.
TEST(Cp932, EveryPairIsSafe) {
  int mapped = 0;
  for (int lead = 0; lead < 256; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      const std::string bytes = {static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string text = DecodeCp932(bytes);
      ASSERT_FALSE(text.empty());
      ASSERT_LE(text.size(), 2u);
      if (text.size() == 1 && text[0] != 0xFFFD) {
        ++mapped;
        ASSERT_EQ(DecodeCp932(EncodeCp932(text)), text) << Hex(bytes);
      }
    }
  }
  // The double-byte characters of code page 932 with its user area.
  EXPECT_GT(mapped, 9000);
}

TEST(Cp932, MixedLine) {
  const std::u16string line = u"000123,ショセキ,書誌登録 ①Ⅰⅰ～＼";
  const std::string bytes = EncodeCp932(line);
  EXPECT_EQ(Hex(bytes),
            "3030303132332C"
            "83568387835A834C"
            "2C8F918E8F936F985E"
            "2087408754FA40"
            "8160815F");
  EXPECT_EQ(DecodeCp932(bytes), line);
}

}  // namespace
}  // namespace kv
