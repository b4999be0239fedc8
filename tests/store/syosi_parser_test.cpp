// The bibliographic record parser, the readers' scan of the tagged text, and
// builder -> slot -> parser -> builder round trips with what legitimately
// changes on the way.
#include "store/syosi_parser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "form/main_form.h"
#include "formats/bunrui_analyzer.h"
#include "formats/kobetu_values.h"
#include "formats/record_slot.h"
#include "formats/tagged_record_text.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "store/fetched_syosi_form.h"
#include "store/syosi_record.h"
#include "support/fixture_text.h"
#include "testing/test_services.h"

namespace kv {
namespace {

std::u16string Golden(const std::string& name) { return kvtest::GoldenText("records/" + name); }

// ---- The readers' scan ----

std::vector<std::pair<char16_t, std::u16string>> Scan(std::u16string_view text) {
  // The scan hands out views into the scanned text. Copying each value into a string lets the
  // pairs be returned and compared without depending on how long that text lives.
  std::vector<std::pair<char16_t, std::u16string>> fields;
  ScanTaggedFields(text, [&](char16_t tag, std::u16string_view value) {
    fields.emplace_back(tag, std::u16string(value));
  });
  return fields;
}

// A tag is a single unit, so a number after it belongs to the value: ",$T1題" gives tag T with
// "1題". The caller has to take the digit off itself.
TEST(TaggedRecordTextTest, Scan) {
  using Fields = std::vector<std::pair<char16_t, std::u16string>>;
  // A slot's prefix is ignored; the end mark closes the last field.
  EXPECT_EQ(Scan(u"00,000123,$v123,$T1題,$a2ヨミ,$$\r\n"),
            (Fields{{u'v', u"123"}, {u'T', u"1題"}, {u'a', u"2ヨミ"}}));
  // Empty values are skipped.
  EXPECT_EQ(Scan(u",$v,$g,$U1,$$"), (Fields{{u'U', u"1"}}));
  // A field without a following ",$" is not used.
  EXPECT_EQ(Scan(u",$v1,$T1題,$A1著者"), (Fields{{u'v', u"1"}, {u'T', u"1題"}}));
  // A comma alone does not close a field. The closing mark is the pair ",$", so v is still open at
  // the end of the text and is dropped.
  EXPECT_EQ(Scan(u",$v1,"), (Fields{}));
  EXPECT_EQ(Scan(u",$"), (Fields{}));
  EXPECT_EQ(Scan(u"no marks at all"), (Fields{}));
  // A comma as tag opens the next mark itself.
  EXPECT_EQ(Scan(u",$,$T1x,$$"), (Fields{{u'T', u"1x"}}));
  // An end mark in the middle ends only its own field.
  EXPECT_EQ(Scan(u",$$,$Sシリーズ,$$"), (Fields{{u'S', u"シリーズ"}}));
}

// Unlike the scan, this lookup takes a tag of more than one unit and returns what follows it. The
// digit can therefore be part of the tag: "T1" gives "書名", while "T" stops at the first T field
// and gives "1書名".
TEST(TaggedRecordTextTest, FindTaggedValue) {
  const std::u16string text = u"00,000001,$v1,$T1書名,$T2副書名,$a3ヨミ,$b913,$x参考";
  EXPECT_EQ(FindTaggedValue(text, u"T1"), std::u16string_view(u"書名"));
  EXPECT_EQ(FindTaggedValue(text, u"T2"), std::u16string_view(u"副書名"));
  EXPECT_EQ(FindTaggedValue(text, u"T"), std::u16string_view(u"1書名"));
  EXPECT_EQ(FindTaggedValue(text, u"a3"), std::u16string_view(u"ヨミ"));
  EXPECT_EQ(FindTaggedValue(text, u"b"), std::u16string_view(u"913"));
  EXPECT_FALSE(FindTaggedValue(text, u"t1"));  // tags are case-sensitive
  EXPECT_FALSE(FindTaggedValue(text, u"x"));   // no ",$" after it
  // An empty tag would match at any mark if it were treated as a prefix, so it has to count as not
  // found.
  EXPECT_FALSE(FindTaggedValue(text, u""));
}

// ---- The parser ----

class SyosiParserTest : public ::testing::Test {
 protected:
  // Nothing is cleared between calls. The form, state and fetched record live for the whole test,
  // so a second Load shows what the parser overwrites, appends to or leaves alone.
  void Load(std::u16string text) {
    form.Mbsyosi->SetText(std::move(text));
    LoadSyosiRecordToForm(form, state, fetched, creatorPages);
  }

