// The ISBN/JAN lookup end to end: the program's form, the real HTTP client
// and a loopback server with pages written for these tests. Each test
// asserts the requests in the order the server received them.
#include "lookup/web_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/ndl_search_page.h"
#include "lookup/lookup_fixture.h"
#include "lookup/page_fetch.h"
#include "platform/real_services.h"
#include "registration/commit_commands.h"

namespace kv {
namespace {

using Targets = std::vector<std::string>;
using kvtest::kCode;
using kvtest::LoopbackPort;

class WebLookupTest : public kvtest::LookupFixture {
 protected:
  void Lookup(const std::u16string& code = u"978-4-00-000000-0") {
    f().Ejan->SetText(code);
    SearchWebSyosi(*program, 0, 3);
  }
  std::vector<std::u16string> Marks() {
    return {f().Lndl_OK->Caption(), f().Lother_OK->Caption(), f().Lbooks_OK->Caption()};
  }
};

TEST(LookupStatusMarkTest, EveryCountBand) {
  struct Case {
    int result;
    std::u16string_view national, other;
  } cases[] = {
      {-8, u"×", u"×"}, {-1, u"×", u"×"}, {0, u"--", u"--"},  {1, u"△", u"△"},
      {4, u"△", u"△"},  {5, u"△", u"○"},  {9, u"△", u"○"},    {10, u"○", u"◎"},
      {14, u"○", u"◎"}, {15, u"◎", u"◎"}, {100, u"◎", u"◎"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookupStatusMark(c.result, true), c.national) << c.result;
    EXPECT_EQ(LookupStatusMark(c.result, false), c.other) << c.result;
  }
}

TEST_F(WebLookupTest, NationalLibraryRecordWithBothOtherSourcesFailing) {
  Serve(settings.ndlSearch);
  NdlPages();
  Make();
  Lookup();
  EXPECT_EQ(server.Targets(), (Targets{SearchTarget(), DetailTarget(), DetailTarget()}));
  EXPECT_EQ(Marks(), (std::vector<std::u16string>{u"◎", u"×", u"×"}));
  struct Field {
    Control* control;
    std::u16string text;
  } fields[] = {
      {f().EbookN, u"吾輩は猫である"},
      {f().EbookY, u"ワガハイ　ワ　ネコ　デ　アル"},
      {f().EsrN, u"文庫"},
      {f().EwriterN, u"夏目　漱石　:1867-1916"},
      {f().EwriterY, u"ナツメ　ソウセキ"},
      {f().EpubN, u"新潮社"},
      {f().EpubY, u"2003.6"},
      {f().Epage, u"485p"},
      {f().Esize, u"16cm"},
      {f().Eteika, u"750"},
      {f().Ebunrui, u"913.6"},
      {f().Ebunrui2, u"913.6"},
      {f().EkenmeiN, u""},
      {f().EkenmeiY, u"ネコ"},
      {f().Eisbn, u"978-4-00-000000-0"},
      {f().EsyosiID, u"000000017891"},
      {f().Ezenkoku, u"20434373"},
      {f().Msankou,
       u"∥分類キーワード：日本文学∥マーク番号：12345678∥NDLSC番号：KH167∥対象：一般"
       u"∥資料種別：図書∥出版地：東京∥言語：jpn"},
      {f().Etokki, u""},
      {f().Ljan, u"9784000000000"},
  };
  for (const Field& x : fields) EXPECT_EQ(x.control->Text(), x.text) << x.control->Name();
  EXPECT_TRUE(f().BndlWeb->Enabled());
  EXPECT_TRUE(f().Btenkyo_w1->Enabled());
  EXPECT_EQ(program->lookup.fetchedSyosi.syosiUri, u"http://id.example/bib/000000017891");
  EXPECT_EQ(program->record.recordModified, 1);
  EXPECT_EQ(program->application().Cursor(), CursorShape::kNormal);
  // The record text is rebuilt from the form.
  EXPECT_NE(f().Mbsyosi->Text().find(u"吾輩は猫である"), std::u16string::npos);
  // The two dumps of the detail page in the working folder.
  EXPECT_TRUE(tree.HostExists(u"ndl_syosi_moto.txt"));
  EXPECT_NE(tree.ReadHost(u"ndl_syosi_ato.txt").find(EncodeCp932(u"▲◇図書◇◇")),
            std::string::npos);
  EXPECT_EQ(FetchFailures().size(), 2u);
}

TEST_F(WebLookupTest, EverySourceInOrderWhileFieldsAreMissing) {
  ServeAll();
  NdlPages();
  PageFrom(std::string("f/dsg-01-") + kCode, "bookseller_full.html");
  PageFrom(std::string("book-details/") + kCode, "books_in_print_full.html");
  Make();
  Lookup();
  // The price came from the national library, so the price page is not asked;
  // after the bookseller nothing is missing that the books-in-print page gives.
  EXPECT_EQ(server.Targets(),
            (Targets{SearchTarget(), DetailTarget(), DetailTarget(), ProductTarget()}));
  for (const auto& r : server.Requests()) {
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.agent, "MyApp");
  }
  // The bookseller takes what the national library left: the contents, the
  // table of contents, the format size and the profile (with its phrase).
  EXPECT_EQ(Marks(), (std::vector<std::u16string>{u"◎", u"△", u"--"}));
  EXPECT_EQ(f().EbookN->Text(), u"吾輩は猫である");
  EXPECT_EQ(f().EwriterN->Text(), u"夏目　漱石　:1867-1916");
  EXPECT_EQ(f().Eteika->Text(), u"750");
  EXPECT_EQ(f().Mnaiyou->Text(), u"猫の目から見た人間社会を描く長編小説。");
  EXPECT_EQ(f().Msyuuroku->Text(), u"夏目漱石1867年生まれ。");
  EXPECT_EQ(f().Mmokuzi->Text(), u"第一章／第二章");
  EXPECT_NE(f().Msankou->Text().find(u"∥版サイズ：文庫判"), std::u16string::npos);
  EXPECT_TRUE(FetchFailures().empty());
}

TEST_F(WebLookupTest, NoProductThenThePriceAndTheBooksInPrintPage) {
  ServeAll();
  PageFrom("bib", "ndl_search_no_hit.html");
  PageFrom(std::string("f/dsg-01-") + kCode, "bookseller_no_product.html");
  PageFrom(std::string("book/") + kCode, "bookseller_price.html");
  PageFrom(std::string("book-details/") + kCode, "books_in_print_full.html");
  Make();
  Lookup();
  EXPECT_EQ(server.Targets(),
            (Targets{SearchTarget(), ProductTarget(), PriceTarget(), BooksInPrintTarget()}));
  EXPECT_EQ(Marks(), (std::vector<std::u16string>{u"×", u"△", u"○"}));
  EXPECT_EQ(f().Eteika->Text(), u"1500");
  EXPECT_EQ(f().EbookN->Text(), u"吾輩は猫である");
  EXPECT_EQ(f().EwriterN->Text(), u"夏目　漱石");
  EXPECT_EQ(f().Ehanb->Text(), u"四六判");
  EXPECT_EQ(f().EpubY->Text(), u"2020.05");
  EXPECT_EQ(f().Msyuuroku->Text(), u"夏目漱石1867年生まれ");
  EXPECT_TRUE(tree.HostExists(u"Books_Get_syosi.txt"));
  EXPECT_EQ(f().Mdata->Text().substr(0, 6), u"<html>");
  // The price page is a bookseller's field.
  EXPECT_EQ(f().Etokki->Text(), u"OPAC再検索");
}

TEST_F(WebLookupTest, NoNationalRecordAndThePricePage) {
  ServeAll();
  PageFrom("bib", "ndl_search_no_hit.html");
  // A product page without "&yen;": the price comes from the second bookseller.
  std::string product = kvtest::ReadWholeFile(std::string(KV_TEST_FIXTURES) +
                                              "/pages/bookseller_full.html");
  product.replace(product.find("&yen;"), 5, "");
  Page(std::string("f/dsg-01-") + kCode, product);
  PageFrom(std::string("book/") + kCode, "bookseller_price.html");
  Make();
  Lookup();
  EXPECT_EQ(server.Targets(), (Targets{SearchTarget(), ProductTarget(), PriceTarget()}));
  // Bookseller: 11 rows and the price page's price.
  EXPECT_EQ(Marks(), (std::vector<std::u16string>{u"×", u"◎", u"--"}));
  EXPECT_EQ(f().Eteika->Text(), u"1500");
  EXPECT_EQ(f().Eisbn->Text(), u"9784000000000");
  // Nothing from the national library, something from the bookseller.
  EXPECT_EQ(f().Etokki->Text(), u"OPAC再検索");
  EXPECT_NE(f().Mbsyosi->Text().find(u"OPAC再検索"), std::u16string::npos);
  EXPECT_EQ(program->syosi.opacResearchMarkPos, 1);
}

TEST_F(WebLookupTest, APricePageThatFailsMarksTheBooksellerFailedButKeepsItsFields) {
  Serve(settings.ndlSearch);
  Serve(settings.bookseller);
  PageFrom("bib", "ndl_search_no_hit.html");
  Page(std::string("f/dsg-01-") + kCode, "<h1 itemprop=\"name\"> 題名</h1>");
  Make();
  Lookup();
  EXPECT_EQ(server.Targets(), (Targets{SearchTarget(), ProductTarget()}));
  EXPECT_EQ(Marks(), (std::vector<std::u16string>{u"×", u"×", u"×"}));
  EXPECT_EQ(f().EbookN->Text(), u"題名");
  // A failed source is no source that gave fields.
  EXPECT_EQ(f().Etokki->Text(), u"");
}

TEST_F(WebLookupTest, MaintenanceAndManyHits) {
  ServeAll();
  PageFrom("bib", "ndl_search_maintenance.html");
  Make();
  Lookup();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, kNdlMaintenanceMessage);
  // The other sources are still asked (their missing pages are the server's
  // error pages, read like any page, so the price page is asked too).
  EXPECT_EQ(server.Targets(), (Targets{SearchTarget(), ProductTarget(), PriceTarget(),
                                       BooksInPrintTarget()}));
  EXPECT_EQ(f().Lndl_OK->Caption(), u"×");

