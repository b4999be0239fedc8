// Every page parser on pages that no catalogue would send: the stored pages
// cut, spliced and sprinkled with the labels, the private marks and odd
// units, from a fixed seed. Nothing may crash, and every value stays within
// the widths of its windows.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formats/books_in_print_page.h"
#include "formats/bookseller_page.h"
#include "formats/ndl_search_page.h"
#include "formats/page_text.h"
#include "support/fixture_text.h"

namespace kv {
namespace {

const std::u16string_view kPieces[] = {
    u"▲◇", u"◇◇", u"◇▽", u"▽▽", u"∥", u"□", u"■", u">典拠", u">著者標目<", u">出版事項<",
    u">タイトル<", u"noopener", u"<!--[-->", u"<!--]-->", u" data-v-5bfa0419", u"</a>",
    u"author=", u">", u"<", u"\"", u"&yen;", u"発売）", u"著者プロフィール", u"br>",
    u"introduction_content_text", u"/books/R", u" : ", u"\xD800", u"\xDFFF", u"\uFFFD",
    std::u16string_view(u"\0", 1), u"maintenance", u"<title>", u" |", u"9999999999999999999999"};

std::u16string Mutate(std::u16string page, std::mt19937& rng) {
  const int edits = 1 + static_cast<int>(rng() % 8);
  for (int e = 0; e < edits; ++e) {
    const size_t at = page.empty() ? 0 : rng() % (page.size() + 1);
    switch (rng() % 4) {
      case 0:
        page.insert(at, kPieces[rng() % std::size(kPieces)]);
        break;
      case 1:
        page.erase(at, rng() % 64);
        break;
      case 2:
        page.resize(at);
        break;
      default:
        if (!page.empty()) page[at % page.size()] = static_cast<char16_t>(rng());
        break;
    }
  }
  return page;
}

void ExpectBounded(const FetchedSyosi& f) {
  // The widest window of any row is 3000 units (an author heading).
  for (const std::u16string* v : {&f.title, &f.isbn, &f.naiyou, &f.mokuzi, &f.syuuroku,
                                  &f.writerProfile, &f.writer[0], &f.writer[1], &f.teika}) {
    EXPECT_LE(v->size(), 3000u);
  }
}

TEST(PageParsersRobustnessTest, MutatedPagesNeverCrashAndStayBounded) {
  const std::vector<std::u16string> seeds = {
      kvtest::GoldenText("pages/ndl_detail_full.html"),
      kvtest::GoldenText("pages/ndl_search_one_hit.html"),
      kvtest::GoldenText("pages/bookseller_full.html"),
      kvtest::GoldenText("pages/bookseller_price.html"),
      kvtest::GoldenText("pages/books_in_print_full.html"),
  };
  std::mt19937 rng(20260401);
  for (int round = 0; round < 1500; ++round) {
    const std::u16string page = Mutate(seeds[round % seeds.size()], rng);
    ExpectBounded(ParseNdlDetailText(page).fields);
    ExpectBounded(ParseBooksellerText(page).fields);
    ExpectBounded(ParseBooksellerPriceText(page).fields);
    ExpectBounded(ParseBooksInPrintText(page).fields);
    EXPECT_LE(ParseNdlHitList(NdlHitListText(page)).size(), kNdlMaxHits);
    EXPECT_LE(NdlHitSummary(page).size(), 5 * 1000u + 8);
    EXPECT_LE(StripNdlMarkup(page).size(), page.size());
  }
}

}  // namespace
}  // namespace kv