  TMainForm form;
  SyosiState state;
  FetchedSyosi fetched;
  // Port 0 means that no port is written into the address. The scheme is https here on purpose,
  // because the expected creator pages are plain http.
  ServiceHost creatorPages{"https", "webcat.example.org", 0};
};

// Feeds one field for each tag and checks where it lands. The prefix "00,004521," stands before
// the first ",$" and is not read as a field. For titles, authors and their readings the digit
// picks the control, so A3 goes to Ewriter3N.
TEST_F(SyosiParserTest, FieldsGoToTheirControls) {
  Load(u"00,004521,$v4521,$U1,$T1書名,$T2副書名,$t1ショメイ,$t2フクショメイ,$Sシリーズ"
       u",$sシリーズヨミ,$h上,$A1著者一,$A2著者二,$A3著者三,$A4著者四,$a1ヨミイチ,$a2ヨミニ"
       u",$a3ヨミサン,$a4ヨミヨン,$J原書名,$K件名,$kケンメイ,$H新版,$P出版社,$Vシュッパンシャ"
       u",$p2005.3,$g231+15,$z20X25,$i4-8340-0085-x,$j483400085X,$m関連,$n特記,$b913.6"
       u",$C781,$L20812345,$Q000007612345,$D一般//注記,$N内容,$I収録,$W目次,$x参考,$Zother,$$\r\n");
  // The table holds pointers to the form's controls, not copies of their text. That is why the
  // same rows can be checked once after the load and again after the clear.
  const std::pair<Control*, std::u16string> expected[] = {
      {form.EbookN, u"書名"},        {form.Ebook2N, u"副書名"},
      {form.EbookY, u"ショメイ"},    {form.Ebook2Y, u"フクショメイ"},
      {form.EsrN, u"シリーズ"},      {form.EsrY, u"シリーズヨミ"},
      {form.Ekanzi, u"上"},          {form.EwriterN, u"著者一"},
      {form.Ewriter2N, u"著者二"},   {form.Ewriter3N, u"著者三"},
      {form.Ewriter4N, u"著者四"},   {form.EwriterY, u"ヨミイチ"},
      {form.Ewriter2Y, u"ヨミニ"},   {form.Ewriter3Y, u"ヨミサン"},
      {form.Ewriter4Y, u"ヨミヨン"}, {form.Egensyo, u"原書名"},
      {form.EkenmeiN, u"件名"},      {form.EkenmeiY, u"ケンメイ"},
      {form.Ehanb, u"新版"},         {form.EpubN, u"出版社"},
      {form.EpubYomi, u"シュッパンシャ"}, {form.EpubY, u"2005.3"},
      {form.Epage, u"231+15"},       {form.Esize, u"20X25"},
      {form.Eisbn, u"4-8340-0085-x"}, {form.Ljan, u"483400085X"},
      {form.Ekanren, u"関連"},       {form.Etokki, u"特記"},
      {form.Ebunrui, u"913.6"},      {form.Eteika, u"781"},
      {form.Ezenkoku, u"20812345"},  {form.EsyosiID, u"000007612345"},
      {form.Mtyuuki, u"一般//注記"}, {form.Mnaiyou, u"内容"},
      {form.Msyuuroku, u"収録"},     {form.Mmokuzi, u"目次"},
      {form.Msankou, u"参考"},
  };
  for (const auto& [control, text] : expected) EXPECT_EQ(control->Text(), text) << control->Name();
  // v and U change nothing on the form.
  EXPECT_EQ(form.Eznum->Text(), u"");
  // The text does carry U1, so an unchecked box with tag 0 shows that the withdrawal mark was
  // passed over rather than absent.
  EXPECT_FALSE(form.CBzyoseki->Checked());
  EXPECT_EQ(form.CBzyoseki->Tag(), 0);
  // The first caption counts UTF-16 units and the second counts bytes at two per unit, here over
  // the whole text including the slot prefix and the line break.
  EXPECT_EQ(form.Lkihonsize->Caption(), IntText(form.Mbsyosi->Text().size()));
  EXPECT_EQ(form.Lkihonsize2->Caption(), IntText(form.Mbsyosi->Text().size() * 2));

  // The opening's clear empties every one of them.
  ClearSyosiRecordControls(form);
  for (const auto& [control, text] : expected) EXPECT_EQ(control->Text(), u"") << control->Name();
}

TEST_F(SyosiParserTest, TitlesAndAuthorsWithoutADigitFillTheFirstEmptyField) {
  // The value 書名一 does not start with a digit, so it takes the first empty title control, and the
  // next one takes the second. A numbered and an unnumbered reading can be mixed: t1 fills EbookY,
  // which leaves Ebook2Y as the first empty one.
  Load(u",$T書名一,$T書名二,$T書名三,$t1ヨミ一,$tヨミ二,$$");
  EXPECT_EQ(form.EbookN->Text(), u"書名一");
  EXPECT_EQ(form.Ebook2N->Text(), u"書名二");  // the third is dropped
  EXPECT_EQ(form.EbookY->Text(), u"ヨミ一");
  EXPECT_EQ(form.Ebook2Y->Text(), u"ヨミ二");

  // A filled first author pushes the unnumbered ones along: 佐藤 takes field 2, A3 puts 鈴木 in field
  // 3, and 高橋 then finds field 4 as the first empty one. Which field is empty is judged as each
  // value arrives, so the order in the text matters.
  form.EwriterN->SetText(u"既存");
  Load(u",$A佐藤,$A3鈴木,$A高橋,$a2サトウ,$$");
  EXPECT_EQ(form.EwriterN->Text(), u"既存");
  EXPECT_EQ(form.Ewriter2N->Text(), u"佐藤");
  EXPECT_EQ(form.Ewriter3N->Text(), u"鈴木");
  EXPECT_EQ(form.Ewriter4N->Text(), u"高橋");
  EXPECT_EQ(form.Ewriter2Y->Text(), u"サトウ");

  // A value that is only its digit empties the field.
  form.EbookN->SetText(u"前の書名");
  // The value here is "1", which is not empty, so the scan reports it. Once the digit is taken
  // off, an empty string is left and gets stored over the old title. Compare the bare ",$S" below,
  // which the scan skips.
  Load(u",$T1,$$");
  EXPECT_EQ(form.EbookN->Text(), u"");
  // An empty value is skipped and the field keeps its text.
  form.EsrN->SetText(u"前のシリーズ");
  Load(u",$S,$$");
  EXPECT_EQ(form.EsrN->Text(), u"前のシリーズ");
}

// Each K or k value is joined to what the control already holds with "／", within one text and
// across loads. A form that is reused must be cleared first, or the subjects of the earlier record
// stay in front of the new ones.
TEST_F(SyosiParserTest, SubjectHeadingsAccumulate) {
  Load(u",$K昆虫,$K絵本,$kコンチュウ,$$");
  EXPECT_EQ(form.EkenmeiN->Text(), u"昆虫／絵本");
  EXPECT_EQ(form.EkenmeiY->Text(), u"コンチュウ");
  Load(u",$K図鑑,$kズカン,$$");
  EXPECT_EQ(form.EkenmeiN->Text(), u"昆虫／絵本／図鑑");
  EXPECT_EQ(form.EkenmeiY->Text(), u"コンチュウ／ズカン");
}

TEST_F(SyosiParserTest, RemarkMarkerPositions) {
  // Positions count from 1, so 1 means the marker opens the remarks and 0 means that it does not
  // occur.
  Load(u",$n書誌なし図書,$$");
  EXPECT_EQ(state.syosiNasiMarkPos, 1);
  EXPECT_EQ(state.kinkanMarkPos, 0);
  EXPECT_EQ(state.ndlResearchMarkPos, 0);
  EXPECT_EQ(state.opacResearchMarkPos, 0);

  // Counted in units: 注 is 1, ： is 2, 近刊図書 is 3 to 6, the wide space is 7, NDL再検索 is 8 to 13, and
  // OPAC starts at 14. A new remarks field sets all four positions again, which takes
  // syosiNasiMarkPos from 1 back to 0.
  Load(u",$n注：近刊図書　NDL再検索OPAC再検索,$$");
  EXPECT_EQ(state.kinkanMarkPos, 3);
  EXPECT_EQ(state.syosiNasiMarkPos, 0);
  EXPECT_EQ(state.ndlResearchMarkPos, 8);
  EXPECT_EQ(state.opacResearchMarkPos, 14);

  // Without a remarks field the positions stay.
  Load(u",$T1書名,$$");
  EXPECT_EQ(state.kinkanMarkPos, 3);
  EXPECT_EQ(state.opacResearchMarkPos, 14);
}

TEST_F(SyosiParserTest, AuthorStoredWithItsReadingIsSplit) {
  // A1 has no a1 beside it, so it is split at the slash and the second half becomes the reading.
  // A2 has its reading in a2, which comes later in the text, so the decision cannot rest on the
  // fields read before the author.
  Load(u",$A1山田_太郎/ヤマダ;タロウ,$A2鈴木/スズキ,$a2スズキ　イチロウ,$$");
  EXPECT_EQ(form.EwriterN->Text(), u"山田 太郎");
  EXPECT_EQ(form.EwriterY->Text(), u"ヤマダ タロウ");
  // With a reading field present the author keeps the whole text.
  EXPECT_EQ(form.Ewriter2N->Text(), u"鈴木/スズキ");
  EXPECT_EQ(form.Ewriter2Y->Text(), u"スズキ イチロウ");
}

// In authors and their readings "_", ";" and U+3000 each become one ASCII space. Titles are not
// cleaned this way, as the T1 value shows by keeping all three.
TEST_F(SyosiParserTest, SeparatorsInNamesAndReadingsBecomeSpaces) {
  Load(u",$A1山田_太郎;次郎\u3000三郎,$a1ヤマダ_タロウ;ジロウ\u3000サブロウ"
       u",$A4姓\u3000名,$a3ヨミ_ヨミ,$T1書名_そのまま;\u3000,$$");
  EXPECT_EQ(form.EwriterN->Text(), u"山田 太郎 次郎 三郎");
  EXPECT_EQ(form.EwriterY->Text(), u"ヤマダ タロウ ジロウ サブロウ");
  EXPECT_EQ(form.Ewriter4N->Text(), u"姓 名");
  EXPECT_EQ(form.Ewriter3Y->Text(), u"ヨミ ヨミ");
  EXPECT_EQ(form.EbookN->Text(), u"書名_そのまま;\u3000");
}

TEST_F(SyosiParserTest, CreatorIdGivesTheCreatorPage) {
  // The button has to start disabled, otherwise finding it enabled after the load would prove
  // nothing.
  ASSERT_FALSE(form.Btenkyo_w1->Enabled());
  // The id is what follows the colon. The first one has 18 units and is cut to 15 for the state
  // and the address. The arrays count from 0 and the tags from 1, so the id of A3 lands at index
  // 2.
  Load(u",$A1夏目_漱石:DA0012345678901234,$A3芥川:DA01,$$");
  EXPECT_EQ(state.writerCreatorId[0], u"DA0012345678901");  // at most 15 units
  EXPECT_EQ(fetched.writerTenkyoUrl[0],
            u"http://webcat.example.org/webcatplus/details/creator/DA0012345678901.html");
  EXPECT_TRUE(form.Btenkyo_w1->Enabled());
  // The field keeps the colon and the whole id, cleaned.
  EXPECT_EQ(form.EwriterN->Text(), u"夏目 漱石:DA0012345678901234");
  EXPECT_EQ(state.writerCreatorId[2], u"DA01");
  EXPECT_TRUE(form.Btenkyo_w3->Enabled());
  EXPECT_FALSE(form.Btenkyo_w2->Enabled());
  EXPECT_TRUE(fetched.writerTenkyoUrl[1].empty());

  // Authors without an id keep the links of earlier loads.
  Load(u",$A1夏目漱石,$$");
  EXPECT_EQ(state.writerCreatorId[0], u"DA0012345678901");
  EXPECT_FALSE(fetched.writerTenkyoUrl[0].empty());
}

TEST_F(SyosiParserTest, CreatorPageAddressIsEscapedAndPlainHttp) {
  // The id is one path segment, so characters with a meaning in an address are percent-encoded.
  // Others are encoded as UTF-8 bytes first: "Ａ" is U+FF21, which gives EF BC A1.
  EXPECT_EQ(UnionCatalogueCreatorPage(creatorPages, u"a/b?c#d e"),
            u"http://webcat.example.org/webcatplus/details/creator/a%2Fb%3Fc%23d%20e.html");
  EXPECT_EQ(UnionCatalogueCreatorPage(creatorPages, u"ＡＢ"),
            u"http://webcat.example.org/webcatplus/details/creator/%EF%BC%A1%EF%BC%A2.html");
  EXPECT_EQ(UnionCatalogueCreatorPage({"https", "127.0.0.1", 8080}, u"x"),
            u"http://127.0.0.1:8080/webcatplus/details/creator/x.html");
  // Without a host there is no page to point to, and the result is an empty string instead of a
  // broken address.
  EXPECT_EQ(UnionCatalogueCreatorPage({"https", "", 0}, u"x"), u"");

  // An id that tries to leave its path segment stays inside it.
  Load(u",$A1某:../../x?y=1,$a1ボウ,$$");
  EXPECT_EQ(fetched.writerTenkyoUrl[0],
            u"http://webcat.example.org/webcatplus/details/creator/..%2F..%2Fx%3Fy%3D1.html");
}

TEST_F(SyosiParserTest, TextOf8192UnitsOrMoreFillsNothing) {
  const std::u16string head = u",$v1,$T1";
  const std::u16string tail = u",$$";
  // The head has 8 units and the tail 3, so 8180 filler units give a text of 8191, the longest
  // that is read. One more filler unit reaches the limit.
  const std::u16string fits = head + std::u16string(8191 - head.size() - tail.size(), u'あ') + tail;
  const std::u16string tooLong = head + std::u16string(8192 - head.size() - tail.size(), u'あ') +
                                 tail;
  // The long text has to come first. A load that fills nothing leaves EbookN as it was, so after
  // the fitting text the check for an empty title would fail.
  Load(tooLong);
  EXPECT_EQ(form.EbookN->Text(), u"");
  EXPECT_EQ(form.Lkihonsize->Caption(), u"8192");
  // The unit count still shows the full length of a refused text, while the byte count drops to 0
  // because none of it was read.
  EXPECT_EQ(form.Lkihonsize2->Caption(), u"0");
  Load(fits);
  EXPECT_EQ(form.EbookN->Text().size(), 8191 - head.size() - tail.size());
  EXPECT_EQ(form.Lkihonsize2->Caption(), u"16382");
}

// A blank slot holds no fields, so the controls keep their text and only a clear would empty them.
// The size caption is still updated.
TEST_F(SyosiParserTest, BlankSlotGivesNoRecord) {
  form.EbookN->SetText(u"前の書名");
  const std::u16string blank = SlotText(BuildBlankSlot(SlotKind::kBsyosi, 123));
  Load(blank);
  EXPECT_EQ(form.EbookN->Text(), u"前の書名");
  EXPECT_EQ(form.Lkihonsize->Caption(), IntText(blank.size()));
}

TEST_F(SyosiParserTest, TextMissingItsFinalTags) {
  Load(u",$v1,$T1書名,$A1著者");
  EXPECT_EQ(form.EbookN->Text(), u"書名");
  EXPECT_EQ(form.EwriterN->Text(), u"");
  // Cut inside the end mark: the last field is still closed by its ",$".
  Load(u",$v1,$S叢書,$");
  EXPECT_EQ(form.EsrN->Text(), u"叢書");
}

TEST_F(SyosiParserTest, TextIsReadUpToAZeroUnit) {
  // The zero unit is added as a single character because a plain literal would end there when
  // turned into a string. The part before it has 9 units, hence 18 bytes in the caption, and the
  // series after it is not read.
  Load(std::u16string(u",$T1書名,$$") + u'\0' + u",$S叢書,$$");
  EXPECT_EQ(form.EbookN->Text(), u"書名");
  EXPECT_EQ(form.EsrN->Text(), u"");
  EXPECT_EQ(form.Lkihonsize2->Caption(), u"18");
}

// ---- Builder -> slot -> parser -> builder ----

class SyosiRoundTripTest : public ::testing::Test {
 protected:
  // The form is held by pointer so that a reload can replace it with an empty one. State, fetched
  // record, analyzer and the rest carry on across reloads.
  SyosiRoundTripTest() : form(std::make_unique<TMainForm>()) {}

