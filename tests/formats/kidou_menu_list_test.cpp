#include "formats/kidou_menu_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/build_list.h"

namespace kv {
namespace {

// "19,書誌登録" in code page 932.
const std::string kOurLine = "19,\x8F\x91\x8E\x8F\x93\x6F\x98\x5E";

TEST(KidouMenuListTest, Path) {
  EXPECT_EQ(KidouMenuListPath(u"E:", 3), u"E:\\KURAVELGYO\\KIDOU41\\kidoumenu3.txt");
  EXPECT_EQ(KidouMenuListPath(u"", 12), u"\\KURAVELGYO\\KIDOU41\\kidoumenu12.txt");
  EXPECT_EQ(KidouMenuLine(19, u"書誌登録"), u"19,書誌登録");
}

// Other programs' lines keep their bytes: a half-width kana title, a
// byte that is no code page 932 character, blanks, a line of program 190.
TEST(KidouMenuListTest, RewritesOnlyThisProgramsLines) {
  const std::string others5 = "5,\xB6\xC0\xDB\xB8\xDE";  // 5,ｶﾀﾛｸﾞ
  const std::string odd = "7,\x80\xFF odd ";
  const std::string p190 = "190,x";
  struct Case {
    const char* name;
    std::string file;
    int mode;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"entered after the others", others5 + "\r\n" + odd + "\r\n", kKidouMenuEnter,
       others5 + "\r\n" + odd + "\r\n" + kOurLine + "\r\n"},
      {"old line moves to the end", others5 + "\r\n" + kOurLine + "\r\n" + p190 + "\r\n",
       kKidouMenuEnter, others5 + "\r\n" + p190 + "\r\n" + kOurLine + "\r\n"},
      {"removed, the others stay", others5 + "\r\n" + kOurLine + "\r\n" + odd, kKidouMenuRemove,
       others5 + "\r\n" + odd + "\r\n"},
      {"two lines of a crash both go", kOurLine + "\r\n" + others5 + "\r\n19,old\r\n",
       kKidouMenuRemove, others5 + "\r\n"},
      {"leading blanks still name 19", " 19,x\n" + others5, kKidouMenuRemove, others5 + "\r\n"},
      {"no file, remove: empty", "", kKidouMenuRemove, ""},
      {"no file, enter: our line", "", kKidouMenuEnter, kOurLine + "\r\n"},
      {"only ours, remove: empty", kOurLine + "\r\n", kKidouMenuRemove, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RewriteKidouMenuList(c.file, 19, u"書誌登録", c.mode), c.expected);
  }
}

// A lone lead byte, NULs and a lone CR: every line comes back as it was.
TEST(KidouMenuListTest, OddBytesComeBackAsTheyWere) {
  static constexpr char kOdd[] = "\x81\r\n5,a\0b\r\0\0\r\n\x82";
  static constexpr char kExpected[] = "\x81\r\n5,a\0b\r\n\0\0\r\n\x82\r\n";
  const std::string odd(kOdd, sizeof kOdd - 1);
  const std::string expected(kExpected, sizeof kExpected - 1);
  EXPECT_EQ(RewriteKidouMenuList(odd, 19, u"書誌登録", kKidouMenuRemove), expected);
  EXPECT_EQ(NewerBuildListed(odd, 19, 128), 0);
}

TEST(BuildListTest, NewerBuildOfThisProgram) {
  EXPECT_EQ(BuildListPath(u"D:"), u"D:\\KV41\\Menu\\kv41bldlist.txt");
  struct Case {
    std::string file;
    int expected;
  };
  const std::vector<Case> cases = {
      {"19,128\r\n19,130\r\n", 1},
      {"19,128\r\n20,900\r\n", 0},
      {"19\r\n", 0},                      // one field: passed over
      {"19,129,2026/10/01,x\r\n", 1},     // further fields are not read
      {"19,130\r\n19,100\r\n", 1},        // every line is looked at
      {"\"19\",\"131\"\n", 1},            // comma text
      {"19 130\r\n", 1},                  // a blank separates fields too
      {"19,abc\r\n", 0},
      {"", 0},
      {"\x82\xA0,\x82\xA2\r\n19,128", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(NewerBuildListed(c.file, 19, 128), c.expected);
  }
}

}  // namespace
}  // namespace kv
