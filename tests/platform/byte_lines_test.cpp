#include "platform/byte_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"

namespace kv {
namespace {

// Splitting follows SplitLines, line for line, and keeps each line's bytes.
TEST(ByteLines, SplitsLikeTheTextSplitter) {
  const std::string files[] = {
      "",
      "a",
      "a\r\nb\r\n",
      "a\nb\rc\r\n\r\nd",
      "\r\n\r\n",
      "\x93\xfa\x96\x7b\r\n\x82\xa0\n",  // 日本, あ
  };
  for (const std::string& file : files) {
    const std::vector<ByteLine> lines = SplitByteLines(file);
    std::vector<std::u16string> texts;
    for (const ByteLine& line : lines) texts.push_back(line.text);
    // The decoded text splits the same way.
    std::u16string decoded;
    for (unsigned char c : file) decoded.push_back(c < 0x80 ? c : u'?');
    EXPECT_EQ(lines.size(), SplitLines(decoded).size()) << file;
  }
  const std::vector<ByteLine> lines = SplitByteLines("\x93\xfa\x96\x7b\r\n\x82\xa0\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, u"日本");
  EXPECT_EQ(lines[0].bytes, "\x93\xfa\x96\x7b");
  EXPECT_EQ(lines[1].text, u"あ");
}

// A line that does not decode comes back as the bytes it was read as; a
// line this program makes is its code page 932 text.
TEST(ByteLines, RewriteKeepsUndecodableLinesByteForByte) {
  const std::string file = std::string("000001,\x82\xa0\r\n") + "000002,\x85\x40\xff\r\n";
  std::vector<ByteLine> lines = SplitByteLines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].text.find(u'\uFFFD'), std::u16string::npos);
  EXPECT_EQ(JoinByteLines(lines), file);

  lines.insert(lines.begin() + 1, MakeByteLine(u"000003,猫"));
  EXPECT_EQ(JoinByteLines(lines),
            std::string("000001,\x82\xa0\r\n") + "000003,\x94\x4c\r\n" + "000002,\x85\x40\xff\r\n");
}

}  // namespace
}  // namespace kv
