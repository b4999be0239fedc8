/*
 * Checks how a record text in Mlsyosi is taken apart into the form's controls, and how it survives
 * being built, stored and loaded again. A field is ",$", a one-letter mark and a value that runs
 * up to the next ",$"; ",$$" ends the record. Loader tests put such a text into the form, call
 * LoadKobetuRecordToForm and inspect the controls, mode and rates. Reader tests call the date and
 * code parsers directly. Round-trip tests load what BuildKobetuRecord wrote and build once more,
 * so both sides must agree on the format.
 */
#include "store/kobetu_parser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "form/main_form.h"
#include "formats/bunrui_analyzer.h"
#include "formats/kobetu_values.h"
#include "formats/price_arithmetic.h"
#include "formats/record_slot.h"
#include "platform/text.h"
#include "store/kobetu_record.h"

namespace kv {
namespace {

// GoogleTest makes a new fixture object for each test, so form, mode and rates start fresh there.
// Within one test they carry over from one Parse call to the next, which some tests use to check
// that a load undoes what the previous one left.
class KobetuParserTest : public ::testing::Test {
 protected:
  // The loader takes its text from Mlsyosi, not from an argument, so the control has to be filled
  // before the call. Results come back through form, zyosekiMode and rates.
  void Parse(std::u16string text, int webDisplayLevel = 0) {
    form.Mlsyosi->SetText(std::move(text));
    LoadKobetuRecordToForm(form, kobetu, webDisplayLevel, zyosekiMode, rates);
  }

