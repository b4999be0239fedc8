// The side registers' pure formats: the new-arrivals record byte for byte,
// the queue's reasons, line forms, old records and merge, the duplicate-copy
// member and key rules, the web-holdings keys, buckets and pending entries,
// and the transfer settings with their descrambling.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formats/hukuhon_files.h"
#include "formats/saitouroku_queue.h"
#include "formats/sintyaku_record.h"
#include "formats/web_share_settings.h"
#include "formats/websyozou_line.h"
#include "platform/byte_lines.h"
#include "platform/cp932.h"
#include "platform/text.h"

namespace kv {
namespace {

// Builds expected bytes independently of the encoder: the low n bytes of v, lowest first. Le(2024,
// 2) is E8 07, because 2024 is 0x07E8, and -1 in two bytes gives FF FF.
std::string Le(int64_t v, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

TEST(SintyakuRecordTest, ThirtyTwoBytesLittleEndian) {
  const SintyakuRecord r{123456, 2024, 2023, 10, 3, 2};
  // One 4-byte number, five 2-byte numbers and 18 zero bytes make 4 + 10 + 18 = 32.
  const std::string expected = Le(123456, 4) + Le(2024, 2) + Le(2023, 2) + Le(10, 2) +
                               Le(3, 2) + Le(2, 2) + std::string(18, '\0');
  EXPECT_EQ(EncodeSintyakuRecord(r), expected);
  EXPECT_EQ(DecodeSintyakuRecord(expected), r);
  // Bytes 4 and 5 hold the second field, so -1 has to survive as a signed 16-bit value.
  EXPECT_EQ(EncodeSintyakuRecord(SintyakuRecord{1, -1, 0, 10, 0, 0}).substr(4, 2), "\xFF\xFF");
}

TEST(SaitourokuQueueTest, ReasonTextsInTheirPlaceOrder) {
  struct Case {
    int code1, code2, done;
    bool old;
    std::u16string_view text;
  } cases[] = {
      {101, 1100, 0, false, u"/受入日不明/分類不明/個別館不足/近刊/"},
      {11, 0, 0, false, u"/費目不明/分類不明/"},
      {1110, 0, 0, false, u"/登録番号不在/費目不明/受入日不明/"},
      {0, 2, 0, false, u"/OPAC再検索/"},
      {0, 11, 0, true, u"/書誌なし/NDL再検索/"},
      {11, 0, 1, false, u"再登録済み"},
  };
  // The first code is read digit by digit, and the text does not follow the digits' order:
  // thousands, tens, hundreds, then units. So 1110 names its tens reason before its hundreds
  // reason, and 101 names hundreds, then units. Reasons from the second code follow. A set done
  // flag replaces all of it with the single done text.
  for (const Case& c : cases) {
    EXPECT_EQ(SaitourokuReasonText(c.code1, c.code2, c.done, c.old), c.text) << c.code1;
  }
  EXPECT_EQ(SaitourokuCode2(0, u"メモ OPAC再検索"), 1);
  EXPECT_EQ(SaitourokuCode2(1, u"近刊図書 NDL再検索 OPAC再検索 書誌なし図書"), 1112);
}

TEST(SaitourokuQueueTest, LoaderForms) {
  // The number is padded to six digits, and a line of five fields gets its reason text from the
  // codes: 11 has a tens and a units digit, so two reasons appear.
  EXPECT_EQ(*SaitourokuDisplayForm(u"57,11,0,4834000111,0"),
            u"000057,11,0,4834000111,0,/費目不明/分類不明/");
  // With the done flag at 1, whatever follows the fifth field is replaced by the done text.
  EXPECT_EQ(*SaitourokuDisplayForm(u"57,11,0,,1,x,y"), u"000057,11,0,,1,再登録済み");
  // An open line that already has its sixth field keeps it, even where the codes would give
  // another text.
  EXPECT_EQ(*SaitourokuDisplayForm(u"000057,11,0,,0,/as-is/"), u"000057,11,0,,0,/as-is/");
  // Fewer than five fields give no line at all, and the caller has to drop the entry.
  EXPECT_FALSE(SaitourokuDisplayForm(u"57,11,0,0"));
  EXPECT_FALSE(SaitourokuDisplayForm(u""));
  // Marking done sets the fifth field to 1 and swaps the reason text; the number, codes and fourth
  // field stay.
  EXPECT_EQ(*SaitourokuDoneLine(u"000057,11,0,isbn,0,/費目不明/"), u"000057,11,0,isbn,1,再登録済み");
  EXPECT_FALSE(SaitourokuDoneLine(u"1,2,3"));
}

TEST(SaitourokuQueueTest, OldRecordsAndACutLastRecord) {
  // An old record is 4 + 4 + 2 + 2 + 20 = 32 bytes: number, first code, second code, done flag and
  // a tail. The tail of x characters does not reach the line, whose fourth field stays empty.
  std::string bytes = Le(12, 4) + Le(101, 4) + Le(1, 2) + Le(0, 2) + std::string(20, 'x');
  bytes += Le(13, 4) + Le(0, 4) + Le(0, 2) + Le(1, 2) + std::string(20, '\0');
  // One byte short of a whole record, so it must be dropped rather than decoded.
  bytes += std::string(31, '\0');
  EXPECT_EQ(DecodeOldSaitourokuFile(bytes),
            (std::vector<std::u16string>{u"000012,101,1,,0,/受入日不明/分類不明/NDL再検索/",
                                         u"000013,0,0,,1,再登録済み"}));
}

TEST(SaitourokuQueueTest, MergeKeepsAnotherTerminalsLinesAndAppliesOwnChanges) {
  std::vector<ByteLine> file = {MakeByteLine(u"000005,1,0,,0,/分類不明/"),
                                MakeByteLine(u"9,10,0,,0"),  // another terminal's append
                                {u"000007,1,0,\uFFFD,0,/分類不明/", "000007,1,0,\x81,0,/\x95\xaa\x97\xde\x95\x73\x96\xbe/"}};
  // The operations are applied to the lines now in the file, not to an older copy, so lines added
  // elsewhere survive. Removing a line that has already gone is no error and changes nothing.
  const std::vector<SaitourokuOp> ops = {
      {SaitourokuOp::kMarkDone, u"000005,1,0,,0,/分類不明/"},
      {SaitourokuOp::kAppend, u"11,1,0,,0"},
      {SaitourokuOp::kRemove, u"000099,1,0,,0,/gone elsewhere/"},
  };
  const std::vector<ByteLine> merged = MergeSaitourokuQueue(file, ops);
  // Asserted because the checks below index four lines.
  ASSERT_EQ(merged.size(), 4u);
  EXPECT_EQ(merged[0].text, u"000005,1,0,,1,再登録済み");
  // The foreign line is brought to the display form, with six digits and a reason, while the line
  // appended by this merge is kept as given.
  EXPECT_EQ(merged[1].text, u"000009,10,0,,0,/費目不明/");
  EXPECT_EQ(merged[2].bytes, file[2].bytes);  // kept byte for byte
  EXPECT_EQ(merged[3].text, u"11,1,0,,0");
}

TEST(HukuhonFilesTest, GroupTextsThatNameAFile) {
  EXPECT_EQ(ParseHukuGroupText(u"7"), 7);
  EXPECT_EQ(ParseHukuGroupText(u"999"), 999);
  // The number becomes part of a file name, so only 1 to 999 in plain ASCII digits is accepted. A
  // leading zero is refused too, so "07" cannot stand for group 7.
  for (std::u16string_view bad : {u"", u"0", u"07", u"1000", u"..", u"1/", u"1\\2", u"１"}) {
    EXPECT_FALSE(ParseHukuGroupText(bad)) << ToUtf8(bad);
  }
  EXPECT_EQ(HukuhonBasePath(u"D:", 12), u"D:\\KURAVELDAT\\複本41\\HUKUBASE12.txt");
  EXPECT_EQ(HukuhonCopyPath(u"D:", 12), u"D:\\KURAVELDAT\\複本41\\HUKU12.txt");
}

TEST(HukuhonFilesTest, FreeCopyNumbers) {
  // Lines that begin with a letter are not copies. Numbers 1, 2 and 4 are taken, so the lowest gap
  // is 3, and 250 does not affect the search.
  EXPECT_EQ(FreeHukuCopyNumber({u"a,1", u"b,0", u"1,5,0", u"2,6,0", u"4,7,0", u"250,8,0"}), 3);
  std::vector<std::u16string> full;
  for (int i = 1; i <= 100; ++i) full.push_back(IntText(i) + u",1,0");
  // With copies 1 to 100 all taken the result is 0, so callers must treat 0 as "none free" and not
  // as a copy number.
  EXPECT_EQ(FreeHukuCopyNumber(full), 0);
}

TEST(HukuhonFilesTest, MemberLineUpdates) {
  struct Case {
    std::vector<std::u16string> before, after;
    int changed;
  } cases[] = {
      {{u"2,57,0"}, {u"2,57,0"}, 0},
      {{u"2,80,0"}, {u"2,57,0"}, 1},
      {{u"1,57,0"}, {u"", u"2,57,0"}, 1},
      {{u"2,80,0,x"}, {u"2,57,0"}, 1},
      {{u"3,80,0,x"}, {u"3,80,0", u"2,57,0"}, 1},
      // A header naming group 57 is not the item's member line.
      {{u"a,57", u"b,0"}, {u"a,57", u"b,0", u"2,57,0"}, 1},
  };
  for (Case& c : cases) {
    std::vector<std::u16string> lines = c.before;
    // A copy line reads copy number, item number, flag. If the item stands under another copy
    // number, that line is blanked, not erased, and the new line is appended. Extra fields are
    // trimmed, even on lines of other copies. The result is 1 for a change however many lines it
    // touched, and 0 when the text already fits.
    EXPECT_EQ(UpdateHukuhonCopyLine(lines, 2, 57), c.changed);
    EXPECT_EQ(lines, c.after);
  }
}

TEST(HukuhonFilesTest, RemovalAndReservedGroups) {
  std::vector<std::u16string> lines = {u"a,3", u"d,1", u"1,12,0", u"", u"1,123,0", u"1,12,0,x"};
  bool reserved = false;
  // Whole fields are compared, so item 12 does not match 123, and a trailing extra field does not
  // protect a line. Both matches go, and the blank line stays.
  EXPECT_EQ(RemoveHukuhonEntry(lines, 1, 12, reserved), 2);
  EXPECT_TRUE(reserved);
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"a,3", u"d,1", u"", u"1,123,0"}));
}

