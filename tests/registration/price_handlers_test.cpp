// The price and tax fields of the holdings page, driven as the librarian
// drives them: keys typed into the focused field, Tab to the next field,
// clicks on the up-down arrows and the buttons. A program over a real
// drive tree (business-data drive "C:") with the price handlers wired.
#include "registration/price_handlers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/saved_tax_rate.h"
#include "formats/store_fixture.h"
#include "platform/text.h"
#include "program/program.h"

namespace kv {
namespace {

constexpr char16_t kSzeiFile[] = u"C:\\KURAVELGYO\\KVI\\SZEI.txt";
// As the librarian reads it (not the program's constant).
const std::u16string kSavedText = u"消費税率を保存しました。";

class PriceHandlersTest : public kvtest::StoreFixture {
 protected:
  PriceHandlersTest() {
    tree.Files().MakeFolders(u"C:\\KURAVELGYO\\KVI");
    program = std::make_unique<Program>(services);
    program->drives.gyoumuDrive = u"C:";
    WirePriceHandlers(*program);
    f().Psyosi->SetEnabled(true);
    f().PCkobetu->SetActivePage(f().TSkobetukihon);
    f().Show();
    program->application().UserActivateWindow();
  }

  void TearDown() override { EXPECT_TRUE(boxes.unexpected().empty()); }

  TMainForm& f() { return program->form(); }
  const PriceRates& rates() const { return program->priceRates; }

  // Clicks into FIELD and types TEXT (Enter as '\r').
  void Type(Edit* field, std::u16string_view text) {
    ASSERT_TRUE(field->UserFocus());
    for (char16_t c : text) ASSERT_TRUE(field->UserKey(c));
  }
  // Tab to another field of the page.
  void LeaveTo(Control* next) { ASSERT_TRUE(next->UserFocus()); }

  // The list price, both rules and the percent fields as a record opening
  // leaves them (set from code: no handler runs).
  void Fill(std::u16string_view teika, std::u16string_view wari, std::u16string_view szei,
            int wsiki, int zsiki) {
    f().Eteika->SetText(std::u16string(teika));
    f().Ewari->SetText(std::u16string(wari));
    f().Eszei->SetText(std::u16string(szei));
    f().CBwsiki->SetItemIndex(wsiki);
    f().CBzsiki->SetItemIndex(zsiki);
  }

  // "purchase/tax-included", as the two fields show them.
  std::string Prices() { return ToUtf8(f().Ekprice->Text()) + "/" + ToUtf8(f().Ezprice->Text()); }

  std::vector<std::u16string> Messages() const {
    std::vector<std::u16string> texts;
    for (const auto& shown : boxes.shown()) texts.push_back(shown.text);
    return texts;
  }