  // Returns a copy, so a text kept from one build can still be compared after later builds have
  // replaced the one in the state.
  std::u16string Build() {
    BuildSyosiRecord(*form, state, fetched, kobetu, analyzer, messages);
    return state.syosiRecordText;
  }

  // Stores the last text built in the slot of ACCESSION, reads the slot back
  // into a new, empty form and parses it there, as opening the number does.
  void StoreAndReload(int accession) {
    // The slot takes its text from the state, so Build has to run before this. Otherwise an empty
    // or older text is stored.
    const std::string slot = BuildRecordSlot(SlotKind::kBsyosi, accession, state.syosiRecordText);
    form = std::make_unique<TMainForm>();
    // The parser does not fill the accession from the v field. It is set by hand here so that the
    // next build has a number to write.
    form->Eznum->SetText(IntText(accession));
    form->Mbsyosi->SetText(SlotText(slot));
    LoadSyosiRecordToForm(*form, state, fetched, ServiceHost{});
  }

  std::u16string Rebuild(int accession) {
    StoreAndReload(accession);
    return Build();
  }

  std::unique_ptr<TMainForm> form;
  SyosiState state;
  FetchedSyosi fetched;
  KobetuValues kobetu;
  BunruiAnalyzer analyzer;
  ScriptedMessageBoxes messages;
};

TEST_F(SyosiRoundTripTest, StableRecordComesBackUnchanged) {
  // The novel's text parsed into a form and built gives the text itself.
  form->Eznum->SetText(u"4521");
  form->Mbsyosi->SetText(Golden("syosi_novel.txt"));
  LoadSyosiRecordToForm(*form, state, fetched, ServiceHost{});
  const std::u16string first = Build();
  EXPECT_EQ(first, Golden("syosi_novel.txt"));
  EXPECT_EQ(Rebuild(4521), first);
  // Readings with U+3000 show ASCII spaces after the load; the text is stable.
  StoreAndReload(4521);
  // The round trip closes because the two sides undo each other: the parser turns U+3000 into an
  // ASCII space and the builder turns it back. The wide "；" is not one of the parser's separators
  // and passes through untouched.
  EXPECT_EQ(form->Ewriter2Y->Text(), u"ムラカミ ハルキ");
  EXPECT_EQ(form->EwriterN->Text(), u"村上；春樹");
  EXPECT_EQ(Build(), first);
}

// The builder stores "_" and ";" as typed, the parser shows them as spaces, and the next build
// writes those as U+3000. The text thus changes once, on the first reload.
TEST_F(SyosiRoundTripTest, AuthorSeparatorsComeBackAsFullWidthSpaces) {
  form->Eznum->SetText(u"1");
  form->EwriterN->SetText(u"山田_太郎;次郎");
  form->EwriterY->SetText(u"ヤマダ_タロウ");
  EXPECT_EQ(Build(), u",$v1,$A1山田_太郎;次郎,$a1ヤマダ_タロウ,$$");
  StoreAndReload(1);
  EXPECT_EQ(form->EwriterN->Text(), u"山田 太郎 次郎");
  EXPECT_EQ(Build(), u",$v1,$A1山田\u3000太郎\u3000次郎,$a1ヤマダ\u3000タロウ,$$");
}

TEST_F(SyosiRoundTripTest, AuthorWithSlashAndNoReadingIsSplit) {
  form->Eznum->SetText(u"1");
  form->EwriterN->SetText(u"山田/ヤマダ");
  EXPECT_EQ(Build(), u",$v1,$A1山田/ヤマダ,$$");
  // The first text has no a1, which makes the parser split the author. The second text has both
  // fields and no slash left.
  EXPECT_EQ(Rebuild(1), u",$v1,$A1山田,$a1ヤマダ,$$");
}

TEST_F(SyosiRoundTripTest, WithdrawalAndAccessionAreNotRestored) {
  form->Eznum->SetText(u"12");
  form->CBzyoseki->SetTag(1);
  form->EbookN->SetText(u"書名");
  EXPECT_EQ(Build(), u",$v12,$U1,$T1書名,$$");
  // The slot is opened as 13 although its text says v12. The rebuilt text says 13 because the
  // number comes from the form, and U1 is gone because the parser left the tag at 0.
  StoreAndReload(13);
  EXPECT_EQ(form->CBzyoseki->Tag(), 0);
  EXPECT_EQ(Build(), u",$v13,$T1書名,$$");
}

TEST_F(SyosiRoundTripTest, ClassificationReloadsAnalysed) {
  // The field is not written back, so the typed form is lost; an error code
  // reloads as itself and is analysed again at the next build.
  struct {
    // The columns follow one value through the trip: as typed, as first stored, as shown after the
    // reload, and as stored by the next build. For 91.3 the last two differ, because the shown
    // code f1 is itself analysed and gives f2.
    std::u16string typed, stored, shown, storedAgain;
  } cases[] = {{u"e", u"726.6", u"726.6", u"726.6"}, {u"K913", u"913", u"913", u"913"},
               {u"9", u"900", u"900", u"900"},       {u"913.", u"913", u"913", u"913"},
               {u"91.3", u"f1", u"f1", u"f2"},       {u"K", u"k", u"k", u"k"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    form = std::make_unique<TMainForm>();
    form->Eznum->SetText(u"1");
    form->Ebunrui->SetText(c.typed);
    EXPECT_EQ(Build(), u",$v1,$b" + c.stored + u",$$");
    StoreAndReload(1);
    EXPECT_EQ(form->Ebunrui->Text(), c.shown);
    EXPECT_EQ(Build(), u",$v1,$b" + c.storedAgain + u",$$");
  }
}

TEST_F(SyosiRoundTripTest, NotesReloadCutAndWithSlashes) {
  form->Eznum->SetText(u"3");
  // The general note ends before 注記, and its CR and LF each become one slash. The parser does not
  // turn "//" back into a line break, so the reloaded memo is one line and builds the same text
  // again.
  form->Mtyuuki->SetText(u"一行目\r\n二行目注記：以下省略");
  form->Mnaiyou->SetText(std::u16string(1200, u'な'));
  form->Msankou->SetText(u"参考\r\n文献");
  const std::u16string first = Build();
  EXPECT_EQ(first, u",$v3,$D一行目//二行目,$N" + std::u16string(1000, u'な') +
                       u",$x参考//文献,$$");
  StoreAndReload(3);
  EXPECT_EQ(form->Mtyuuki->Text(), u"一行目//二行目");
  EXPECT_EQ(form->Mnaiyou->Text(), std::u16string(1000, u'な'));
  EXPECT_EQ(form->Msankou->Text(), u"参考//文献");
  EXPECT_EQ(Build(), first);
}

TEST_F(SyosiRoundTripTest, SubjectIsAppendedToAFilledField) {
  form->EkenmeiN->SetText(u"昆虫");
  Build();
  // The steps of StoreAndReload are written out here because the new form needs a subject of its
  // own before the text is parsed.
  const std::string slot = BuildRecordSlot(SlotKind::kBsyosi, 1, state.syosiRecordText);
  form = std::make_unique<TMainForm>();
  form->EkenmeiN->SetText(u"絵本");
  form->Mbsyosi->SetText(SlotText(slot));
  LoadSyosiRecordToForm(*form, state, fetched, ServiceHost{});
  EXPECT_EQ(form->EkenmeiN->Text(), u"絵本／昆虫");
}

TEST_F(SyosiRoundTripTest, TextPastTheSlotLosesItsTailAndItsLastStoredField) {
  form->Eznum->SetText(u"9");
  form->EbookN->SetText(u"書名");
  form->Mtyuuki->SetText(std::u16string(500, u'ち'));
  form->Msankou->SetText(std::u16string(1600, u'さ'));
  const std::u16string first = Build();
  // The text has 4 + 6 + 503 + 1603 + 3 = 2119 units. If it fitted the slot, nothing would be cut
  // and the checks below would not test the loss.
  ASSERT_GT(first.size(), SlotCapacity(SlotKind::kBsyosi));
  StoreAndReload(9);
  // The general note survives because the ",$" of the x field behind it lies within the slot and
  // closes it.
  EXPECT_EQ(form->Mtyuuki->Text(), std::u16string(500, u'ち'));
  EXPECT_EQ(form->Msankou->Text(), u"");  // cut, and no ",$" after what is left
  EXPECT_EQ(Build(), u",$v9,$T1書名,$D" + std::u16string(500, u'ち') + u",$$");
}

}  // namespace
}  // namespace kv