TEST(HukuhonFilesTest, BaseKeysRefreshAndAppend) {
  std::vector<std::u16string> lines = {u"0,4", u"1,old", u"3,古い書名"};
  // Keys are numbered from 1 by position. The first and third refresh their lines, the empty
  // second is skipped without adding a line, and the fourth is appended.
  EXPECT_EQ(UpdateHukubaseKeys(lines, {u"978", u"", u"新しい書名", u"913"}), 1);
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"0,4", u"1,978", u"3,新しい書名", u"4,913"}));
  EXPECT_EQ(UpdateHukubaseKeys(lines, {}), 0);
}

TEST(WebsyozouLineTest, BookKeys) {
  // Dropping the hyphens, the 9784 or 4 prefix and the last character leaves the eight characters
  // of the key. A hyphen pattern other than the full ones is refused, as the 14-character text
  // below shows.
  EXPECT_EQ(IsbnKey(u"978-4-ab-cdefgh-z"), u"abcdefgh");
  EXPECT_EQ(IsbnKey(u"9784abcdefghz"), u"abcdefgh");
  EXPECT_EQ(IsbnKey(u"4abcdefghz"), u"abcdefgh");
  EXPECT_EQ(IsbnKey(u"4-abc-defgh-z"), u"abcdefgh");
  EXPECT_FALSE(IsbnKey(u"978-4abcdefghz"));
  // This has the right length of 13, but the key would contain dots and slashes, and keys become
  // parts of a file path.
  EXPECT_FALSE(IsbnKey(u"9784../..//hz"));
  // Eight digits are padded with zeros to ten, so short and long record numbers share one key
  // length.
  EXPECT_EQ(RecordIdKey(u"12345678"), u"0012345678");
  EXPECT_EQ(RecordIdKey(u"1234567890"), u"1234567890");
  EXPECT_EQ(RecordIdKey(u"..\\..\\ab"), u"0000000000");  // read as the number 0
  for (std::u16string_view bad : {u"12345", u"12345678901", u"-12345", u"ab/cdefghi"}) {
    EXPECT_FALSE(RecordIdKey(bad)) << ToUtf8(bad);
  }
  EXPECT_EQ(ZenkokuKey(u"21234567"), u"21234567");
  EXPECT_FALSE(ZenkokuKey(u"2123/567"));
  // With all three texts usable, the record number key comes first and the ISBN key second, and
  // the zenkoku key is left out. It does come out when the other two texts are empty.
  const auto keys = WebsyozouKeys(u"4abcdefghz", u"21234567", u"12345678");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].kind, WebsyozouKeyKind::kRecordId);
  EXPECT_EQ(keys[1].kind, WebsyozouKeyKind::kIsbn);
  EXPECT_EQ(WebsyozouKeys(u"", u"21234567", u"")[0].kind, WebsyozouKeyKind::kZenkoku);
}