  PageFrom("bib", "ndl_search_two_hits.html");
  boxes.Clear();
  Lookup();
  EXPECT_TRUE(boxes.shown().empty());
  // Two records: no detail page is fetched.
  const Targets t = server.Targets();
  EXPECT_EQ(Targets(t.begin() + 4, t.end()),
            (Targets{SearchTarget(), ProductTarget(), PriceTarget(), BooksInPrintTarget()}));
  EXPECT_EQ(f().Lndl_OK->Caption(), u"×");
}

TEST_F(WebLookupTest, NoSourceAnswers) {
  Make();
  f().EbookN->SetText(u"前の書名");
  f().Mnaiyou->SetText(u"前の内容");
  Lookup();
  EXPECT_EQ(Marks(), (std::vector<std::u16string>{u"×", u"×", u"×"}));
  EXPECT_EQ(f().EbookN->Text(), u"");
  EXPECT_EQ(f().Mnaiyou->Text(), u"");
  EXPECT_EQ(f().Eisbn->Text(), u"9784000000000");
  EXPECT_EQ(f().Ljan->Text(), u"9784000000000");
  EXPECT_EQ(program->record.recordModified, 1);
  EXPECT_EQ(FetchFailures().size(), 3u);
}

TEST_F(WebLookupTest, EverySourceHangingEndsAtTheDeadline) {
  LoopbackPort hanging(true);
  for (ServiceHost* h : {&settings.ndlSearch, &settings.bookseller, &settings.booksInPrint}) {
    ParseServiceHost("http://127.0.0.1:" + std::to_string(hanging.port()), *h);
  }
  settings.lookupDeadlineSec = 1;
  httpOptions.totalTimeoutMs = 1500;
  SystemClock realClock;
  services.clock = &realClock;
  Make();
  Lookup();
  EXPECT_EQ(Marks(), (std::vector<std::u16string>{u"×", u"×", u"×"}));
  const auto failures = FetchFailures();
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_NE(failures[0].find(u"time-out"), std::u16string::npos) << ToUtf8(failures[0]);
  EXPECT_NE(failures[1].find(u"lookup deadline passed"), std::u16string::npos);
  EXPECT_NE(failures[2].find(u"lookup deadline passed"), std::u16string::npos);
}

