/*
 * Checks two page readers that search downloaded text for known labels and fill the fields of a
 * FetchedSyosi, along with a count of what they found. Stored pages cover whole layouts, and short
 * inline snippets pin down single rules such as price conversion, classification shortcuts and
 * cut-off input. The addresses the pages are requested from and the small text routines are tested
 * beside them.
 */
#include "formats/bookseller_page.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/books_in_print_page.h"
#include "formats/entry_text.h"
#include "platform/settings.h"
#include "support/fixture_text.h"

namespace kv {
namespace {

using kvtest::GoldenText;

// The value is a reference into the parsed result, so that result has to outlive the list. The
// callers keep it in a local variable.
struct Field {
  const std::u16string& value;
  std::u16string expected;
};

// A failure is reported at this line, not at the caller's, so the printed values have to tell
// which field was wrong.
void ExpectFields(std::initializer_list<Field> fields) {
  for (const Field& f : fields) EXPECT_EQ(f.value, f.expected);
}

TEST(BooksellerPageTest, Addresses) {
  ServiceHost a, b, c;
  ASSERT_TRUE(ParseServiceHost("shop.example", a));
  ASSERT_TRUE(ParseServiceHost("http://127.0.0.1:9000", b));
  ASSERT_TRUE(ParseServiceHost("bip.example", c));
  EXPECT_EQ(BooksellerProductUrl(a, u"9784000000000"),
            "https://shop.example/f/dsg-01-9784000000000");
  EXPECT_EQ(BooksellerPriceUrl(b, u"9784000000000"), "http://127.0.0.1:9000/book/9784000000000");
  // A bare host gets https, while a given scheme and port are kept. Slashes and dots in the number
  // are percent-encoded, so it stays one path segment and cannot climb out of book-details.
  EXPECT_EQ(BooksInPrintUrl(c, u"97/../x"), "https://bip.example/book-details/97%2F%2E%2E%2Fx");
}

TEST(BooksellerPageTest, FullProductPage) {
  const BooksellerResult r = ParseBooksellerText(GoldenText("pages/bookseller_full.html"));
  // The count equals the number of filled fields: 14 are listed below, and writer[1] and syuuroku
  // are empty.
  EXPECT_EQ(r.count, 12);
  const FetchedSyosi& f = r.fields;
  ExpectFields({
      {f.teika, u"1540"},
      {f.title, u"吾輩は猫である"},
      {f.writer[0], u"夏目漱石"},
      {f.writer[1], u""},
      {f.publisher, u"新潮社"},
      {f.bunrui, u"913"},
      {f.formatSize, u"文庫判"},
      {f.pubDate, u"2003.06"},
      {f.pages, u"485p"},
      {f.size, u"16cm"},
      {f.naiyou, u"猫の目から見た人間社会を描く長編小説。"},
      {f.syuuroku, u""},
      {f.mokuzi, u"第一章／第二章"},
      {f.writerProfile, u"夏目漱石1867年生まれ。"},
  });
}

TEST(BooksellerPageTest, PublisherTextTwoAuthorsAndAnItemNameWithBreaks) {
  const BooksellerResult r =
      ParseBooksellerText(GoldenText("pages/bookseller_publisher_text.html"));
  const FetchedSyosi& f = r.fields;
  ExpectFields({
      // The head's title element is cut away with the head.
      {f.title, u"上巻／下巻－新版"},
      {f.writer[0], u"著者一"},
      {f.writer[1], u"著者二"},
      {f.bunrui, u"726.6"},
      // The description came from the publisher's text, so it is not also
      // the included works.
      {f.naiyou, u"出版社の紹介文です。"},
      {f.syuuroku, u""},
      {f.teika, u""},
  });
  EXPECT_EQ(r.count, 5);
}

// The page adds to fields that another source may have filled already. The first author is found
// but not stored, and the second still goes to writer[1] instead of moving up.
TEST(BooksellerPageTest, RowsFillOnlyEmptyFieldsAndWriterTwoIsTheSecondAuthor) {
  FetchedSyosi f;
  f.writer[0] = u"国会の著者";
  const std::u16string page = GoldenText("pages/bookseller_publisher_text.html");
  ParseBooksellerPage(page, f);
  EXPECT_EQ(f.writer[0], u"国会の著者");
  EXPECT_EQ(f.writer[1], u"著者二");
}

TEST(BooksellerPageTest, ClassificationShortcutsAndTitleRules) {
  struct Case {
    std::u16string page;
    // The shortcuts E and C apply to the text as it stands on the page. A K is dropped afterwards,
    // so "EK" ends as "E" and is not turned into 726.6.
    std::u16string bunrui;
  } cases[] = {
      {u"<li>NDC分類 E</li>", u"726.6"},
      {u"<li>NDC分類 C</li>", u"726.1"},
      {u"<li>NDC分類 K913</li>", u"913"},
      {u"<li>NDC分類 EK</li>", u"E"},
      {u"<li>NDC分類 </li>", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseBooksellerText(c.page).fields.bunrui, c.bunrui);

  // A title element without a space before its first tag gives no title.
  EXPECT_EQ(ParseBooksellerText(u"<title>題名</title> x").fields.title, u"");
  const auto t = ParseBooksellerText(u"<title>題名 / 著者 - 出版</title>");
  // " / " ends the title and " - " ends the author.
  EXPECT_EQ(t.fields.title, u"題名");
  EXPECT_EQ(t.fields.writer[0], u"著者");
  // An unreadable price is 0, and counts.
  const auto price = ParseBooksellerText(u"&yen;abc");
  EXPECT_EQ(price.fields.teika, u"0");
  EXPECT_EQ(price.count, 1);
  // The price window is ten units wide.
  EXPECT_EQ(ParseBooksellerText(u"&yen;99999999999999999999999").fields.teika, u"9999999999");
}

TEST(BooksellerPageTest, NoSuchProductGivesNothing) {
  const auto r = ParseBooksellerText(GoldenText("pages/bookseller_no_product.html"));
  EXPECT_EQ(r.count, 0);
  // Compared with a default-constructed value, so a field filled by accident shows up even if it
  // is not named here.
  EXPECT_EQ(r.fields, FetchedSyosi{});
}

// The price with tax is turned into one without: 1,100 × 10 / 11 = 1000, and 10 gives 9.09, cut to
// 9. A 1 falls to 0 and counts as no price, as does an amount without "(税込)". Too many digits stop
// at the largest 64-bit value, 9223372036854775807, and 10/11 of that is the long number below.
TEST(BooksellerPageTest, PricePage) {
  struct Case {
    std::u16string page;
    std::u16string teika;
    int count;
  } cases[] = {
      {GoldenText("pages/bookseller_price.html"), u"1500", 1},
      {u"<dt>価格</dt><dd>￥1,100(税込)</dd>", u"1000", 1},
      {u"<dt>価格</dt><dd>￥10(税込)</dd>", u"9", 1},
      {u"<dt>価格</dt><dd>￥1(税込)</dd>", u"", 0},
      {u"<dt>価格</dt><dd>￥1,650</dd>", u"", 0},
      {u"<dt>価格</dt><dd>￥999999999999999999999(税込)</dd>", u"8384883669867978006", 1},
  };
  for (const Case& c : cases) {
    const auto r = ParseBooksellerPriceText(c.page);
    EXPECT_EQ(r.fields.teika, c.teika);
    EXPECT_EQ(r.count, c.count);
  }
}

TEST(BooksellerPageTest, HostilePages) {
  const std::u16string full = GoldenText("pages/bookseller_full.html");
  // Cuts the page at every fifth unit, often inside a tag or label. There is nothing to compare;
  // the parser just has to return without reading past the end.
  for (size_t n = 0; n < full.size(); n += 5) ParseBooksellerText(full.substr(0, n));
  // The date window starting before the page begins at its first unit.
  EXPECT_EQ(ParseBooksellerText(u">（2003/06発売）").fields.pubDate, u"2003.06");
  EXPECT_EQ(ParseBooksellerText(u"").count, 0);
}

TEST(BooksInPrintPageTest, FullPage) {
  const BooksInPrintResult r = ParseBooksInPrintText(GoldenText("pages/books_in_print_full.html"));
  // One for each of the nine fields below. Unlike the bookseller's reader, this one keeps the
  // comma in the price and leaves the "p" off the pages.
  EXPECT_EQ(r.count, 9);
  const FetchedSyosi& f = r.fields;
  ExpectFields({
      {f.title, u"吾輩は猫である"},
      {f.writer[0], u"夏目　漱石"},
      {f.publisher, u"新潮社"},
      {f.naiyou, u"猫の目から見た人間社会を描く長編小説。"},
      {f.writerProfile, u"夏目漱石1867年生まれ"},
      {f.hanb, u"四六判"},
      {f.pages, u"485"},
      {f.teika, u"1,500"},
      {f.pubDate, u"2020.05"},
  });
}

// The count here is of labels found, not of fields filled, so it can exceed the number of values
// that are usable.
TEST(BooksInPrintPageTest, BreakMarkBeforeTheProfileAndLabelsCountedWithoutValues) {
  const BooksInPrintResult r =
      ParseBooksInPrintText(GoldenText("pages/books_in_print_break_mark.html"));
  EXPECT_EQ(r.fields.naiyou, u"前半の紹介。");
  EXPECT_EQ(r.fields.title, u"別の本");
  // title, description, profile, and the empty format; the price has no "円".
  EXPECT_EQ(r.count, 4);
  EXPECT_EQ(r.fields.hanb, u"");
  // A title label without its separator still counts.
  const auto bare = ParseBooksInPrintText(u"<title>題名</title>");
  EXPECT_EQ(bare.count, 1);
  EXPECT_EQ(bare.fields.title, u"");
}

// Removing the inner <br> from "<b<br>r>" joins the rest into a new <br>, which must go as well,
// so one pass is not enough. HalveText keeps half the units and adds "…": four units leave two,
// while three units that start with a surrogate pair leave none, because a cut after one would
// split the pair.
TEST(BooksInPrintPageTest, SmallTextRoutines) {
  EXPECT_EQ(NormalizePubDate(u"2020年05月"), u"2020.05");
  EXPECT_EQ(NormalizePubDate(u"2020年"), u"2020.");
  EXPECT_EQ(StripSpacesAndBreaks(u"\n a b<br>c<b<br>r>"), u"abc");
  EXPECT_EQ(HalveText(u"あいうえ"), u"あい…");
  EXPECT_EQ(HalveText(u""), u"…");
  EXPECT_EQ(HalveText(u"\xD83D\xDE00" u"a"), u"…");
}

}  // namespace
}  // namespace kv
