/*
 * Runs saved pages and short handmade texts through the address builders and text scanners for a
 * search service and its identifier service. A result page is cut to its hit list and scanned for
 * record identifiers; a detail page first has its markup rewritten into short marks, and the row
 * parser then finds the values between them. Those values go into a record the caller supplies,
 * which may already hold some, and the parser returns a count of what it took. The authority and
 * record links in that record are built from the host passed in.
 */
#include "formats/ndl_search_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/settings.h"
#include "support/fixture_text.h"

namespace kv {
namespace {

using kvtest::GoldenText;

// EXPECT is used because ASSERT returns without a value, which does not compile in a function that
// returns one. After a failed parse the test goes on with whatever the host then holds.
ServiceHost Host(const char* text) {
  ServiceHost h;
  EXPECT_TRUE(ParseServiceHost(text, h));
  return h;
}

TEST(NdlSearchPageTest, Addresses) {
  const ServiceHost search = Host("https://ndl.example:8443");
  EXPECT_EQ(NdlSearchUrl(search, u"9784000000000"),
            "https://ndl.example:8443/bib?cs=marc&display=panel&from=0&size=20&keyword="
            "9784000000000&f-mt=dtbook&f-doc_style=paper&f-ht=ndl&f-ht=library");
  // A typed "&" or "#" cannot add a query key or cut the query.
  EXPECT_EQ(NdlSearchUrl(search, u"1&f-ht=x#"),
            "https://ndl.example:8443/bib?cs=marc&display=panel&from=0&size=20&keyword="
            "1%26f%2Dht%3Dx%23&f-mt=dtbook&f-doc_style=paper&f-ht=ndl&f-ht=library");
  // The path part is encoded less strictly than the keyword: hyphen and dot stay, while a slash or
  // question mark is encoded. R1/../x?y therefore remains a single path segment and cannot lead to
  // another page.
  EXPECT_EQ(NdlDetailUrl(search, u"R100000002-I000000001"),
            "https://ndl.example:8443/books/R100000002-I000000001");
  EXPECT_EQ(NdlDetailUrl(search, u"R1/../x?y"), "https://ndl.example:8443/books/R1%2F..%2Fx%3Fy");

  // The identifier service keeps its own schemes whatever the setting says.
  const ServiceHost id = Host("https://id.example:81");
  // Both addresses use http although the host was given with https; the host name and port 81 are
  // taken over.
  EXPECT_EQ(NdlAuthorityUrl(id, u"00054222"), u"http://id.example:81/auth/entity/00054222");
  EXPECT_EQ(NdlRecordUri(id, u"000000017891"), u"http://id.example:81/bib/000000017891");
  // The heading is cut at ∥, so just the name before it is searched. It is encoded as UTF-8 bytes:
  // 山 becomes %E5%B1%B1.
  EXPECT_EQ(NdlAuthoritySearchUrl(id, u"山田太郎∥ヤマダタロウ"),
            u"https://id.example:81/auth/ndla/?qw=%E5%B1%B1%E7%94%B0%E5%A4%AA%E9%83%8E&g=all");
  // An empty host gives an empty address, not one that lacks its host part.
  EXPECT_EQ(NdlAuthorityUrl(ServiceHost{}, u"1"), u"");
  EXPECT_EQ(NdlAuthoritySearchUrl(ServiceHost{}, u"x"), u"");
}

TEST(NdlSearchPageTest, HitLists) {
  struct Case {
    const char* file;
    std::vector<std::u16string> ids;
  } cases[] = {
      // The same record linked twice in a row is one; the header's link lies
      // before the list and is not looked at.
      {"pages/ndl_search_one_hit.html", {u"R100000002-I000000001"}},
      {"pages/ndl_search_two_hits.html", {u"R100000002-I000000001", u"R100000002-I000000002"}},
      {"pages/ndl_search_no_hit.html", {}},
  };
  for (const Case& c : cases) {
    const std::u16string page = GoldenText(c.file);
    // The list has to be cut out before the scan, since the scanner takes record links wherever
    // they stand in its text.
    EXPECT_EQ(ParseNdlHitList(NdlHitListText(page)), c.ids) << c.file;
    EXPECT_FALSE(IsNdlMaintenancePage(page));
  }
  EXPECT_TRUE(IsNdlMaintenancePage(GoldenText("pages/ndl_search_maintenance.html")));
  // The bare word is not enough, so a page that merely contains it does not count as a maintenance
  // page.
  EXPECT_FALSE(IsNdlMaintenancePage(u"Maintenance"));
}

TEST(NdlSearchPageTest, HitListEdges) {
  // A link with neither quote nor space within 30 units is skipped; A B A
  // are three records; at most five are collected.
  EXPECT_EQ(ParseNdlHitList(u"/books/R123456789012345678901234567890123</a>"),
            std::vector<std::u16string>{});
  // A repeat is compared with the identifier just before it, not with the whole list, so RA counts
  // again after RB.
  EXPECT_EQ(ParseNdlHitList(u"/books/RA\" /books/RB\" /books/RA\"").size(), 3u);
  std::u16string many;
  // The nine identifiers R0 to R8 differ, so it is the cap and not the merging of repeats that
  // brings the number down to five.
  for (int i = 0; i < 9; ++i) many += u"/books/R" + std::u16string(1, u'0' + i) + u" ";
  EXPECT_EQ(ParseNdlHitList(many).size(), 5u);
  EXPECT_EQ(ParseNdlHitList(u"/books/RX /books/RX /books/RX "),
            std::vector<std::u16string>{u"RX"});
  // The text ends right after the prefix, so the search for a closing quote or space has to stop
  // there.
  EXPECT_EQ(ParseNdlHitList(u"/books/R"), std::vector<std::u16string>{});
}

// The summary works on the raw page, before the markup rewrite, because it looks for the original
// comment marks around the title.
TEST(NdlSearchPageTest, SummaryNeedsTheTitleAndBothItsMarks) {
  // Parts that are not found add nothing, not even a separator, so this page gives the title
  // alone.
  EXPECT_EQ(NdlHitSummary(GoldenText("pages/ndl_detail_full.html")), u"吾輩は猫である");
  EXPECT_EQ(NdlHitSummary(u"<th>タイトル</th><a rel=\"noopener\">x</a>"), u"");
  EXPECT_EQ(NdlHitSummary(GoldenText("pages/ndl_detail_no_rows.html")), u"");
  const std::u16string full =
      u"<th>タイトル</th><a rel=\"noopener\"><!--[-->T<!--]--></a>"
      u"<th>著者・編者</th><span data-v-f25e9589><!--[-->A</span>"
      u"<th>出版年月日等</th><span data-v-f25e9589><!--[-->2003</span>"
      u"<th>ISBN</th><span data-v-f25e9589><!--[-->978</span>";
  // The order is title, author, date, ISBN. The last three have an opening mark but no closing
  // one, and their values end at the closing tag.
  EXPECT_EQ(NdlHitSummary(full), u"T//A//2003//978");
}

// Long attribute and comment sequences shrink to marks that the row parser uses as delimiters. In
// the second row the texts H and R become H∥R, and the blank and bracket after ID disappear. In
// the last row, taking out the inner comments joins the outer halves into a new empty comment, of
// which nothing may remain either.
TEST(NdlSearchPageTest, MarkupRewrite) {
  struct Case {
    std::u16string raw, rewritten;
  } cases[] = {
      {u"<span data-v-5bfa0419><!--[-->V<!--]--><!----></span>", u"<span▲◇V◇◇"},
      {u"<span data-v-5bfa0419><!--[-->H</a><!--[--> R<!--]--><!--[--><span data-v-5bfa0419>"
       u"<!--[-->ID )<!--]--><!--]-->",
       u"<span▲◇H∥R◇▽<span▲◇ID▽▽"},
      {u"<span data-v-5bfa0419><!--[--><b>V", u"<span▲□b>V"},
      {u"<i data-v-99ea7693>x</a></a>", u"<i■>x"},
      {u"<!--]--><!--<!--]--><!---->-->", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(StripNdlMarkup(c.raw), c.rewritten);
}

TEST(NdlSearchPageTest, FullDetailPageGivesEveryRow) {
  const ServiceHost id = Host("id.example");
  FetchedSyosi f;
  // The count is of values, not of page rows: the author alone gives a name, a reading and a link.
  // The table below lists 26 fields, of which writer[1] stays empty, which leaves 25.
  const int count =
      ParseNdlDetailPage(StripNdlMarkup(GoldenText("pages/ndl_detail_full.html")), f, id);
  EXPECT_EQ(count, 25);
  struct Field {
    // A reference into the record f, which is filled before the table is built and must outlive
    // it.
    const std::u16string& value;
    std::u16string expected;
  } fields[] = {
      {f.materialType, u"図書"},
      {f.isbn, u"978-4-00-000000-0"},
      {f.title, u"吾輩は猫である"},
      {f.titleYomi, u"ワガハイ ワ ネコ デ アル"},
      {f.series, u"文庫"},
      {f.writer[0], u"夏目　漱石::1867-1916"},
      {f.writerYomi[0], u"ナツメ　ソウセキ"},
      {f.writerTenkyoUrl[0], u"http://id.example/auth/entity/00054222"},
      {f.writer[1], u""},
      {f.publisher, u"新潮社"},
      {f.pubDate, u"2003.6"},
      {f.pages, u"485p"},
      {f.size, u"16cm"},
      {f.pubPlace, u"東京"},
      {f.language, u"jpn"},
      {f.kenmei, u"猫"},
      {f.kenmeiYomi, u"ネコ"},
      {f.bunrui, u"913.6"},
      {f.bunruiKeyword, u"日本文学"},
      {f.ndlscNo, u"KH167"},
      {f.audience, u"一般"},
      {f.teika, u"750"},
      {f.syosiId, u"000000017891"},
      {f.syosiUri, u"http://id.example/bib/000000017891"},
      {f.zenkoku, u"20434373"},
      {f.marcNo, u"12345678"},
  };
  for (const Field& x : fields) EXPECT_EQ(x.value, x.expected);
}

// A value already in the record wins over the page and is not counted as taken. The page is the
// one that gives 25 values to an empty record.
TEST(NdlSearchPageTest, RowsFillOnlyEmptyFields) {
  FetchedSyosi f;
  f.title = u"既に";
  f.writer[0] = u"既存";
  const std::u16string page = StripNdlMarkup(GoldenText("pages/ndl_detail_full.html"));
  // The title row and the first author are not taken (2 + 3 fewer).
  EXPECT_EQ(ParseNdlDetailPage(page, f, ServiceHost{}), 21);
  EXPECT_EQ(f.title, u"既に");
  EXPECT_EQ(f.writer[0], u"既存");
  // The second author slot finds no second heading in the block.
  EXPECT_EQ(f.writer[1], u"");
}

TEST(NdlSearchPageTest, TwoAuthorsAndOlderClassification) {
  FetchedSyosi f;
  const std::u16string page = StripNdlMarkup(GoldenText("pages/ndl_detail_two_authors.html"));
  // title 1, author 1 (2 + 1), author 2 link only (1), publisher 1.
  EXPECT_EQ(ParseNdlDetailPage(page, f, Host("id.example")), 6);
  EXPECT_EQ(f.writer[0], u"山田　太郎::1950-");
  EXPECT_EQ(f.writerYomi[0], u"ヤマダ　タロウ");
  EXPECT_EQ(f.writer[1], u"");
  // The second author has a link but no name, so an empty name does not mean that the link at the
  // same index is empty.
  EXPECT_EQ(f.writerTenkyoUrl[1], u"http://id.example/auth/entity/00100002");
  EXPECT_EQ(f.publisher, u"例示書房");
  // NDC9 is present without " : ", so NDC8 is never looked at.
  EXPECT_EQ(f.bunrui, u"");
}

TEST(NdlSearchPageTest, MissingRowsAndHostilePages) {
  EXPECT_EQ(ParseNdlDetailText(GoldenText("pages/ndl_detail_no_rows.html")).count, 0);
  EXPECT_EQ(ParseNdlDetailText(u"").count, 0);
  // Private marks on the page are marks; a value stays within its width.
  const auto marks = ParseNdlDetailText(u">タイトル<xx▲◇" + std::u16string(400, u'長') + u"◇◇");
  EXPECT_EQ(marks.fields.title, u"");
  EXPECT_EQ(marks.count, 0);
  // The value starts after the first ▲◇ and ends at the next ◇, so the second ▲ is taken as plain
  // text and the marks further on are not reached.
  const auto bounded = ParseNdlDetailText(u">ISBN<xx▲◇▲◇◇◇▽∥□■◇◇");
  EXPECT_EQ(bounded.fields.isbn, u"▲");
  // Truncated pages: every prefix parses without reading past its end.
  const std::u16string full = GoldenText("pages/ndl_detail_full.html");
  // Nothing is compared here: the loop passes if no prefix makes the parser fail, and a memory
  // checker can report a read past the end. Steps of 7 units spread the cuts over the page and
  // keep the loop short.
  for (size_t n = 0; n < full.size(); n += 7) ParseNdlDetailText(full.substr(0, n));
  // A cut surrogate pair stays as its units.
  const auto cut = ParseNdlDetailText(u">ISBN<xx▲◇\xD83D◇◇");
  EXPECT_EQ(cut.fields.isbn, std::u16string(1, u'\xD83D'));
}

TEST(NdlSearchPageTest, AuthorHeadings) {
  struct Case {
    std::u16string heading;
    std::u16string name, reading;
  } cases[] = {
      {u"山田, 太郎, 1950-", u"山田　太郎::1950-", u"山田　太郎"},
      {u"ヤマダ, タロウ, 1950-", u"ヤマダ　タロウ::1950-", u"ヤマダ　タロウ"},
      {u"山田，太郎", u"山田　太郎", u"山田　太郎"},
      {u"Smith, 1900-", u"Smith::1900-", u"Smith"},
      {u"単名", u"単名", u"単名"},
      {u"a b c d", u"a　b", u"a　b"},
      {u"a, b, c", u"a　b", u"a　b"},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizeNdlAuthorHeading(c.heading, 0), c.name) << ToUtf8(c.heading);
    EXPECT_EQ(NormalizeNdlAuthorHeading(c.heading, 1), c.reading) << ToUtf8(c.heading);
  }
}

TEST(NdlSearchPageTest, SmallTextRoutines) {
  // The place before the colon goes, as does a bracketed addition after the name. The name itself
  // is cut to 50 characters.
  EXPECT_EQ(ExtractPublisherName(u"東京 : 新潮社"), u"新潮社");
  EXPECT_EQ(ExtractPublisherName(u"新潮社 (文庫)"), u"新潮社");
  EXPECT_EQ(ExtractPublisherName(u"東京 : " + std::u16string(60, u'字')),
            std::u16string(50, u'字'));
  // One sign is removed from the end, so the first of the two stays.
  EXPECT_EQ(StripYenSign(u"750円円"), u"750円");
  // The blank at the end is replaced as well, not trimmed.
  EXPECT_EQ(ReplaceHalfSpaces(u"ワ ガ ", u"－"), u"ワ－ガ－");
}

}  // namespace
}  // namespace kv