TEST_F(WebLookupTest, UnconfiguredSourcesAreNotAsked) {
  Serve(settings.ndlSearch);
  NdlPages();
  settings.bookseller = ServiceHost{};
  settings.booksInPrint = ServiceHost{};
  Make();
  Lookup();
  EXPECT_EQ(Marks(), (std::vector<std::u16string>{u"◎", u"--", u"--"}));
  EXPECT_TRUE(FetchFailures().empty());
}

TEST_F(WebLookupTest, CancelEmptyCodeAndTheRegisteredState) {
  ServeAll();
  Make();
  program->registration.cancelPending = 1;
  Lookup();
  EXPECT_EQ(program->registration.cancelPending, 0);
  EXPECT_EQ(f().Ljan->Text(), u"");

  f().EbookN->SetText(u"残る");
  Lookup(u"");
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(f().Lndl_OK->Caption(), u"--");
  EXPECT_EQ(program->application().Cursor(), CursorShape::kNormal);

  // The re-search takes the ISBN field; a registered number stays registered.
  program->record.existingRecordFlag = 1;
  f().Eisbn->SetText(u"978-4-00-000000-0");
  SearchWebSyosi(*program, 1, 3);
  EXPECT_EQ(program->record.existingRecordFlag, 1);
  EXPECT_EQ(server.Targets().front(), SearchTarget());
}

TEST_F(WebLookupTest, TheCommitCommandsRunTheInstalledLookup) {
  Serve(settings.ndlSearch);
  NdlPages();
  Make();
  int calls = 0;
  program->lookupSteps.searchWebSyosi = [&](Program& p, int source, int range) {
    ++calls;
    EXPECT_EQ(source, 0);
    SearchWebSyosi(p, source, range);
  };
  // The field's Enter runs it through the wiring of the commit commands.
  WireCommitCommands(*program);
  f().Ejan->SetEnabled(true);
  f().Ejan->SetText(u"9784000000000");
  char16_t enter = 13;
  f().Ejan->OnKeyPress(enter);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(f().EbookN->Text(), u"吾輩は猫である");
}

}  // namespace
}  // namespace kv