TEST(WebsyozouLineTest, BucketPathsAndTheirShape) {
  const WebsyozouRoot drive{false, u"Z", u""};
  const WebsyozouRoot ftp{true, u"", u"/base5"};
  // The path is cut from the key's end: abcdefgh gives gh, then ef, then d with a zero in front.
  // Record number keys take two zeros and zenkoku keys three, so different kinds of key with the
  // same digits do not meet in one bucket file.
  EXPECT_EQ(WebsyozouBucketPath({WebsyozouKeyKind::kIsbn, u"abcdefgh"}, drive),
            u"Z:\\DATA\\gh\\ef\\0d");
  EXPECT_EQ(WebsyozouBucketPath({WebsyozouKeyKind::kRecordId, u"0012345678"}, WebsyozouRoot{true, u"", u""}),
            u"data/78/56/004");
  EXPECT_EQ(WebsyozouBucketPath({WebsyozouKeyKind::kZenkoku, u"21234567"}, ftp),
            u"/base5/data/67/45/0003");
  EXPECT_TRUE(IsWebsyozouBucketPath(u"Z:\\DATA\\gh\\ef\\0d", drive));
  EXPECT_TRUE(IsWebsyozouBucketPath(u"/base5/data/67/45/0003", ftp));
  // A path without the base folder is accepted too, even though this root has one.
  EXPECT_TRUE(IsWebsyozouBucketPath(u"data/67/45/0003", ftp));
  // Each path breaks the shape in one way: a parent step, an extra level, another folder, an empty
  // last part, a drive that is not a letter, or a server name.
  for (std::u16string_view bad : {u"Z:\\DATA\\..\\ef\\0d", u"Z:\\DATA\\gh\\ef\\0d\\x", u"Z:\\etc\\gh\\ef\\0d",
                                  u"Z:\\DATA\\gh\\ef\\", u"1:\\DATA\\gh\\ef\\0d", u"\\\\srv\\DATA\\gh\\ef\\0d"}) {
    EXPECT_FALSE(IsWebsyozouBucketPath(bad, drive)) << ToUtf8(bad);
  }
  for (std::u16string_view bad : {u"data/../ef/0d", u"/etc/data/gh/ef/0d", u"data/gh/ef/0d/x", u"data/g/ef/0d"}) {
    EXPECT_FALSE(IsWebsyozouBucketPath(bad, ftp)) << ToUtf8(bad);
  }
}

