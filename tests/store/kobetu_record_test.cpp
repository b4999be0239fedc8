/*
 * Checks the record text that BuildKobetuRecord makes from the form's controls, together with what
 * it leaves elsewhere. One call normalises the input, computes missing prices, writes the fields
 * and the end mark, puts the text into Mlsyosi and cleaned values back into edit controls, and
 * stores codes, dates and flags in KobetuValues. Some stored values survive a build whose control
 * is empty, so the order of builds on one KobetuValues matters. Tests about single rules take
 * fresh objects for each case; tests about leftovers reuse the fixture's.
 */
#include "store/kobetu_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "form/main_form.h"
#include "formats/bunrui_analyzer.h"
#include "formats/kobetu_values.h"
#include "platform/text.h"

namespace kv {
namespace {

// Reads in binary mode so that the comparison is byte for byte, with no line-end translation. A
// file that cannot be opened is reported by name but does not stop the test; the empty string
// returned then goes into the comparison.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(KV_TEST_FIXTURES) + "/kobetu/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The form, the values and the analyser live as long as one test, so a second Build() works on
// what the first one left in them.
class KobetuRecordTest : public ::testing::Test {
 protected:
  // The record text, in UTF-8 for readable failures.
  std::string Build() {
    // The text must reach two places, the values and Mlsyosi, and each call here checks that they
    // agree.
    BuildKobetuRecord(form, kobetu, analyzer);
    EXPECT_EQ(form.Mlsyosi->Text(), kobetu.kobetuRecordText);
    return ToUtf8(kobetu.kobetuRecordText);
  }

  // Ekprice and Ezprice are left out on purpose so that the build has to compute them. Several
  // values hold blanks, commas or hyphens, to bring out the different ways in which fields are
  // normalised.
  void FillFullForm() {
    form.Eznum->SetText(u"012345");
    // The builder takes the withdrawal state from Tag, so the box need not be checked.
    form.CBzyoseki->SetTag(1);
    form.CBsiryou->SetText(u"1:図書");
    form.Ebunrui2->SetText(u"913.6");
    form.CBmise->SetText(u"12:丸善書店");
    form.Ewari->SetText(u"20");
    form.Eszei->SetText(u"10");
    form.CBhimoku->SetText(u"2:図書費");
    form.Eukey->SetText(u"2024/3/15");
    form.CBsyubetu->SetText(u"1:購入");
    form.CBwsiki->SetItemIndex(0);
    form.CBzsiki->SetItemIndex(1);
    form.CBbetu->SetText(u"3:参考図書");
    form.CBkyouka->SetItemIndex(0);
    // The comma must be stored full-width, since an ASCII comma followed by "$" would start a
    // field.
    form.CBtana->SetText(u"2:A棚,上段");
    // The blank is removed from this field, giving G123, while the one in Etuika below turns into
    // U+3000.
    form.Egenbo->SetText(u"G 123");
    form.Etosyo->SetText(u"ヤ");
    form.CBkinka->SetItemIndex(0);
    form.Ehukuref->SetText(u"7");
    form.Ehukuhon->SetText(u"2");
    form.Etuika->SetText(u"限定版 第2刷");
    form.Eisbn->SetText(u"978-4-00-000000-0");
    form.Ezenkoku->SetText(u"JP12345678");
    form.EsyosiID->SetText(u"R100000002");
    form.Eteika->SetText(u"1500");
    form.EpubY->SetText(u"2013.12");
    // The comma and blank become a full-width semicolon here; in Esize below the same pair is
    // simply dropped.
    form.EbookN->SetText(u"吾輩は猫である, 上");
    form.Esize->SetText(u"21cm×15cm, 箱入り");
    form.Epage->SetText(u"350p.");
  }