  TMainForm form;
  KobetuValues kobetu;
  PriceRates rates;
  // Input as well as output of a load: a mode set beforehand can survive it, see
  // WithdrawalStateIsPutDirectly.
  int zyosekiMode = 0;
};

TEST_F(KobetuParserTest, FieldsGoToTheirControls) {
  // Upper and lower case are different marks: R7 goes to Ehukuref, r2 to Ehukuhon. The value
  // starts right after the mark, so ",$GG123" is mark G with the value G123. The comma inside the
  // F value is full-width and therefore cannot be taken for the start of a field.
  Parse(
      u",$v012345,$q1:図書,$b913.6,$M12:丸善書店,$w20,$E10,$c1200,$d1320,$Y2:図書費"
      u",$u2024/3/15,$y1:購入,$X1:切り捨て,$e1:四捨五入,$B3:参考図書,$Z0a:図書館・開架"
      u",$F2:A棚，上段,$GG123,$fヤ,$o1:禁帯,$R7,$r2,$O限定版　第2刷,$LJP12345678"
      u",$QR100000002,$$");
  const std::pair<Control*, std::string> expected[] = {
      {form.CBsiryou, "1:図書"},       {form.Ebunrui2, "913.6"},
      {form.CBmise, "12:丸善書店"},    {form.Ewari, "20"},
      {form.Eszei, "10"},              {form.Ekprice, "1200"},
      {form.Ezprice, "1320"},          {form.CBhimoku, "2:図書費"},
      {form.Eukey, "2024/3/15"},       {form.CBsyubetu, "1:購入"},
      {form.CBwsiki, "1:切り捨て"},    {form.CBzsiki, "1:四捨五入"},
      {form.CBbetu, "3:参考図書"},     {form.CBkyouka, "0a:図書館・開架"},
      {form.CBtana, "2:A棚，上段"},    {form.Egenbo, "G123"},
      {form.Etosyo, "ヤ"},             {form.CBkinka, "1:禁帯"},
      {form.Ehukuref, "7"},            {form.Ehukuhon, "2"},
      {form.Etuika, "限定版　第2刷"},  {form.Ezenkoku, "JP12345678"},
      {form.EsyosiID, "R100000002"},
  };
  for (const auto& [control, text] : expected) {
    EXPECT_EQ(ToUtf8(control->Text()), text) << control->Name();
  }
  // Code combos get their text only; the rounding rules their item.
  EXPECT_EQ(form.CBmise->ItemIndex(), -1);
  // Both values begin with 1, which selects item 1. RoundingRuleItems covers numbers that name no
  // item.
  EXPECT_EQ(form.CBwsiki->ItemIndex(), 1);
  EXPECT_EQ(form.CBzsiki->ItemIndex(), 1);
  // The w and E fields fill the rates as well as their edit controls.
  EXPECT_EQ(rates.discountRate, 20);
  EXPECT_EQ(rates.taxRate, 10);
  // X and e select combo items but put no rule into rates: both roundings read kNoRoundingRule
  // after the load.
  EXPECT_EQ(rates.discountRounding, kNoRoundingRule);
  EXPECT_EQ(rates.taxRounding, kNoRoundingRule);
  EXPECT_FALSE(form.PnoKobetukan->Visible());
}

// The marks i, C, p, T, z and g appear in a built record but are not loaded. The preset "keep"
// tells a control that was left alone from one that was cleared or overwritten.
TEST_F(KobetuParserTest, BibliographicCopiesAreIgnored) {
  form.Eisbn->SetText(u"keep");
  Parse(u",$v1,$i9784000000000,$C1500,$p2013,$T書名,$z21cm,$g350p,$$");
  EXPECT_EQ(ToUtf8(form.Eisbn->Text()), "keep");
  for (Control* c : {form.Eteika, form.EpubY, form.EbookN, form.Esize, form.Epage}) {
    EXPECT_TRUE(c->Text().empty()) << c->Name();
  }
}

// The v field decides whether there is a record to load. Without it the G field is not read
// either, and the earlier content of Egenbo stays.
TEST_F(KobetuParserTest, TextWithoutAccessionChangesNothing) {
  form.Egenbo->SetText(u"old");
  form.SBhelp->SetPanelText(1, u"仮登録");
  Parse(u",$GG999,$$");
  EXPECT_EQ(ToUtf8(form.SBhelp->PanelText(1)), "個別館データなし");
  EXPECT_TRUE(form.PnoKobetukan->Visible());
  EXPECT_EQ(ToUtf8(form.Egenbo->Text()), "old");

  // The next record with one hides the panel again.
  Parse(u",$v1,$$");
  EXPECT_FALSE(form.PnoKobetukan->Visible());
  // The "no data" message must not outlive the load that caused it. The provisional flag is not
  // set in this test, so no other mark takes its place.
  EXPECT_TRUE(form.SBhelp->PanelText(1).empty());
}

TEST_F(KobetuParserTest, ProvisionalMarkWebLevelAndSizes) {
  kobetu.kariTourokuFlag = 1;
  // The display level is looked up by the number in front of an item, not used as an index: level
  // 20 finds "20:閲覧", which is item 2.
  Parse(u",$v1,$GA,$$", 20);
  EXPECT_EQ(ToUtf8(form.SBhelp->PanelText(1)), "仮登録");
  EXPECT_EQ(form.CBsyozou->ItemIndex(), 2);
  EXPECT_EQ(ToUtf8(form.CBsyozou->Text()), "20:閲覧");
  // The text has 11 UTF-16 units: 4 for ",$v1", 4 for ",$GA" and 3 for the end mark. The second
  // label shows twice that, as each unit takes two bytes.
  EXPECT_EQ(ToUtf8(form.Lkobetusize->Caption()), "11");
  EXPECT_EQ(ToUtf8(form.Lkobetusize2->Caption()), "22");

  Parse(u",$v1,$$", 90);  // no such item
  // The -1 has to replace the item 2 that the previous load selected; an unknown level must not
  // leave the old choice showing.
  EXPECT_EQ(form.CBsyozou->ItemIndex(), -1);
}

TEST_F(KobetuParserTest, OnlyFieldsClosedByAnotherMarkAreRead) {
  // The q value is closed by the ",$" of the G field. G123 runs to the end of the text with
  // nothing to close it, so it is dropped rather than taken as far as it goes.
  Parse(u",$v1,$q1:図書,$GG123");
  EXPECT_EQ(ToUtf8(form.CBsiryou->Text()), "1:図書");
  EXPECT_TRUE(form.Egenbo->Text().empty());

  // Nothing after the end mark belongs to the record.
  TMainForm other;
  other.Mlsyosi->SetText(u",$v1,$$,$GG123,$$");
  LoadKobetuRecordToForm(other, kobetu, 0, zyosekiMode, rates);
  EXPECT_TRUE(other.Egenbo->Text().empty());
}

TEST_F(KobetuParserTest, TextTooLongForTheBufferChangesNoField) {
  // 14 units come before the long value and 3 after it, so this text has 2065 units.
  std::u16string text = u",$v1,$GG123,$O" + std::u16string(2048, u'あ') + u",$$";
  // A caption from before the load shows whether the loader touched this label.
  form.Lkobetusize2->SetCaption(u"before");
  Parse(text);
  EXPECT_TRUE(form.Egenbo->Text().empty());
  // The first label still reports the true length of 2065, although no field was taken and the
  // doubled size was not updated.
  EXPECT_EQ(ToUtf8(form.Lkobetusize->Caption()), std::to_string(text.size()));
  EXPECT_EQ(ToUtf8(form.Lkobetusize2->Caption()), "before");

  // 2047 units still fit.
  text = u",$v1,$GG123,$O" + std::u16string(2047 - 17, u'あ') + u",$$";
  ASSERT_EQ(text.size(), 2047u);
  Parse(text);
  EXPECT_EQ(ToUtf8(form.Egenbo->Text()), "G123");
  EXPECT_EQ(ToUtf8(form.Lkobetusize2->Caption()), "4094");
}

TEST_F(KobetuParserTest, RoundingRuleItems) {
  struct Case {
    std::u16string value;
    // The same value goes into both fields, yet the combos differ: 2 selects item 2 in CBwsiki but
    // falls back to item 0 in CBzsiki. Numbers out of range, negative numbers and plain text give
    // item 0 in both.
    int wsiki, zsiki;
  } cases[] = {
      {u"0:税と一括処理", 0, 0}, {u"1:切り捨て", 1, 1}, {u"2:四捨五入", 2, 0},
      {u"7", 0, 0},              {u"-1", 0, 0},         {u"x", 0, 0},
  };
  for (const Case& c : cases) {
    // A new form for each case, so that a selection from the case before cannot pass for a result.
    TMainForm f;
    f.Mlsyosi->SetText(u",$v1,$X" + c.value + u",$e" + c.value + u",$$");
    LoadKobetuRecordToForm(f, kobetu, 0, zyosekiMode, rates);
    EXPECT_EQ(f.CBwsiki->ItemIndex(), c.wsiki) << ToUtf8(c.value);
    EXPECT_EQ(f.CBzsiki->ItemIndex(), c.zsiki) << ToUtf8(c.value);
  }
}

// A load has to show the withdrawal state without running the box's click handler, which is meant
// for the user. The counter would reveal a handler run by a change to Checked.
TEST_F(KobetuParserTest, WithdrawalStateIsPutDirectly) {
  int clicks = 0;
  form.CBzyoseki->OnClick = [&] { ++clicks; };
  struct Case {
    // The mode before the load counts when the U field is missing or unknown: 2 stays 2 with no
    // field and with U9. A usable field wins, so U2 turns 1 into 2. A mode such as 5 with no field
    // becomes 0.
    int modeBefore;
    std::u16string field;
    int mode;
    bool checked;
    std::string caption;
  } cases[] = {
      {0, u",$U1", 1, true, "除籍資料"},
      {0, u",$U2", 2, true, "不明資料"},
      {2, u"", 2, true, "不明資料"},  // set by the status record
      {1, u",$U2", 2, true, "不明資料"},
      {2, u",$U9", 2, true, "不明資料"},
      {5, u"", 0, false, "除籍資料"},
      {0, u"", 0, false, "除籍資料"},
  };
  // The form is shared by all cases, so each one must also undo the state before it: the case with
  // mode 5 follows a checked box captioned 不明資料 and has to end unchecked with the default caption.
  for (const Case& c : cases) {
    zyosekiMode = c.modeBefore;
    Parse(u",$v1" + c.field + u",$$");
    const std::string what = std::to_string(c.modeBefore) + ToUtf8(c.field);
    EXPECT_EQ(zyosekiMode, c.mode) << what;
    EXPECT_EQ(form.CBzyoseki->Checked(), c.checked) << what;
    EXPECT_EQ(form.CBzyoseki->Tag(), c.mode) << what;
    EXPECT_EQ(ToUtf8(form.CBzyoseki->Caption()), c.caption) << what;
  }
  EXPECT_EQ(clicks, 0);
  // The handler is still there for the user's clicks.
  form.CBzyoseki->Click();
  // A loader that takes the handler off while it sets the box must also put it back.
  EXPECT_EQ(clicks, 1);
}

TEST(KobetuReadersTest, ParseDateText) {
  struct Case {
    std::u16string text;
    // The date is packed as year × 10000 + month × 100 + day, with 0 for a missing part: "2024.4"
    // gives 20240400. The school year starts in April, so 2024/3/15 belongs to 2023 and 2024/4/1
    // to 2024. For "x/y" year and month are 0, and month 0 lies before April, hence -1. Undivided
    // numbers such as 202441 keep their value as the date but give school year 0.
    int64_t date, schoolYear;
  } cases[] = {
      {u"2024/3/15", 20240315, 2023}, {u"2024.4", 20240400, 2024},
      {u"2024/4/1", 20240401, 2024},  {u"2024/3", 20240300, 2023},
      {u"2024.12.31.9", 20241231, 2024},  // the fourth item is not read
      {u"20240315", 20240315, 2023},   {u"20240401", 20240401, 2024},
      {u"19491231", 19491231, 0},      {u"202441", 202441, 0},
      {u"", 0, 0},                     {u"x/y", 0, -1},
      {u"2024/ 3", 20240300, 2023},
  };
  for (const Case& c : cases) {
    const UkeireDateValue v = ParseDateText(c.text);
    EXPECT_EQ(v.date, c.date) << ToUtf8(c.text);
    EXPECT_EQ(v.schoolYear, c.schoolYear) << ToUtf8(c.text);
  }
}

TEST(KobetuReadersTest, ParseSmallCount) {
  struct Case {
    std::u16string text;
    // The leading number counts from 1 to 99; anything else, including a number too long for an
    // integer, gives 0. A caller therefore cannot tell "0:未設定" from unreadable text.
    int code;
  } cases[] = {{u"", 0},       {u"0:未設定", 0}, {u"1:図書", 1}, {u"99:x", 99},
               {u"100:x", 0},  {u"-5:x", 0},     {u"x", 0},      {u" 7", 7},
               {u"99999999999999999999", 0}};
  for (const Case& c : cases) EXPECT_EQ(ParseSmallCount(c.text), c.code) << ToUtf8(c.text);
}

TEST(KobetuReadersTest, ParseKyoukaCode) {
  const std::vector<std::u16string> items = {u"0a:図書館・開架", u"0b:図書館・閉架",
                                             u"1:国語", u"2:数学", u"3:理科"};
  struct Case {
    std::u16string text;
    // Two ways lead to a code. A number read from the second unit on gives that number plus one,
    // so "01" is 2 and "0149" is 150. Otherwise the name is searched in items and gives one less
    // than its index: 理科 is items[4] and gives 3. A name that is not found gives 0, the same as
    // the first item.
    int code;
  } cases[] = {
      {u"0a:図書館・開架", 0},
      {u"0b:図書館・閉架", 1},
      {u"x0b:y", 1},
      // The code is read from the second unit on.
      {u"01:国語", 2},
      {u"0149:x", 150},
      {u"0150:数学", 2},  // 150 is past the codes: the name decides
      {u"1:国語", 1},     // ":国語" gives no code: found as item 2
      {u"9:理科", 3},
      {u"理科", 3},
      {u"音楽", 0},
      {u"", 0},
      {u":", 0},
      {u"x:", 0},
      {u"7:\"数 学\"", 0},  // a quoted name keeps its blank
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseKyoukaCode(c.text, items), c.code) << ToUtf8(c.text);
  }
}

// Build, store, parse into a fresh form and build again.
class KobetuRoundTripTest : public ::testing::Test {
 protected:
  std::u16string RoundTrip(TMainForm& first) {
    // The first build goes into the member kobetu because DocumentedChanges reads its text there
    // after this call returns.
    BuildKobetuRecord(first, kobetu, analyzer);
    const std::u16string text = kobetu.kobetuRecordText;
    TMainForm second;
    // The rebuild takes its v field from Eznum, so the number is carried over by hand instead of
    // being expected from the load.
    second.Eznum->SetText(first.Eznum->Text());
    second.Mlsyosi->SetText(text);
    int zyosekiMode = 0;
    PriceRates rates;
    LoadKobetuRecordToForm(second, kobetu, 0, zyosekiMode, rates);
    // A separate target keeps the second build from overwriting the first text and from picking up
    // values the first one derived.
    KobetuValues again;
    BuildKobetuRecord(second, again, analyzer);
    return again.kobetuRecordText;
  }

