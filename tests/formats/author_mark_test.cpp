#include "formats/author_mark.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"

namespace kv {
namespace {

TEST(PriceAuthorMarkTest, MarkAfterTheFirstSlash) {
  struct Case {
    std::u16string reading;
    std::u16string name;
    std::optional<std::u16string> mark;
  };
  const std::vector<Case> cases = {
      {u"ヤマダ/タロウ", u"", u"タロ"},
      {u"ヤマダ/タ", u"", u"タ"},  // one character after the "/"
      {u"a/b/c", u"", u"b/"},
      {u"ヤマダ/", u"", u""},      // the "/" ends the text: an empty mark
      {u"ヤマダ", u"山田/ヤマ", std::nullopt},  // a reading is used even without "/"
      {u"", u"山田/ヤマダ", u"ヤマ"},            // no reading: the name
      {u"", u"山田", std::nullopt},
      {u"", u"", std::nullopt},
      {u"/\U00020BB7x", u"", u"\U00020BB7"},  // one character of two units
      {u"/ア\U00020BB7", u"", u"ア"},          // a pair is never split
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TosyoKigouFromAuthor(c.reading, c.name), c.mark)
        << ToUtf8(c.reading) << " " << ToUtf8(c.name);
  }
}

}  // namespace
}  // namespace kv