  std::unique_ptr<Program> program;
};

// Each key recomputes with the number as it stood before that key; Enter
// recomputes with the whole number. The field keeps exactly what was typed.
TEST_F(PriceHandlersTest, DiscountKeysRecomputeWithTheTextBeforeTheKey) {
  Fill(u"1000", u"", u"10", kDiscountTruncate, kTaxTruncate);

  Type(f().Ewari, u"1");
  EXPECT_EQ(Prices(), "1000/1100");  // from "", discount 0
  EXPECT_EQ(f().Ewari->Text(), u"1");
  EXPECT_EQ(f().UDwari->Position(), 0);

  Type(f().Ewari, u"5");
  EXPECT_EQ(Prices(), "990/1089");  // from "1"
  EXPECT_EQ(f().Ewari->Text(), u"15");
  EXPECT_EQ(f().UDwari->Position(), 1);

  Type(f().Ewari, u"\r");
  EXPECT_EQ(Prices(), "850/935");  // from "15"
  EXPECT_EQ(f().Ewari->Text(), u"15");
  EXPECT_EQ(f().UDwari->Position(), 15);
  EXPECT_EQ(rates().discountRate, 15);
  EXPECT_EQ(rates().taxRate, 10);
  EXPECT_EQ(rates().discountRounding, kDiscountTruncate);
  EXPECT_EQ(rates().taxRounding, kTaxTruncate);
}

// The key press moves the up-down beyond its range only as far as 100, and
// still leaves the typed text; the prices use the typed number.
TEST_F(PriceHandlersTest, TypedDiscountAboveTheRangeStaysAsTyped) {
  Fill(u"1000", u"", u"0", kDiscountTruncate, kTaxTruncate);
  Type(f().Ewari, u"120\r");
  EXPECT_EQ(f().Ewari->Text(), u"120");
  EXPECT_EQ(f().UDwari->Position(), 100);
  EXPECT_EQ(rates().discountRate, 120);
}

// Leaving the field moves the up-down to the typed number and recomputes
// nothing; a number beyond the range is clamped and the field shows the
// clamped value, an empty field stays empty.
TEST_F(PriceHandlersTest, LeavingTheDiscountFieldMovesOnlyTheUpDown) {
  Fill(u"1000", u"", u"10", kDiscountTruncate, kTaxTruncate);
  Type(f().Ewari, u"150");  // last recomputation from "15"
  EXPECT_EQ(Prices(), "850/935");
  LeaveTo(f().Ekprice);     // Ekprice gains the focus; its exit has not run
  EXPECT_EQ(f().UDwari->Position(), 100);
  EXPECT_EQ(f().Ewari->Text(), u"100");
  EXPECT_EQ(Prices(), "850/935");

  // Emptied and left: no "0" appears. (Without a list price every key
  // empties both prices.)
  f().Eteika->SetText(u"");
  Type(f().Ewari, std::u16string(3, u'\b'));
  EXPECT_EQ(f().Ewari->Text(), u"");
  EXPECT_EQ(Prices(), "/");
  LeaveTo(f().Eszei);
  EXPECT_EQ(f().Ewari->Text(), u"");
  EXPECT_EQ(f().UDwari->Position(), 0);
  EXPECT_EQ(Prices(), "/");
}

TEST_F(PriceHandlersTest, EmptyDiscountFieldIsNeverTurnedIntoZero) {
  Fill(u"1500", u"", u"10", kDiscountTruncate, kTaxTruncate);
  ASSERT_TRUE(f().Bpsaikeisan->UserClick());
  EXPECT_EQ(Prices(), "1500/1650");
  EXPECT_EQ(f().Ewari->Text(), u"");
  Type(f().Ewari, u"\r");
  LeaveTo(f().Eszei);
  Type(f().Eszei, u"\r");
  LeaveTo(f().Ewari);
  EXPECT_EQ(f().Ewari->Text(), u"");
  EXPECT_EQ(f().Eszei->Text(), u"10");
}

// An arrow starts from the number in the field, stops at 0 and 100, writes
// the field and recomputes.
TEST_F(PriceHandlersTest, DiscountArrowsClampAndRecompute) {
  Fill(u"1000", u"99", u"10", kDiscountTruncate, kTaxTruncate);
  ASSERT_TRUE(f().UDwari->UserClickButton(UpDownButton::kUp));
  EXPECT_EQ(f().Ewari->Text(), u"100");
  EXPECT_EQ(Prices(), "0/0");
  ASSERT_TRUE(f().UDwari->UserClickButton(UpDownButton::kUp));
  EXPECT_EQ(f().UDwari->Position(), 100);
  EXPECT_EQ(f().Ewari->Text(), u"100");
  EXPECT_EQ(rates().discountRate, 100);

  f().Ewari->SetText(u"0");
  ASSERT_TRUE(f().UDwari->UserClickButton(UpDownButton::kDown));
  EXPECT_EQ(f().UDwari->Position(), 0);
  EXPECT_EQ(f().Ewari->Text(), u"0");
  EXPECT_EQ(Prices(), "1000/1100");

  // A number typed without Enter is where the next click starts.
  Type(f().Ewari, u"\b30");
  ASSERT_TRUE(f().UDwari->UserClickButton(UpDownButton::kUp));
  EXPECT_EQ(f().Ewari->Text(), u"31");
  EXPECT_EQ(Prices(), "690/759");
}

// With no list price the click still keeps the rate for the holdings
// record, and both prices are emptied.
TEST_F(PriceHandlersTest, DiscountArrowWithoutListPriceKeepsTheRate) {
  Fill(u"", u"4", u"8", kDiscountRound, kTaxRound);
  f().Ekprice->SetText(u"500");
  f().Ezprice->SetText(u"540");
  ASSERT_TRUE(f().UDwari->UserClickButton(UpDownButton::kUp));
  EXPECT_EQ(Prices(), "/");
  EXPECT_EQ(rates().discountRate, 5);
  EXPECT_EQ(rates().discountRounding, kNoRoundingRule);  // never read
}

TEST_F(PriceHandlersTest, TaxKeysAndArrowsRecomputeTheTaxIncludedPrice) {
  Fill(u"", u"", u"", kDiscountTruncate, kTaxTruncate);
  f().Ekprice->SetText(u"1000");

  Type(f().Eszei, u"8");
  EXPECT_EQ(Prices(), "1000/1000");  // from "", tax 0
  EXPECT_EQ(f().Eszei->Text(), u"8");
  Type(f().Eszei, u"\r");
  EXPECT_EQ(Prices(), "1000/1080");
  EXPECT_EQ(f().UDzei->Position(), 8);
  EXPECT_EQ(rates().taxRate, 8);

  ASSERT_TRUE(f().UDzei->UserClickButton(UpDownButton::kUp));
  EXPECT_EQ(f().Eszei->Text(), u"9");
  EXPECT_EQ(Prices(), "1000/1090");
  EXPECT_EQ(rates().taxRate, 9);

  f().Eszei->SetText(u"100");
  ASSERT_TRUE(f().UDzei->UserClickButton(UpDownButton::kUp));
  EXPECT_EQ(f().UDzei->Position(), 100);
  EXPECT_EQ(Prices(), "1000/2000");
  f().Eszei->SetText(u"0");
  ASSERT_TRUE(f().UDzei->UserClickButton(UpDownButton::kDown));
  EXPECT_EQ(f().Eszei->Text(), u"0");
  EXPECT_EQ(Prices(), "1000/1000");

  // Leaving moves the up-down only; the price is not recomputed.
  Type(f().Eszei, u"\b250");
  LeaveTo(f().Ewari);
  EXPECT_EQ(f().UDzei->Position(), 100);
  EXPECT_EQ(f().Eszei->Text(), u"100");
  EXPECT_EQ(Prices(), "1000/1250");  // from "25", the text before the last key
}

TEST_F(PriceHandlersTest, LeavingThePurchasePriceRecomputesTheTaxIncludedPrice) {
  Fill(u"1000", u"", u"10", kDiscountTruncate, kTaxRound);
  Type(f().Ekprice, u"1234");
  LeaveTo(f().Ezprice);
  EXPECT_EQ(Prices(), "1234/1357");  // 1357.4 rounds down

  Type(f().Ekprice, std::u16string(4, u'\b'));
  LeaveTo(f().Ezprice);
  EXPECT_EQ(Prices(), "/0");

  Type(f().Ekprice, u"-5");
  LeaveTo(f().Ezprice);
  EXPECT_EQ(Prices(), "-5/0");
}

// "再計算" over the cases worked out by hand (and, where single precision
// decides the yen, with a separate float32 program).
TEST_F(PriceHandlersTest, RecalculateButtonCases) {
  struct Case {
    const char* what;
    std::u16string teika, wari, szei;
    int wsiki, zsiki;
    const char* prices;
  };
  const std::vector<Case> cases = {
      {"empty list price", u"", u"20", u"10", 1, 0, "/"},
      {"list price 0", u"0", u"20", u"10", 1, 0, "0/0"},
      {"negative list price", u"-100", u"20", u"10", 1, 0, "0/0"},
      {"1500 less 20, 10 % tax", u"1500", u"20", u"10", 1, 0, "1200/1320"},
      {"1001 less 5, truncate", u"1001", u"5", u"0", 1, 0, "950/950"},
      {"1001 less 5, with tax", u"1001", u"5", u"0", 0, 0, "951/950"},
      {"1001 less 5, round", u"1001", u"5", u"0", 2, 0, "951/951"},
      {"with tax from the unrounded price", u"1001", u"5", u"8", 0, 1, "951/1027"},
      {"round, 8 %", u"1001", u"5", u"8", 2, 1, "951/1027"},
      {"round, 10 %, truncate tax", u"1001", u"5", u"10", 2, 0, "951/1046"},
      {"no rule selected", u"1001", u"5", u"8", -1, -1, "951/1027"},
      {"single precision decides", u"9157", u"9", u"8", 0, 1, "8333/9000"},
  };
  for (const Case& c : cases) {
    Fill(c.teika, c.wari, c.szei, c.wsiki, c.zsiki);
    f().Ekprice->SetText(u"stale");
    f().Ezprice->SetText(u"stale");
    ASSERT_TRUE(f().Bpsaikeisan->UserClick()) << c.what;
    EXPECT_EQ(Prices(), c.prices) << c.what;
    EXPECT_EQ(f().Ewari->Text(), c.wari) << c.what;
  }
  // The rates of the last case are kept for the holdings record.
  EXPECT_EQ(rates().discountRate, 9);
  EXPECT_EQ(rates().taxRate, 8);
  EXPECT_EQ(rates().discountRounding, kDiscountWithTax);
  EXPECT_EQ(rates().taxRounding, kTaxRound);
}

TEST_F(PriceHandlersTest, ListPriceExitRecomputesUntilTheFieldHasItsOwnHandler) {
  Fill(u"", u"10", u"10", kDiscountTruncate, kTaxTruncate);
  f().PCbase->SetActivePage(f().TSbasekihon);
  Type(f().Eteika, u"2000");
  LeaveTo(f().Ekprice);
  EXPECT_EQ(Prices(), "1800/1980");

  // A handler of the base-record fields wired first is kept.
  int ownExits = 0;
  f().Eteika->OnExit = [&] { ++ownExits; };
  WirePriceHandlers(*program);
  Type(f().Eteika, u"\b\b\b\b");
  LeaveTo(f().Ekprice);
  EXPECT_EQ(ownExits, 1);
  EXPECT_EQ(Prices(), "1800/1980");
}

// The tax field's text, whatever it holds, is the file's one line in code
// page 932 with CR LF; the button's Tag takes its leading integer, and the
// message comes after the file is there.
TEST_F(PriceHandlersTest, SavingTheTaxRateWritesTheFieldText) {
  tree.WriteHost(kSzeiFile, "5\r\nold second line\r\n");
  ASSERT_EQ(f().Bszeisave->Tag(), -1);
  Type(f().Eszei, u"8％");
  ASSERT_TRUE(f().Bszeisave->UserClick());

  EXPECT_EQ(tree.ReadHost(kSzeiFile), "8\x81\x93\r\n");
  EXPECT_EQ(f().Bszeisave->Tag(), 8);
  EXPECT_EQ(Messages(), std::vector<std::u16string>{kSavedText});
  EXPECT_EQ(boxes.shown().front().kind, MsgKind::kInfo);
  EXPECT_EQ(ReadSavedTaxRate(tree.Files(), u"C:").rate, 8);

  // An empty field saves an empty line and the rate 0.
  f().Eszei->SetText(u"");
  ASSERT_TRUE(f().Bszeisave->UserClick());
  EXPECT_EQ(tree.ReadHost(kSzeiFile), "\r\n");
  EXPECT_EQ(f().Bszeisave->Tag(), 0);
}

// The button takes the focus, so the tax field's exit runs first and a
// number beyond 100 is saved as the up-down shows it.
TEST_F(PriceHandlersTest, SavingAfterTypingBeyondTheRangeSavesTheClampedRate) {
  Type(f().Eszei, u"150");
  ASSERT_TRUE(f().Bszeisave->UserClick());
  EXPECT_EQ(tree.ReadHost(kSzeiFile), "100\r\n");
  EXPECT_EQ(f().Bszeisave->Tag(), 100);
}

// A file that cannot be written: the file error, no confirmation, the
// saved rate as it was.
TEST_F(PriceHandlersTest, RefusedWriteShowsNoConfirmation) {
  std::filesystem::remove_all(tree.Host(u"C:\\KURAVELGYO\\KVI"));
  tree.WriteHost(u"C:\\KURAVELGYO\\KVI", "not a folder");
  f().Bszeisave->SetTag(8);
  Type(f().Eszei, u"10");
  ASSERT_TRUE(f().Bszeisave->UserClick());

  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown().front().kind, MsgKind::kError);
  EXPECT_EQ(boxes.shown().front().text,
            u"ファイル \"C:\\KURAVELGYO\\KVI\\SZEI.txt\" を作成できません。");
  EXPECT_EQ(f().Bszeisave->Tag(), 8);
  EXPECT_EQ(tree.ReadHost(u"C:\\KURAVELGYO\\KVI"), "not a folder");
}

TEST_F(PriceHandlersTest, AuthorMarkFromTheReadingOrTheName) {
  struct Case {
    const char* what;
    std::u16string reading, name, before, after;
  };
  const std::vector<Case> cases = {
      {"one character after the slash", u"ヤマダ タロウ/ヤ", u"山田太郎", u"", u"ヤ"},
      {"at most two", u"ヤマダ/ヤマダ", u"", u"", u"ヤマ"},
      {"first slash only", u"ア/イ/ウ", u"", u"", u"イ/"},
      {"the name when the reading is empty", u"", u"山田/ヤマ", u"", u"ヤマ"},
      {"the reading wins even without a slash", u"ヤマダ", u"山田/ヤマ", u"", u""},
      {"no slash: left as it is", u"ヤマダ", u"", u"既存", u"既存"},
      {"both empty", u"", u"", u"既存", u"既存"},
      {"slash at the end empties", u"ヤマダ/", u"", u"既存", u""},
      {"a pair is not split", u"ア/イ\U00020B9F", u"", u"", u"イ"},
      {"a pair is one mark", u"ア/\U00020B9F", u"", u"", u"\U00020B9F"},
  };
  for (const Case& c : cases) {
    f().EwriterY->SetText(c.reading);
    f().EwriterN->SetText(c.name);
    f().Etosyo->SetText(c.before);
    SetTosyoKigouFromAuthor(*program);
    EXPECT_EQ(ToUtf8(f().Etosyo->Text()), ToUtf8(c.after)) << c.what;
  }
}

}  // namespace
}  // namespace kv