TEST(WebsyozouLineTest, MergeReplacesInPlaceOrAppends) {
  std::vector<ByteLine> bucket = {MakeByteLine(u"abcdefgh,000001,001,0012,30"),
                                  {u"other\uFFFD", "other\x81"}};
  // The third argument is the start that identifies a line. The first call finds it and replaces
  // the line where it stands; the second finds none and appends.
  MergeWebsyozouLine(bucket, u"abcdefgh,000001,001,0012,00", u"abcdefgh,000001,001");
  MergeWebsyozouLine(bucket, u"abcdefgh,000002,001,0012,30", u"abcdefgh,000002,001");
  // The byte 81 must come back unchanged, which holds only if untouched lines are joined from
  // their bytes and not from their decoded text.
  EXPECT_EQ(JoinByteLines(bucket),
            "abcdefgh,000001,001,0012,00\r\nother\x81\r\nabcdefgh,000002,001,0012,30\r\n");
}

TEST(WebsyozouLineTest, PendingEntries) {
  // The first field is the bucket path and the other five form the line to store. Its first three
  // fields are the match key, so a later entry with another level replaces the same line. Exactly
  // six fields are needed; five or seven are refused below.
  const auto e = ParseWebsyozouPendingEntry(u"data/gh/ef/0d,abcdefgh,002005,001,0012,10");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->path, u"data/gh/ef/0d");
  EXPECT_EQ(e->line, u"abcdefgh,002005,001,0012,10");
  EXPECT_EQ(e->matchKey, u"abcdefgh,002005,001");
  EXPECT_EQ(e->accession, 2005);
  EXPECT_EQ(e->level, 10);
  EXPECT_FALSE(ParseWebsyozouPendingEntry(u"a,b,c,d,e"));
  EXPECT_FALSE(ParseWebsyozouPendingEntry(u"a,b,c,d,e,f,g"));
}

