#include "registers/kept_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// A file line whose bytes are not what this program would write for its
// text (another program's spelling), so that a kept line is told from a
// line written anew.
ByteLine Foreign(const std::u16string& text) {
  ByteLine line = MakeByteLine(text);
  line.bytes += "#";
  return line;
}

std::vector<ByteLine> FileOf(const std::vector<std::u16string>& texts) {
  std::vector<ByteLine> lines;
  for (const std::u16string& t : texts) lines.push_back(Foreign(t));
  return lines;
}

// Which output lines kept the file's bytes: "k" kept, "n" written anew.
std::string KeptPattern(const std::vector<ByteLine>& out) {
  std::string pattern;
  for (const ByteLine& l : out) pattern += l.bytes == Foreign(l.text).bytes ? 'k' : 'n';
  return pattern;
}

TEST(KeptBytesTest, TheWalkSideBySideKeepsEveryLineItFindsNearby) {
  const std::vector<std::u16string> file = {u"000001,11", u"000002,11", u"000003,11",
                                            u"000004,11"};
  struct Case {
    const char* what;
    std::vector<std::u16string> texts;
    std::string pattern;
  } cases[] = {
      {"unchanged", file, "kkkk"},
      {"one line added", {u"000001,11", u"000002,11", u"000002,12", u"000003,11", u"000004,11"},
       "kknkk"},
      {"one line gone", {u"000001,11", u"000003,11", u"000004,11"}, "kkk"},
      {"one line changed", {u"000001,11", u"000002,21", u"000003,11", u"000004,11"}, "knkk"},
      {"all new", {u"x", u"y"}, "nn"},
      {"empty list", {}, ""},
      // Same length, other units: no false match of equal-sized texts.
      {"same length", {u"000001,12", u"000002,11"}, "nk"},
  };
  for (const Case& c : cases) {
    const std::vector<ByteLine> out = KeepingBytesInOrder(FileOf(file), c.texts);
    ASSERT_EQ(out.size(), c.texts.size()) << c.what;
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].text, c.texts[i]) << c.what;
    EXPECT_EQ(KeptPattern(out), c.pattern) << c.what;
  }
}

TEST(KeptBytesTest, ALineIsLookedForAmongTheNextNineOnly) {
  std::vector<std::u16string> file;
  for (int i = 0; i < 12; ++i) file.push_back(u"line" + std::u16string(1, u'a' + i));
  // The last line of the file first: nine places on it is found, ten places
  // on it is written anew (the walk does not look that far).
  const std::vector<std::u16string> nine = {file[8], file[9]};
  EXPECT_EQ(KeptPattern(KeepingBytesInOrder(FileOf(file), nine)), "kk");
  const std::vector<std::u16string> ten = {file[9], file[10]};
  EXPECT_EQ(KeptPattern(KeepingBytesInOrder(FileOf(file), ten)), "nn");
}

}  // namespace
}  // namespace kv