  KobetuValues kobetu;
  BunruiAnalyzer analyzer;
};

TEST_F(KobetuRoundTripTest, StableFieldsComeBackTheSame) {
  TMainForm f;
  f.Eznum->SetText(u"012345");
  // The builder writes the mode from the box's Tag as the U field; the load below must bring the 2
  // back.
  f.CBzyoseki->SetTag(2);
  f.CBsiryou->SetText(u"1:図書");
  f.Ebunrui2->SetText(u"913.6");
  f.CBmise->SetText(u"12:丸善書店");
  f.Ewari->SetText(u"20");
  f.Eszei->SetText(u"10");
  f.Eteika->SetText(u"1500");
  f.CBhimoku->SetText(u"2:図書費");
  f.Eukey->SetText(u"2024/3/15");
  f.CBsyubetu->SetText(u"1:購入");
  f.CBwsiki->SetItemIndex(1);
  f.CBzsiki->SetItemIndex(0);
  f.CBbetu->SetText(u"3:参考図書");
  f.CBkyouka->SetItemIndex(1);
  f.CBtana->SetText(u"2:A棚");
  f.Egenbo->SetText(u"G123");
  f.Etosyo->SetText(u"ヤ");
  f.CBkinka->SetItemIndex(1);
  f.Ehukuref->SetText(u"7");
  f.Ehukuhon->SetText(u"2");
  // The blank is ASCII here and becomes U+3000 in the first build. The comparison is between the
  // two built texts, so this change has already happened on both sides.
  f.Etuika->SetText(u"限定版 第2刷");
  f.Ezenkoku->SetText(u"JP12345678");
  f.EsyosiID->SetText(u"R100000002");
  BuildKobetuRecord(f, kobetu, analyzer);
  const std::u16string first = kobetu.kobetuRecordText;
  // Derived values are kept for comparison as well, since equal texts alone would not show that
  // the codes and dates were derived alike. The copy is made before kobetu is passed to the
  // loader.
  const KobetuValues firstValues = kobetu;
  // Eteika's copy (C) is not read back; the prices it gave are.
  TMainForm g;
  g.Eznum->SetText(u"012345");
  g.Mlsyosi->SetText(first);
  int zyosekiMode = 0;
  PriceRates rates;
  LoadKobetuRecordToForm(g, kobetu, 0, zyosekiMode, rates);
  // Without this the second text would lack its C field. The price does not depend on it any more:
  // 1200, which is 1500 less 20 percent, came back through the c field.
  g.Eteika->SetText(u"1500");
  KobetuValues again;
  BuildKobetuRecord(g, again, analyzer);
  EXPECT_EQ(ToUtf8(again.kobetuRecordText), ToUtf8(first));
  EXPECT_EQ(zyosekiMode, 2);

  EXPECT_EQ(again.siryouCode, firstValues.siryouCode);
  EXPECT_EQ(again.bunruiNumber, firstValues.bunruiNumber);
  EXPECT_EQ(again.recordBunruiDigit, firstValues.recordBunruiDigit);
  EXPECT_EQ(again.miseCode, firstValues.miseCode);
  EXPECT_EQ(again.purchasePrice, firstValues.purchasePrice);
  EXPECT_EQ(again.himokuCode, firstValues.himokuCode);
  EXPECT_EQ(again.ukeireDate, firstValues.ukeireDate);
  EXPECT_EQ(again.ukeireSchoolYear, firstValues.ukeireSchoolYear);
  EXPECT_EQ(again.syubetuCode, firstValues.syubetuCode);
  EXPECT_EQ(again.betuCode, firstValues.betuCode);
  EXPECT_EQ(again.kyoukaCode, firstValues.kyoukaCode);
  EXPECT_EQ(again.hukuGroupNumber, firstValues.hukuGroupNumber);
  EXPECT_EQ(again.hukuCopyNumber, firstValues.hukuCopyNumber);
  EXPECT_EQ(again.kariTourokuFlag, firstValues.kariTourokuFlag);
}

TEST_F(KobetuRoundTripTest, DocumentedChanges) {
  struct Case {
    const char* what;
    std::function<void(TMainForm&)> fill;
    // The two texts differ in the first case alone. In the others the change happens in the first
    // build, and building again from the loaded form alters nothing further: e91 becomes E910 once
    // and stays E910.
    std::string firstText;
    std::string secondText;
  };
  const std::vector<Case> cases = {
      {"bibliographic copies are lost",
       [](TMainForm& f) {
         f.Eisbn->SetText(u"9784000000000");
         f.EpubY->SetText(u"2013");
         f.EbookN->SetText(u"書名");
       },
       ",$v1,$c0,$d0,$i9784000000000,$p2013,$T書名,$$", ",$v1,$c0,$d0,$$"},
      {"the classification is stored analysed",
       [](TMainForm& f) { f.Ebunrui2->SetText(u"e91"); },
       ",$v1,$bE910,$c0,$d0,$$", ",$v1,$bE910,$c0,$d0,$$"},
      {"a mode-0 field loses its commas at once",
       [](TMainForm& f) { f.Eukey->SetText(u"2024,4,1"); },
       ",$v1,$c0,$d0,$u202441,$$", ",$v1,$c0,$d0,$u202441,$$"},
      {"an invalid classification is left out",
       [](TMainForm& f) { f.Ebunrui2->SetText(u"9x"); }, ",$v1,$c0,$d0,$$",
       ",$v1,$c0,$d0,$$"},
      {"a copy number without its group is never stored",
       [](TMainForm& f) { f.Ehukuhon->SetText(u"3"); }, ",$v1,$c0,$d0,$$",
       ",$v1,$c0,$d0,$$"},
      {"a combo item with a blank reloads with U+3000",
       [](TMainForm& f) { f.CBtana->SetText(u"1:A 棚"); }, ",$v1,$c0,$d0,$F1:A　棚,$$",
       ",$v1,$c0,$d0,$F1:A　棚,$$"},
  };
  for (const Case& c : cases) {
    TMainForm f;
    f.Eznum->SetText(u"1");
    c.fill(f);
    const std::u16string second = RoundTrip(f);
    EXPECT_EQ(ToUtf8(kobetu.kobetuRecordText), c.firstText) << c.what;
    EXPECT_EQ(ToUtf8(second), c.secondText) << c.what;
  }
}

// The stored form of the text: the holdings slot of the number, read back
// as opening the number reads it ("00," and the number before the text).
TEST_F(KobetuRoundTripTest, ThroughTheSlotAndPastItsCapacity) {
  // Puts the text through the fixed-size slot and loads what the slot gives back. AccessionText
  // has to restore the six digits, 321 to 000321, or the rebuilt v field would not match.
  auto reload = [this](int accession, const std::u16string& text, TMainForm& into) {
    into.Eznum->SetText(AccessionText(accession));
    into.Mlsyosi->SetText(SlotText(BuildRecordSlot(SlotKind::kLsyosi, accession, text)));
    int zyosekiMode = 0;
    PriceRates rates;
    LoadKobetuRecordToForm(into, kobetu, 0, zyosekiMode, rates);
  };

  TMainForm f;
  f.Eznum->SetText(u"000321");
  f.CBsiryou->SetText(u"1:図書");
  f.Ebunrui2->SetText(u"e91");
  f.Ewari->SetText(u"10");
  f.Eszei->SetText(u"8");
  // A typed purchase price is not discounted again by the 10 in Ewari; the tax of 8 percent is
  // added to it, so 900 gives 972.
  f.Ekprice->SetText(u"900");
  f.CBhimoku->SetText(u"2:図書費");
  f.Eukey->SetText(u"20240315");
  f.CBtana->SetText(u"2:A棚,上段");
  f.EsyosiID->SetText(u"R100000002");
  KobetuValues first;
  BuildKobetuRecord(f, first, analyzer);
  EXPECT_EQ(ToUtf8(first.kobetuRecordText),
            ",$v000321,$q1:図書,$bE910,$w10,$E8,$c900,$d972,$Y2:図書費,$u20240315,"
            "$F2:A棚，上段,$QR100000002,$$");
  TMainForm g;
  reload(321, first.kobetuRecordText, g);
  KobetuValues again;
  BuildKobetuRecord(g, again, analyzer);
  EXPECT_EQ(ToUtf8(again.kobetuRecordText), ToUtf8(first.kobetuRecordText));
  EXPECT_EQ(again.ukeireDate, 20240315);
  EXPECT_EQ(again.ukeireSchoolYear, 2023);

  // Past 499 units the slot keeps the head; the field the cut runs into has
  // no ",$" after it and is not read, the fields before it come back.
  TMainForm h;
  h.Eznum->SetText(u"000322");
  h.Egenbo->SetText(u"G123");
  // The fields up to and including this one take 497 units: 9 for v, 4 each for c and d, 7 for G
  // and 473 for O. The slot's last two units then hold the ",$" of the L field, just enough to
  // close this value.
  h.Etuika->SetText(std::u16string(470, u'あ'));
  h.Ezenkoku->SetText(u"JP12345678");
  KobetuValues longOne;
  BuildKobetuRecord(h, longOne, analyzer);
  // If the text fitted the slot, the rest of the test would show nothing about the cut.
  ASSERT_GT(longOne.kobetuRecordText.size(), SlotCapacity(SlotKind::kLsyosi));
  TMainForm k;
  reload(322, longOne.kobetuRecordText, k);
  EXPECT_EQ(k.Egenbo->Text(), u"G123");
  EXPECT_EQ(k.Etuika->Text(), std::u16string(470, u'あ'));
  EXPECT_EQ(k.Ezenkoku->Text(), u"");
  KobetuValues rebuilt;
  BuildKobetuRecord(k, rebuilt, analyzer);
  // The rebuilt text is well formed again: the lost L field is gone and the end mark that was cut
  // off is back.
  EXPECT_EQ(rebuilt.kobetuRecordText,
            u",$v000322,$c0,$d0,$GG123,$O" + std::u16string(470, u'あ') + u",$$");
}

}  // namespace
}  // namespace kv