// Made-up tables for the tests only.
constexpr char kTables[] = "!#$%&()*+=\nzyxwvutsrqponmlkjihgfedcba\nMNBVCXZLKJHGFDSAPOIUYTREWQ\n";

TEST(WebShareSettingsTest, DescrambleTables) {
  const auto t = ParseDescrambleTables(kTables);
  ASSERT_TRUE(t);
  // The hyphen stands in none of the tables and passes through unchanged.
  EXPECT_EQ(DescrambleSetting(u"%&zM-", 0, *t), u"34aA-");
  // Here the second argument is 1 and the text comes back as it was, as it does further down with
  // empty tables.
  EXPECT_EQ(DescrambleSetting(u"ryzM", 1, *t), u"ryzM");
  EXPECT_EQ(DescrambleSetting(u"", 0, *t), u"");
  EXPECT_EQ(DescrambleSetting(u"ryzM", 0, DescrambleTables{}), u"ryzM");
  // Tables are refused when they are empty, when the second and third lines are too short, when a
  // character repeats, or when a fourth line follows.
  for (const char* bad : {"", "qwertyuiop\nabc\nABC\n", "qwertyuioq\nzyxwvutsrqponmlkjihgfedcba\nMNBVCXZLKJHGFDSAPOIUYTREWQ\n",
                          "qwertyuiop\nzyxwvutsrqponmlkjihgfedcba\nMNBVCXZLKJHGFDSAPOIUYTREWQ\nextra\n"}) {
    EXPECT_FALSE(ParseDescrambleTables(bad)) << bad;
  }
}

TEST(WebShareSettingsTest, KeysAndTheStatusLine) {
  const auto t = *ParseDescrambleTables(kTables);
  // Each line is a setting number and its value. Malformed lines and unknown numbers are passed
  // over without spoiling the rest. The region code 12 is padded to 0012, while its label keeps
  // the digits as given.
  WebShareSettings s = ParseWebShareSettings(
      {u"3,2", u"1,1", u"4,15", u"5,12,north", u"5,13", u"11,ftp.example", u"12,kv", u"13,%&zM",
       u"15,abcd", u"x", u"99,ignored"},
      t);
  EXPECT_EQ(s.ftpModeFlag, 1);
  EXPECT_EQ(s.websyozouMode, 2);
  EXPECT_EQ(s.webDisplayLevel, 0);
  EXPECT_EQ(s.webRegionCode, u"0012");
  EXPECT_EQ(s.regionLabel, u"12:north");
  EXPECT_EQ(s.ftpPassword, u"34aA");
  EXPECT_TRUE(s.webBasePath.empty());
  EXPECT_EQ(WebModeStatusText(s), u"FTPサーバー / URL＝ ftp.example / 自動転送");
  s = ParseWebShareSettings({u"3,7", u"2,Z", u"15,/abcde"}, t);
  // Mode 7 is not kept and reads as 0, which the status line shows as transfer stopped.
  EXPECT_EQ(s.websyozouMode, 0);
  EXPECT_EQ(s.webBasePath, u"/abcde");
  EXPECT_EQ(WebModeStatusText(s), u"共有サーバー / 転送ドライブ Z: / 転送中止");
}

TEST(WebShareSettingsTest, ModeLineKeepsOtherBytes) {
  // The last line holds a two-byte CP932 character that must come through unchanged, because only
  // mode lines may be rewritten.
  std::vector<ByteLine> lines = SplitByteLines("2,Z\r\n3,1\r\n13,\x81\x40\r\n");
  PutWebsyozouModeLine(lines, 2);
  EXPECT_EQ(JoinByteLines(lines), "2,Z\r\n3,2\r\n13,\x81\x40\r\n");
  lines.clear();
  // With no mode line to change, one is added.
  PutWebsyozouModeLine(lines, 3);
  EXPECT_EQ(JoinByteLines(lines), "3,3\r\n");
}