  TMainForm form;
  KobetuValues kobetu;
  BunruiAnalyzer analyzer;
};

TEST_F(KobetuRecordTest, EmptyFormGivesAccessionPricesAndEndMark) {
  form.Eznum->SetText(u"000123");
  EXPECT_EQ(Build(), Fixture("empty_form.txt"));
  // The flag needs both a class and an expense item to stay 0, and this form has neither.
  EXPECT_EQ(kobetu.kariTourokuFlag, 1);  // no expense item
  EXPECT_EQ(ToUtf8(form.Ekprice->Text()), "0");
  EXPECT_EQ(ToUtf8(form.Ezprice->Text()), "0");
  // 20 units: 9 for ",$v000123", 4 each for ",$c0" and ",$d0", and 3 for ",$$". The prices are
  // written as 0 even when nothing was entered.
  EXPECT_EQ(ToUtf8(form.Lkobetusize->Caption()), "20");
  EXPECT_EQ(ToUtf8(form.Lkobetusize2->Caption()), "40");
}

TEST_F(KobetuRecordTest, FullFormGoldenTextAndDerivedValues) {
  FillFullForm();
  EXPECT_EQ(Build(), Fixture("full_record.txt"));

  EXPECT_EQ(kobetu.kobetuZyosekiMark, 1);
  EXPECT_EQ(kobetu.siryouCode, 1);
  // The number is the whole part of 913.6 and the digit is its first figure.
  EXPECT_EQ(kobetu.bunruiNumber, 913);
  EXPECT_EQ(kobetu.recordBunruiDigit, 9);
  EXPECT_EQ(form.Ebunrui2->Tag(), 9);
  EXPECT_EQ(ToUtf8(kobetu.kobetuBunruiText), "913.6");
  EXPECT_EQ(kobetu.miseCode, 12);
  EXPECT_EQ(ToUtf8(kobetu.miseNameText), "丸善書店");
  // 1500 less 20 percent is 1200; with 10 percent tax Ezprice becomes 1320.
  EXPECT_EQ(kobetu.purchasePrice, 1200);
  EXPECT_EQ(kobetu.himokuCode, 2);
  EXPECT_EQ(kobetu.ukeireDate, 20240315);
  // March still belongs to the school year that began the April before.
  EXPECT_EQ(kobetu.ukeireSchoolYear, 2023);
  EXPECT_EQ(ToUtf8(kobetu.ukeireDateText), "2024/3/15");
  EXPECT_EQ(kobetu.syubetuCode, 1);
  EXPECT_EQ(kobetu.betuCode, 3);
  EXPECT_EQ(kobetu.kyoukaCode, 0);
  EXPECT_EQ(ToUtf8(kobetu.genboKeyText), "G123");
  EXPECT_EQ(ToUtf8(kobetu.tosyoKigouText), "ヤ");
  EXPECT_EQ(kobetu.hukuGroupNumber, 7);
  EXPECT_EQ(kobetu.hukuCopyNumber, 2);
  EXPECT_EQ(ToUtf8(kobetu.tuikaKeyText), "限定版　第2刷");
  EXPECT_EQ(kobetu.kariTourokuFlag, 0);

  // Written back: the controls show what was stored, the cut fields whole.
  EXPECT_EQ(ToUtf8(form.Egenbo->Text()), "G123");
  EXPECT_EQ(ToUtf8(form.Eteika->Text()), "1500");
  EXPECT_EQ(ToUtf8(form.EpubY->Text()), "2013.12");
  EXPECT_EQ(ToUtf8(form.Esize->Text()), "21cm×15cm箱入り");
  EXPECT_EQ(ToUtf8(form.EbookN->Text()), "吾輩は猫である；上");
  EXPECT_EQ(ToUtf8(form.Ekprice->Text()), "1200");
  EXPECT_EQ(ToUtf8(form.Ezprice->Text()), "1320");
  // A combo keeps its text; only the stored value has the full-width comma.
  EXPECT_EQ(ToUtf8(form.CBtana->Text()), "2:A棚,上段");

  const size_t units = kobetu.kobetuRecordText.size();
  // The labels are compared with the length of the text itself, so this holds if the fixture
  // changes.
  EXPECT_EQ(form.Lkobetusize->Caption(), IntText(static_cast<int64_t>(units)));
  EXPECT_EQ(form.Lkobetusize2->Caption(), IntText(2 * static_cast<int64_t>(units)));
}

TEST_F(KobetuRecordTest, NoValueCanOpenAFieldOrBreakALine) {
  form.Eznum->SetText(u"1");
  // A shelf typed like this would add a false G field if it were stored unchanged. Making its
  // comma full-width breaks up the ",$" that a reader looks for.
  form.CBtana->SetText(u"x,$G999");  // a typed shelf
  form.CBsiryou->SetText(u"1:図書 A");
  // CR and LF each become a slash, so one Windows line end gives two.
  form.Etuika->SetText(u"a\r\nb");
  EXPECT_EQ(Build(),
            ",$v1,$q1:図書　A,$c0,$d0,$Fx，$G999,$Oa//b,$$");
}

struct PriceCase {
  const char* what;
  std::u16string teika, wari, szei, kprice, zprice;
  // Item indexes of the two rounding combos, with -1 for no selection. For the discount, 1
  // truncates and 2 rounds; for the tax, 0 truncates and 1 rounds. Discount rule 0 shows a rounded
  // price but passes the unrounded one on to the tax.
  int wsiki, zsiki;
  std::string expectC, expectD;
  // The stored integer can differ from expectC: a price beyond 32 bits stays in the text as typed
  // but is stored as 0.
  int32_t purchasePrice;
};

TEST_F(KobetuRecordTest, EmptyPriceFieldsComeFromTheSharedPriceRule) {
  // 1001 less 5 percent is 950.95, which shows the rules apart: truncated it is 950, rounded 951,
  // and with rule 0 the purchase price is 951 while the tax-included one, cut from 950.95, is 950.
  // For 9157 less 9 percent the exact taxed value is 8999.4996, which would round to 8999; the
  // expected 9000 depends on single-precision arithmetic, so moving the calculation to double
  // would change stored prices.
  const std::vector<PriceCase> cases = {
      {"1500 less 20, rule 0, tax 10 rounded", u"1500", u"20", u"10", u"", u"", 0, 1, "1200",
       "1320", 1200},
      {"999 less 15, rule 2", u"999", u"15", u"", u"", u"", 2, 0, "849", "849", 849},
      {"999 less 15, rule 0", u"999", u"15", u"", u"", u"", 0, 0, "849", "849", 849},
      {"1001 less 5, rule 1 truncates", u"1001", u"5", u"", u"", u"", 1, 0, "950", "950", 950},
      // Rule 0 taxes the unrounded 950.95, truncated by tax rule 0.
      {"1001 less 5, rule 0 rounds", u"1001", u"5", u"", u"", u"", 0, 0, "951", "950", 951},
      {"1001 less 5, rule 2 rounds", u"1001", u"5", u"", u"", u"", 2, 0, "951", "951", 951},
      {"no rule selected rounds", u"1001", u"5", u"", u"", u"", -1, -1, "951", "951", 951},
      // Single precision decides the yen: 8332.87 × 1.08 rounds to 9000.
      {"9157 less 9, tax 8, rules 0 and 1", u"9157", u"9", u"8", u"", u"", 0, 1, "8333",
       "9000", 8333},
      {"typed purchase price is taxed as typed", u"1500", u"20", u"10", u"1,000", u"", 0, 1,
       "1000", "1100", 1000},
      {"typed tax-included price is kept", u"1500", u"20", u"10", u"", u"2000", 1, 0, "1200",
       "2000", 1200},
      {"list price below 1", u"-5", u"20", u"10", u"", u"", 1, 0, "0", "0", 0},
      {"purchase price beyond 32 bits", u"", u"", u"", u"99999999999", u"", 1, 0,
       "99999999999", "0", 0},
  };
  for (const PriceCase& c : cases) {
    TMainForm f;
    f.Eteika->SetText(c.teika);
    f.Ewari->SetText(c.wari);
    f.Eszei->SetText(c.szei);
    f.Ekprice->SetText(c.kprice);
    f.Ezprice->SetText(c.zprice);
    f.CBwsiki->SetItemIndex(c.wsiki);
    f.CBzsiki->SetItemIndex(c.zsiki);
    KobetuValues values;
    BuildKobetuRecord(f, values, analyzer);
    // Computed prices are written back to the controls, where a later build finds them as if they
    // had been typed.
    EXPECT_EQ(ToUtf8(f.Ekprice->Text()), c.expectC) << c.what;
    EXPECT_EQ(ToUtf8(f.Ezprice->Text()), c.expectD) << c.what;
    EXPECT_EQ(values.purchasePrice, c.purchasePrice) << c.what;
    const std::string text = ToUtf8(values.kobetuRecordText);
    // The closing comma is part of the search so that an expected 950 cannot match the start of a
    // longer number such as 9500.
    EXPECT_NE(text.find(",$c" + c.expectC + ",$d" + c.expectD + ","), std::string::npos)
        << c.what << ": " << text;
  }
}

struct BunruiCase {
  const char* what;
  std::u16string ebunrui, ebunrui2;
  bool freeScheme;
  std::string field;  // the b field, empty when none is written
  // Tag and digit both hold the first figure of the class, or 10 when there is no usable one. A
  // plain 0 cannot serve for that, as it is a figure too.
  int tag;
  int digit;
  // Filled for plain numeric classes such as 913.6, which gives 913; the classes with a letter in
  // front, E726.6 and N120, leave it 0.
  int16_t number;
};

TEST_F(KobetuRecordTest, ClassificationIsStoredAnalysed) {
  const std::vector<BunruiCase> cases = {
      {"picture-book shortcut", u"", u"E", false, ",$bE726.6", 7, 7, 0},
      {"plain number", u"", u"913.6", false, ",$b913.6", 9, 9, 913},
      {"point in the wrong place", u"", u"91.3", false, "", 10, 10, 0},
      {"lone K", u"", u"K", false, "", 10, 10, 0},
      {"copied from the basic field", u"913", u"", false, ",$b913", 9, 9, 913},
      {"free scheme letter", u"", u"N12", true, ",$bN120", 1, 1, 0},
      {"Y is not a free-scheme letter", u"", u"Y12", true, "", 10, 10, 0},
      {"free-scheme letter without the option", u"", u"N12", false, "", 10, 10, 0},
  };
  for (const BunruiCase& c : cases) {
    TMainForm f;
    f.Ebunrui->SetText(c.ebunrui);
    f.Ebunrui2->SetText(c.ebunrui2);
    // The letter N is accepted with this option checked and refused without it, for the same input
    // N12.
    f.CBbunAL->SetChecked(c.freeScheme);
    // With the expense item given, the provisional flag checked below depends on the class alone.
    f.CBhimoku->SetText(u"1:図書費");
    KobetuValues values;
    BuildKobetuRecord(f, values, analyzer);
    const std::string text = ToUtf8(values.kobetuRecordText);
    if (c.field.empty()) {
      EXPECT_EQ(text.find(",$b"), std::string::npos) << c.what << ": " << text;
    } else {
      EXPECT_NE(text.find(c.field + ","), std::string::npos) << c.what << ": " << text;
    }
    EXPECT_EQ(f.Ebunrui2->Tag(), c.tag) << c.what;
    EXPECT_EQ(values.recordBunruiDigit, c.digit) << c.what;
    EXPECT_EQ(values.bunruiNumber, c.number) << c.what;
    EXPECT_EQ(values.kariTourokuFlag, c.digit == 10 ? 1 : 0) << c.what;
  }
  // The basic field shows up in the individual-library field.
  TMainForm f;
  // An empty Ebunrui2 is filled from this field, and the copy stays visible in the control after
  // the build.
  f.Ebunrui->SetText(u"913");
  KobetuValues values;
  BuildKobetuRecord(f, values, analyzer);
  EXPECT_EQ(ToUtf8(f.Ebunrui2->Text()), "913");
}

TEST_F(KobetuRecordTest, ClassDigitFromEarlierStepsAndStaleAnalyserDigit) {
  // Empty classification fields: the bibliographic builder's digit stands.
  kobetu.recordBunruiDigit = 3;
  form.CBhimoku->SetText(u"1:図書費");
  Build();
  EXPECT_EQ(kobetu.recordBunruiDigit, 3);
  EXPECT_EQ(kobetu.kariTourokuFlag, 0);

  // No digit yet, and the field's Tag still holds one: the Tag wins.
  kobetu.recordBunruiDigit = 10;
  form.Ebunrui2->SetTag(4);
  Build();
  EXPECT_EQ(kobetu.recordBunruiDigit, 4);

  // A blank classification normalises to nothing: nothing changes, and the
  // digit an earlier analysis left behind is not taken.
  kobetu.recordBunruiDigit = 10;
  form.Ebunrui2->SetTag(10);
  form.Ebunrui2->SetText(u" ");
  // A digit from some earlier analysis. Taking it would give this record class 5 although its
  // classification is blank.
  analyzer.bunruiMainDigit = 5;
  EXPECT_EQ(Build().find(",$b"), std::string::npos);
  EXPECT_EQ(form.Ebunrui2->Tag(), 10);
  EXPECT_EQ(kobetu.recordBunruiDigit, 10);
  EXPECT_EQ(kobetu.kariTourokuFlag, 1);
}

TEST_F(KobetuRecordTest, ProvisionalFlagNeedsClassAndExpenseItem) {
  struct Case {
    std::u16string bunrui2, himoku;
    // The flag is 0 just when both parts are usable; one missing or unusable part is enough to
    // make the record provisional.
    int16_t flag;
  } cases[] = {
      {u"913", u"1:図書費", 0},
      {u"913", u"", 1},
      {u"", u"1:図書費", 1},
      {u"913", u"0:未設定", 1},  // code 0 is no expense item
      {u"f", u"1:図書費", 1},    // an unusable class
  };
  for (const Case& c : cases) {
    TMainForm f;
    f.Ebunrui2->SetText(c.bunrui2);
    f.CBhimoku->SetText(c.himoku);
    KobetuValues values;
    BuildKobetuRecord(f, values, analyzer);
    EXPECT_EQ(values.kariTourokuFlag, c.flag) << ToUtf8(c.bunrui2) << " " << ToUtf8(c.himoku);
  }
}

TEST_F(KobetuRecordTest, CodesFromComboTexts) {
  struct Case {
    std::u16string text;
    // The fields accept different ranges. These three take up to 99, so 100 gives 0; the vendor
    // code still takes 256 but not 300; the expense code keeps whatever its 16 bits hold, even -1.
    // A number out of range is stored as 0, not cut down to its low bits, which for 70000 would be
    // 4464.
    int16_t small;  // siryou, syubetu, betu
    int16_t mise;
    int16_t himoku;
  } cases[] = {
      {u"3:寄贈", 3, 3, 3},
      {u" +12:x", 12, 12, 12},
      {u"99:x", 99, 99, 99},
      {u"100:x", 0, 100, 100},
      {u"256:x", 0, 256, 256},
      {u"300:x", 0, 0, 300},
      {u"-1:x", 0, 0, -1},
      {u"70000:x", 0, 0, 0},  // beyond the stored 16 bits
      {u"abc", 0, 0, 0},
  };
  for (const Case& c : cases) {
    TMainForm f;
    // One text goes into five combos, so that a single case shows where their limits differ.
    for (ComboBox* box : {f.CBsiryou, f.CBsyubetu, f.CBbetu, f.CBmise, f.CBhimoku}) {
      box->SetText(c.text);
    }
    KobetuValues values;
    BuildKobetuRecord(f, values, analyzer);
    const std::string what = ToUtf8(c.text);
    EXPECT_EQ(values.siryouCode, c.small) << what;
    EXPECT_EQ(values.syubetuCode, c.small) << what;
    EXPECT_EQ(values.betuCode, c.small) << what;
    EXPECT_EQ(values.miseCode, c.mise) << what;
    EXPECT_EQ(values.himokuCode, c.himoku) << what;
  }
}

TEST_F(KobetuRecordTest, CodesWithoutTheirFieldKeepOrClear) {
  // The 5s are leftovers from an imagined earlier record. A fresh object would hold no such
  // values, and keeping could not be told from clearing.
  kobetu.siryouCode = 5;
  kobetu.syubetuCode = 5;
  kobetu.betuCode = 5;
  kobetu.miseCode = 5;
  kobetu.himokuCode = 5;
  kobetu.kyoukaCode = 5;
  kobetu.hukuGroupNumber = 5;
  kobetu.hukuCopyNumber = 5;
  kobetu.kobetuZyosekiMark = 2;
  Build();
  // Codes of these three combos are stored again in each build, so an empty control gives 0.
  EXPECT_EQ(kobetu.siryouCode, 0);
  EXPECT_EQ(kobetu.syubetuCode, 0);
  EXPECT_EQ(kobetu.betuCode, 0);
  // The save clears these before it builds; the lookup reset at opening.
  EXPECT_EQ(kobetu.miseCode, 5);
  EXPECT_EQ(kobetu.himokuCode, 5);
  EXPECT_EQ(kobetu.kyoukaCode, 5);
  EXPECT_EQ(kobetu.hukuGroupNumber, 5);
  EXPECT_EQ(kobetu.hukuCopyNumber, 5);
  EXPECT_EQ(kobetu.kobetuZyosekiMark, 2);
}

TEST_F(KobetuRecordTest, VendorName) {
  struct Case {
    std::u16string text;
    // The name is what follows the colon, or the whole text when there is none, with at most 30
    // UTF-16 units. In the surrogate case 29 units and a pair make 31; cutting at 30 would leave
    // half a character, so 29 remain.
    std::u16string name;
  } cases[] = {
      {u"12:丸善書店", u"丸善書店"},
      {u"書店のみ", u"書店のみ"},
      {u"1:" + std::u16string(35, u'あ'), std::u16string(30, u'あ')},
      // A cut through a surrogate pair keeps the pair out.
      {u"1:" + std::u16string(29, u'あ') + u"\U00020BB7", std::u16string(29, u'あ')},
      {u"1:a,b", u"a，b"},
  };
  for (const Case& c : cases) {
    TMainForm f;
    f.CBmise->SetText(c.text);
    KobetuValues values;
    BuildKobetuRecord(f, values, analyzer);
    EXPECT_EQ(ToUtf8(values.miseNameText), ToUtf8(c.name)) << ToUtf8(c.text);
  }
}

TEST_F(KobetuRecordTest, AcceptanceDateAndSchoolYear) {
  struct Case {
    // What is typed, what the text and control keep, and what is derived are checked separately,
    // because an unusable date is still stored as text: 今日 stays in the record while date and
    // school year are 0.
    std::u16string typed;
    std::string stored;
    int32_t date;
    int16_t schoolYear;
  } cases[] = {
      {u"2024/3/15", "2024/3/15", 20240315, 2023},
      {u"2024/3/31", "2024/3/31", 20240331, 2023},
      {u"2024/4/1", "2024/4/1", 20240401, 2024},
      {u"2024.4", "2024.4", 20240400, 2024},
      {u"2024,4,1", "202441", 0, 0},  // the commas go in the normalisation
      {u"20240315", "20240315", 20240315, 2023},
      {u"20240415", "20240415", 20240415, 2024},
      {u"1949/12/1", "1949/12/1", 0, 0},
      {u"2050/1/1", "2050/1/1", 0, 2049},  // the date is past 20500000
      {u"99999999999/5", "99999999999/5", 0, 0},
      {u"今日", "今日", 0, 0},
  };
  for (const Case& c : cases) {
    TMainForm f;
    f.Eukey->SetText(c.typed);
    KobetuValues values;
    BuildKobetuRecord(f, values, analyzer);
    const std::string what = ToUtf8(c.typed);
    EXPECT_EQ(ToUtf8(f.Eukey->Text()), c.stored) << what;
    // Searching with the closing comma makes sure that the whole value was stored, not just its
    // beginning.
    EXPECT_NE(ToUtf8(values.kobetuRecordText).find(",$u" + c.stored + ","), std::string::npos)
        << what;
    EXPECT_EQ(values.ukeireDate, c.date) << what;
    EXPECT_EQ(values.ukeireSchoolYear, c.schoolYear) << what;
  }
  // A date emptied since the last build takes its school year with it.
  form.Eukey->SetText(u"2024/5/1");
  Build();
  EXPECT_EQ(kobetu.ukeireSchoolYear, 2024);
  form.Eukey->SetText(u"");
  Build();
  EXPECT_EQ(kobetu.ukeireDate, 0);
  EXPECT_EQ(kobetu.ukeireSchoolYear, 0);
  EXPECT_TRUE(kobetu.ukeireDateText.empty());
}

TEST_F(KobetuRecordTest, DuplicateCopyGroupAndNumber) {
  struct Case {
    std::u16string group, copy;
    std::string fields;  // what follows ",$o" / the prices in the text
    // A number that is not positive or does not fit is stored as 0 while its R field keeps the
    // text, as with -3 and 40000. The r field needs a usable group, so there the end mark follows
    // R directly. A copy number of 300 is still written as text but stored as 0.
    int16_t groupNumber, copyNumber;
  } cases[] = {
      {u"7", u"2", ",$R7,$r2,", 7, 2},
      {u"", u"2", ",$$", 0, 0},          // a copy number needs its group
      {u"-3", u"2", ",$R-3,$$", 0, 0},   // a negative group is none
      {u"0", u"2", ",$R0,$$", 0, 0},
      {u"7", u"300", ",$R7,$r300,", 7, 0},
      {u"40000", u"2", ",$R40000,$$", 0, 0},
      {u"1 2", u"", ",$R12,$$", 12, 0},
  };
  for (const Case& c : cases) {
    TMainForm f;
    f.Ehukuref->SetText(c.group);
    f.Ehukuhon->SetText(c.copy);
    KobetuValues values;
    BuildKobetuRecord(f, values, analyzer);
    const std::string text = ToUtf8(values.kobetuRecordText);
    const std::string what = ToUtf8(c.group) + "/" + ToUtf8(c.copy);
    EXPECT_NE(text.find(c.fields), std::string::npos) << what << ": " << text;
    EXPECT_EQ(values.hukuGroupNumber, c.groupNumber) << what;
    EXPECT_EQ(values.hukuCopyNumber, c.copyNumber) << what;
  }
  // A group emptied since the last build does not let a copy number in.
  form.Ehukuref->SetText(u"7");
  Build();
  // The first build left 7 in hukuGroupNumber, and an empty group field does not clear it. Whether
  // r is written must therefore depend on this build's field and not on the stored number.
  form.Ehukuref->SetText(u"");
  form.Ehukuhon->SetText(u"2");
  EXPECT_EQ(Build().find(",$r"), std::string::npos);
}

TEST_F(KobetuRecordTest, WithdrawalFieldFollowsTheTag) {
  form.Eznum->SetText(u"5");
  form.CBzyoseki->SetTag(2);
  // The U field comes straight after the number, and with Tag 0 it is left out altogether instead
  // of being written as U0.
  EXPECT_EQ(Build(), ",$v5,$U2,$c0,$d0,$$");
  EXPECT_EQ(kobetu.kobetuZyosekiMark, 2);
  form.CBzyoseki->SetTag(0);
  EXPECT_EQ(Build(), ",$v5,$c0,$d0,$$");
  EXPECT_EQ(kobetu.kobetuZyosekiMark, 2);  // only the resets clear it
}

TEST_F(KobetuRecordTest, DepartmentCodeFromTheComboItems) {
  form.CBkyouka->Items().Add(u"1:国語");
  form.CBkyouka->Items().Add(u"2:数学");
  // A name typed without a code is looked up among the combo's items, which is why they are added
  // first. Selecting by index below goes through the item's own text instead.
  form.CBkyouka->SetText(u"数学");
  Build();
  EXPECT_EQ(kobetu.kyoukaCode, 2);
  form.CBkyouka->SetItemIndex(1);
  Build();
  EXPECT_EQ(kobetu.kyoukaCode, 1);
}

TEST_F(KobetuRecordTest, LongTextSizeLabels) {
  form.Etuika->SetText(std::u16string(2100, u'あ'));
  Build();
  EXPECT_EQ(ToUtf8(form.Lkobetusize->Caption()),
            std::to_string(kobetu.kobetuRecordText.size()));
  // For a text this long the second label reads 0 instead of the doubled length, while the first
  // still shows the true number of units.
  EXPECT_EQ(ToUtf8(form.Lkobetusize2->Caption()), "0");
}

}  // namespace
}  // namespace kv