TEST(WebShareSettingsTest, ModeSavedReadsBackWithTwoModeLines) {
  // The last mode line is the one read, so every one of them takes the mode.
  std::vector<ByteLine> lines = SplitByteLines("3,1\r\n2,Z\r\n3,2\r\n");
  PutWebsyozouModeLine(lines, 3);
  EXPECT_EQ(JoinByteLines(lines), "3,3\r\n2,Z\r\n3,3\r\n");
  std::vector<std::u16string> texts;
  for (const ByteLine& line : lines) texts.push_back(line.text);
  // Reads the result back through the parser, so this test breaks if the writer and the parser
  // stop agreeing on which line counts. Empty tables are enough, as there is nothing to
  // descramble.
  EXPECT_EQ(ParseWebShareSettings(texts, {}).websyozouMode, 3);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Every parser of outside input takes any bytes or text without failing and
// keeps its promises (a sound key, a bucket's shape, whole records).
TEST(SideRegisterParsersTest, AnyInputIsTakenSafely) {
  // A fixed seed starts the generator at the same point in each run, so a failing round can be
  // repeated.
  std::mt19937 random(7);
  // The alphabet favours what the parsers split on or refuse: commas, slashes, dots, quotes, line
  // ends, a full-width space, the replacement character and a lone surrogate.
  const std::u16string alphabet = u"0123456789abcXYZ-,/\\.: \"\r\n\x3000漢\xFFFD\xD800";
  auto text = [&](size_t max) {
    std::u16string t;
    const size_t n = std::uniform_int_distribution<size_t>(0, max)(random);
    for (size_t i = 0; i < n; ++i) {
      t += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
    }
    return t;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::u16string a = text(20), b = text(20), c = text(20);
    for (const WebsyozouKey& key : WebsyozouKeys(a, b, c)) {
      // Whatever the input, a key that comes out must be sound at its fixed length: ten for record
      // numbers, eight for the other kinds.
      EXPECT_TRUE(IsSoundBookKey(key.text, key.kind == WebsyozouKeyKind::kRecordId ? 10 : 8));
      const WebsyozouRoot root{true, u"", u""};
      // Ties the builder to the checker: any path made from a sound key has to pass the shape
      // test.
      EXPECT_TRUE(IsWebsyozouBucketPath(WebsyozouBucketPath(key, root), root));
    }
    // Results are dropped here and in many calls below, which only have to return normally on any
    // input.
    IsWebsyozouBucketPath(a, WebsyozouRoot{false, u"Z", u""});
    // The joined text can gain more commas from a, b and c, so now and then it has the six fields
    // needed to parse.
    if (auto e = ParseWebsyozouPendingEntry(a + u"," + b + u"," + c)) {
      EXPECT_FALSE(e->line.empty());
    }
    // Encoding to CP932 and splitting again gives the merge lines with both bytes and text, as a
    // file would.
    std::vector<ByteLine> bucket = SplitByteLines(EncodeCp932(a + u"\r\n" + b));
    MergeWebsyozouLine(bucket, c, b);
    SaitourokuDisplayForm(a + u"," + b);
    SaitourokuDoneLine(a + u"," + b + u"," + c);
    MergeSaitourokuQueue(SplitByteLines(EncodeCp932(a + u"\n" + b)),
                         {{SaitourokuOp::kRemove, b}, {SaitourokuOp::kMarkDone, a}});
    ParseHukuGroupText(a);
    std::vector<std::u16string> lines = {a, b, c};
    UpdateHukuhonCopyLine(lines, LeadingInt(a), LeadingInt(b));
    bool reserved = false;
    RemoveHukuhonEntry(lines, LeadingInt(c), LeadingInt(a), reserved);
    UpdateHukubaseKeys(lines, {a, b, c, a});
    FreeHukuCopyNumber(lines);
    ParseWebShareSettings({a, b, c, u"13," + a, u"5," + b + u"," + c}, {});
    ParseDescrambleTables(ToUtf8(a + u"\n" + b + u"\n" + c));
    const std::string bytes = EncodeCp932(a + b + c);
    // Only whole 32-byte records count, so 65 bytes give two and a shorter rest is ignored.
    EXPECT_EQ(DecodeOldSaitourokuFile(bytes).size(), bytes.size() / 32);
    // The decoder is called only with at least one full record, so the length check stays with the
    // caller.
    if (bytes.size() >= kSintyakuRecordBytes) DecodeSintyakuRecord(bytes);
  }
}

}  // namespace
}  // namespace kv
