/*
 * Follows a fetched bibliographic record through its life: the old lookup is cleared, the new
 * texts are normalised, notes that repeat one another are dropped, the author profile is moved,
 * and the result is written to the form. Each test builds its own FetchedSyosi, and a TMainForm
 * where controls are involved, calls the function under test and compares fields or controls. The
 * tests share no state, so they can run in any order. Rules that depend on a length or a position
 * are pinned by inputs on both sides of the limit.
 */
#include "store/fetched_syosi_form.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "form/main_form.h"
#include "formats/bunrui_analyzer.h"
#include "formats/store_state.h"
#include "platform/text.h"
#include "program/lookup_state.h"
#include "program/open_record.h"
#include "program/syosi_state.h"

namespace kv {
namespace {

// One input and the text expected after normalisation. The author profile test declares a local
// struct of the same name, which hides this one inside that test.
struct Case {
  std::u16string input;
  std::u16string expected;
};

// Every text field of the record, for the tests that fill them all.
std::vector<std::u16string*> AllFields(FetchedSyosi& f) {
  // The pointers lead into the caller's record and are valid only while it lives. There are 38
  // single fields here plus three for each of the four authors, 50 in all. A text field missing
  // from the list would stay empty in the reset test, which then could not tell whether the reset
  // clears it.
  std::vector<std::u16string*> fields = {
      &f.title,    &f.titleYomi,     &f.subtitle,      &f.subtitleYomi, &f.series,
      &f.seriesYomi, &f.isbn,        &f.publisher,     &f.publisherYomi, &f.pubDate,
      &f.pages,    &f.size,          &f.gensyo,        &f.teika,        &f.bunrui,
      &f.kanzi,    &f.hanb,          &f.formatSize,    &f.kenmei,       &f.kenmeiYomi,
      &f.mokuzi,   &f.naiyou,        &f.syuuroku,      &f.tyuuki,       &f.writerProfile,
      &f.zenkoku,  &f.syosiId,       &f.syosiUri,      &f.pubPlace,     &f.marcNo,
      &f.ndlscNo,  &f.audience,      &f.materialType,  &f.language,     &f.bunruiKeyword,
      &f.sankou,   &f.tokki,         &f.researchNote};
  for (int k = 0; k < 4; ++k) {
    fields.push_back(&f.writer[k]);
    fields.push_back(&f.writerYomi[k]);
    fields.push_back(&f.writerTenkyoUrl[k]);
  }
  return fields;
}

TEST(FetchedSyosiResetTest, ClearsTheRecordAndTheWorkingValues) {
  TMainForm form;
  OpenRecord record;
  LookupState lookup;
  SyosiState syosi;
  StoreState store;
  BunruiAnalyzer analyzer;

  for (std::u16string* field : AllFields(lookup.fetchedSyosi)) *field = u"x";
  // The loop has just set this field to x as well. It gets a text of its own because it is the one
  // field of the record that must survive the reset.
  lookup.fetchedSyosi.researchNote = u"OPAC再検索";
  record.existingRecordFlag = 1;
  lookup.noSyosiFlag = 1;
  lookup.listPrice = 1500;
  lookup.parseText = u"kept";
  syosi.recordOverflowFlag = 1;
  syosi.pubYear = 2013;
  syosi.kinkanMarkPos = 1;
  syosi.syosiNasiMarkPos = 2;
  syosi.ndlResearchMarkPos = 3;
  syosi.opacResearchMarkPos = 4;
  syosi.jan = u"1920093016001";
  syosi.writerCreatorId[2] = u"DA123";
  store.tourokuStatusCode = 1;
  store.provisionalFlags = 111;
  analyzer.bunruiMainDigit = 3;
  // The reference stays bound to store.kobetu, so the checks after the reset read the cleared
  // values through the same name.
  KobetuValues& k = store.kobetu;
  k.betuCode = k.syubetuCode = k.siryouCode = k.kyoukaCode = k.miseCode = k.himokuCode = 5;
  k.bunruiNumber = 913;
  k.recordBunruiDigit = 9;
  k.ukeireDate = 20240315;
  k.ukeireSchoolYear = 2023;
  k.hukuGroupNumber = 7;
  k.hukuCopyNumber = 2;
  k.purchasePrice = 1200;
  k.kobetuZyosekiMark = 1;
  k.kobetuBunruiText = k.miseNameText = k.genboKeyText = k.tosyoKigouText = k.tuikaKeyText =
      u"x";

  form.Bndlsai->Show();
  form.Lkaritouroku->Show();
  form.Lkaritouroku->SetHint(u"仮登録です");
  // An entry is added and selected in each box, so the reset has to empty both the list and the
  // selection to pass.
  for (ComboBox* box : {form.CBkenmeiN, form.CBkenmeiY, form.CBkenmeiU}) {
    box->Items().Add(u"猫");
    box->SetItemIndex(0);
  }

  ResetFetchedSyosi(form, record, lookup, syosi, store, analyzer);

  // The whole record is compared with a default one that carries just the research note, so the
  // fields need no check one by one.
  FetchedSyosi expected;
  expected.researchNote = u"OPAC再検索";
  EXPECT_TRUE(lookup.fetchedSyosi == expected);
  EXPECT_EQ(record.existingRecordFlag, 0);
  EXPECT_EQ(lookup.noSyosiFlag, 0);
  EXPECT_EQ(lookup.listPrice, 0);
  EXPECT_EQ(ToUtf8(lookup.parseText), "kept");  // the parsers' working texts stay
  EXPECT_EQ(syosi.recordOverflowFlag, 0);
  EXPECT_EQ(syosi.pubYear, 0);
  // The four marks were set to 1, 2, 3 and 4. All are positive, so a single one left over makes
  // the sum differ from zero.
  EXPECT_EQ(syosi.kinkanMarkPos + syosi.syosiNasiMarkPos + syosi.ndlResearchMarkPos +
                syosi.opacResearchMarkPos,
            0);
  EXPECT_EQ(ToUtf8(syosi.jan), "1920093016001");  // not part of the lookup
  EXPECT_TRUE(syosi.writerCreatorId[2].empty());
  EXPECT_EQ(store.tourokuStatusCode, 0);
  EXPECT_EQ(store.provisionalFlags, 0);
  EXPECT_EQ(analyzer.bunruiMainDigit, kNoBunruiDigit);

  // A fresh KobetuValues supplies the cleared value of recordBunruiDigit, which is not assumed to
  // be 0. The other numbers are summed: they were all positive, so one forgotten value, even the
  // copy number 2, would show.
  KobetuValues cleared;
  EXPECT_EQ(k.betuCode + k.syubetuCode + k.siryouCode + k.kyoukaCode + k.miseCode +
                k.himokuCode + k.bunruiNumber + k.hukuGroupNumber + k.hukuCopyNumber,
            0);
  EXPECT_EQ(k.recordBunruiDigit, cleared.recordBunruiDigit);
  EXPECT_EQ(k.ukeireDate, 0);
  EXPECT_EQ(k.ukeireSchoolYear, 0);
  EXPECT_EQ(k.purchasePrice, 0);
  EXPECT_EQ(k.kobetuZyosekiMark, 0);
  for (const std::u16string* text : {&k.kobetuBunruiText, &k.miseNameText, &k.genboKeyText,
                                     &k.tosyoKigouText, &k.tuikaKeyText}) {
    EXPECT_TRUE(text->empty());
  }

  EXPECT_FALSE(form.Bndlsai->Visible());
  EXPECT_FALSE(form.Lkaritouroku->Visible());
  EXPECT_TRUE(form.Lkaritouroku->Hint().empty());
  for (ComboBox* box : {form.CBkenmeiN, form.CBkenmeiY, form.CBkenmeiU}) {
    EXPECT_EQ(box->Items().Count(), 0) << box->Name();
    EXPECT_EQ(box->ItemIndex(), -1) << box->Name();
  }
  EXPECT_TRUE(form.CBkenmeiN->Text().empty());
}

// Runs one field of the normalisation and returns it.
template <class Member>
std::u16string Normalized(Member member, std::u16string input) {
  // The other fields stay empty, so the result depends on the chosen member alone. The member is a
  // template parameter and is used twice, to set the field and to read it back.
  FetchedSyosi fetched;
  fetched.*member = std::move(input);
  NormalizeFetchedSyosi(fetched);
  return fetched.*member;
}

void CheckField(std::u16string FetchedSyosi::*member, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(Normalized(member, c.input)), ToUtf8(c.expected)) << ToUtf8(c.input);
  }
}

TEST(FetchedSyosiNormalizeTest, ListPriceBecomesAPlainInteger) {
  // Digit widths are folded and commas removed, then one leading unit that is no digit may be
  // skipped: ¥1,500 gives 1500. In 定価1500 the second unit is no digit either, so the number is 0.
  // A price that was empty from the start stays empty instead of becoming 0, and a minus sign is
  // kept.
  CheckField(&FetchedSyosi::teika, {
                                       {u"¥1,500", u"1500"},
                                       {u"1,500円", u"1500"},
                                       {u"１５００円", u"1500"},
                                       {u"円", u"0"},
                                       {u" , ", u"0"},  // emptied by the clean-up
                                       {u"", u""},
                                       {u"-20", u"-20"},
                                       {u"定価1500", u"0"},  // only the first unit is skipped
                                   });
}

TEST(FetchedSyosiNormalizeTest, PagesAndSize) {
  // In the first row both commas become plus signs, but the wide space goes only with the first of
  // them. In the second row the first comma becomes a plus sign and the later one is merely
  // widened. A comma followed by a half-width space gives a slash, and one pair of brackets is
  // taken off, so a doubled pair leaves one.
  CheckField(&FetchedSyosi::pages, {
                                       {u"123p，　図版10枚，　地図", u"123p+図版10枚+　地図"},
                                       {u"3,200p,4", u"3+200p，4"},
                                       {u"[3], 200p", u"3/200p"},
                                       {u"[[12]]p", u"[12]p"},
                                   });
  // Only the first comma stands between two measures and becomes ×; a second one stays as it is.
  CheckField(&FetchedSyosi::size, {
                                      {u"22cm，23cm，24cm", u"22cm×23cm，24cm"},
                                      {u"22cm", u"22cm"},
                                  });
}

TEST(FetchedSyosiNormalizeTest, AuthorSeparators) {
  // Latin names are joined by a wide comma, others by a wide space. Full-width letters are folded
  // first, so Ｓｍｉｔｈ／Ｊｏｈｎ is judged as Latin. A comma with a space after it counts as one
  // separator, and a name without a separator gains none.
  const std::vector<Case> cases = {
      {u"Smith/John", u"Smith，John"},
      {u"Smith, John", u"Smith，John"},
      {u"Ｓｍｉｔｈ／Ｊｏｈｎ", u"Smith，John"},
      {u"山田/太郎", u"山田　太郎"},
      {u"山田　太郎", u"山田　太郎"},
      {u"夏目漱石", u"夏目漱石"},
  };
  for (int k = 0; k < 4; ++k) {
    for (const Case& c : cases) {
      FetchedSyosi fetched;
      // Name and reading get the same input in each of the four places, so a place or a reading
      // left out of the normalisation shows up with its index.
      fetched.writer[k] = c.input;
      fetched.writerYomi[k] = c.input;
      NormalizeFetchedSyosi(fetched);
      EXPECT_EQ(ToUtf8(fetched.writer[k]), ToUtf8(c.expected)) << k << ToUtf8(c.input);
      EXPECT_EQ(ToUtf8(fetched.writerYomi[k]), ToUtf8(c.expected)) << k << ToUtf8(c.input);
    }
  }
  // The preferred separator goes first, wherever it stands.
  EXPECT_EQ(ToUtf8(NormalizeAuthorSeparator(u"a/b／c", true)), "a/b，c");
  EXPECT_EQ(ToUtf8(NormalizeAuthorSeparator(u"a:b\u2016c", false)), "a:b　c");
  EXPECT_EQ(ToUtf8(NormalizeAuthorSeparator(u"a;b c", false)), "a;b　c");
  EXPECT_EQ(ToUtf8(NormalizeAuthorSeparator(u"", true)), "");
}

TEST(FetchedSyosiNormalizeTest, MostlyLatin) {
  EXPECT_FALSE(IsMostlyLatin(u""));
  // Comma, space, hyphen, semicolon and colon belong to the Latin set: this name has six such
  // units and would fail the limit of three if they counted as outside. The slash in the next
  // lines does count as outside.
  EXPECT_TRUE(IsMostlyLatin(u"Smith, John-Paul; Jr:"));
  EXPECT_TRUE(IsMostlyLatin(u"a/b/c/d"));    // three units outside
  EXPECT_FALSE(IsMostlyLatin(u"a/b/c/d/e"));  // four
  EXPECT_TRUE(IsMostlyLatin(u"山田"));        // short names count as Latin
  EXPECT_FALSE(IsMostlyLatin(u"山田太郎"));
}

TEST(FetchedSyosiNormalizeTest, TitlesSubjectsAndDescription) {
  CheckField(&FetchedSyosi::title, {{u"ＡＢＣ　１２３", u"ABC　123"}});
  CheckField(&FetchedSyosi::seriesYomi, {{u"ＡＢＣ", u"ABC"}});
  // A heading of one unit is emptied and one of two units is kept, for the heading as well as its
  // reading.
  CheckField(&FetchedSyosi::kenmei, {{u"猫", u""}, {u"猫犬", u"猫犬"}, {u"Ａ", u""}});
  CheckField(&FetchedSyosi::kenmeiYomi, {{u"ネ", u""}, {u"ネコ", u"ネコ"}});
  // The limit for a description lies between five units, which are emptied, and six, which are
  // kept. Tags vanish without leaving a space in their place.
  CheckField(&FetchedSyosi::naiyou, {
                                        {u"あいうえお", u""},
                                        {u"あいうえおか", u"あいうえおか"},
                                        {u"<b>ある猫の話</b><br />続き", u"ある猫の話続き"},
                                    });
  // Fields outside the steps are left alone.
  CheckField(&FetchedSyosi::publisher, {{u"ＡＢＣ", u"ＡＢＣ"}});
}

TEST(FetchedSyosiTextTest, StripBracketsAndCleanHtml) {
  EXPECT_EQ(ToUtf8(StripBrackets(u"[[a]]")), "[a]");
  // One opening and one closing bracket are removed wherever they stand; they need not form a pair
  // in the right order.
  EXPECT_EQ(ToUtf8(StripBrackets(u"a]b[c")), "abc");
  EXPECT_EQ(ToUtf8(CleanHtmlText(u"")), "");
  // The half-width space in the text is widened, while the one inside the br tag disappears with
  // the tag.
  EXPECT_EQ(ToUtf8(CleanHtmlText(u"a b<br />c<p>d")), "a　bcd");
  // Taking out the inner tag leaves another <b> in front of the x, formed by the removal itself.
  // That one has to go as well.
  EXPECT_EQ(ToUtf8(CleanHtmlText(u"<<b>b>x</b>")), "x");
}

TEST(FetchedSyosiDuplicateNotesTest, DescriptionSamplesDecide) {
  const std::u16string d15 = u"あいうえおかきくけこさしすせそ";
  const std::u16string d16 = d15 + u"た";
  // 15 units: one sample, so nothing is ever dropped.
  FetchedSyosi fetched;
  // A sample is five units long and the second one covers units 12 to 16, counted from 1. A text
  // of 15 units therefore yields a single sample, and even identical notes are kept.
  fetched.naiyou = d15;
  fetched.syuuroku = d15;
  fetched.mokuzi = d15;
  DropDuplicateNotes(fetched);
  EXPECT_FALSE(fetched.syuuroku.empty());
  EXPECT_FALSE(fetched.mokuzi.empty());

  // 16 units: samples at 2 and 12 ("いうえおか", "しすせそた"); one hit of
  // two is half.
  struct Sub {
    // Both notes are checked against the description, each by its own hits. In the first row いうえおか
    // is found in the included works, one sample of two, so they are emptied while the contents
    // stay.
    std::u16string syuuroku, mokuzi;
    bool syuurokuKept, mokuziKept;
  } cases[] = {
      {u"…いうえおか…", u"無関係な目次です", false, true},
      {u"無関係な収録です", u"しすせそた", true, false},
      {u"無関係な収録です", u"無関係な目次です", true, true},
      // Marks do not count.
      {u"い、う（え）お：か", u"無関係な目次です", false, true},
  };
  for (const Sub& c : cases) {
    FetchedSyosi f;
    f.naiyou = d16;
    f.syuuroku = c.syuuroku;
    f.mokuzi = c.mokuzi;
    DropDuplicateNotes(f);
    EXPECT_EQ(!f.syuuroku.empty(), c.syuurokuKept) << ToUtf8(c.syuuroku);
    EXPECT_EQ(!f.mokuzi.empty(), c.mokuziKept) << ToUtf8(c.mokuzi);
  }

  // The description's marks are removed before sampling too.
  FetchedSyosi marked;
  marked.naiyou = u"あ　い／う、え（お）か；き(く)け-こ－さ：し/すせそた";
  marked.syuuroku = d16;
  DropDuplicateNotes(marked);
  EXPECT_TRUE(marked.syuuroku.empty());
}

TEST(FetchedSyosiDuplicateNotesTest, IncludedWorksAgainstContents) {
  const std::u16string s16 = u"あいうえおかきくけこさしすせそた";
  FetchedSyosi f;
  // With no description, the included works are the text that is sampled. They are kept
  // themselves; a match empties the contents.
  f.syuuroku = s16;
  f.mokuzi = u"目次：いうえおか";
  DropDuplicateNotes(f);
  EXPECT_FALSE(f.syuuroku.empty());
  EXPECT_TRUE(f.mokuzi.empty());

  // The included works are compared as they came, even when the
  // description's check has emptied them.
  FetchedSyosi g;
  g.naiyou = u"かきくけこさしすせそたちつてとな";  // samples "きくけこさ", "すせそたち"
  g.syuuroku = u"ぬきくけこさねのはひふへほまみむ";  // samples "きくけこさ", "へほまみむ"
  g.mokuzi = u"へほまみむ";
  // The description empties the included works through きくけこさ. The contents share nothing with the
  // description and match only units 12 to 16 of the included works, so this second comparison
  // needs their text from before they were emptied.
  DropDuplicateNotes(g);
  EXPECT_TRUE(g.syuuroku.empty());
  EXPECT_TRUE(g.mokuzi.empty());
}

TEST(FetchedSyosiExtrasTest, AuthorProfileMovesIntoIncludedWorks) {
  struct Case {
    const char* what;
    std::u16string naiyou, syuuroku, mokuzi, profile;
    std::u16string expectNaiyou, expectSyuuroku, expectMokuzi;
  } cases[] = {
      {"all three set, no description", u"", u"収録 作品", u"目次", u"著者紹介",
       u"収録　作品", u"著者紹介", u"目次"},
      {"all three set with a description", u"内容の説明です", u"収録", u"目次", u"著者紹介",
       u"内容の説明です", u"著者紹介", u"目次"},
      {"no contents", u"", u"収録", u"", u"著者紹介", u"", u"著者紹介", u"収録"},
      {"no included works", u"", u"", u"目次", u"著者紹介", u"", u"著者紹介", u"目次"},
      {"no profile", u"", u"収録", u"", u"", u"", u"収録", u""},
  };
  // The profile always ends up in the included works, and their old text makes room. It moves to
  // the contents if those are empty, otherwise to the description if that is empty. With both
  // taken, as in the second row, the old text appears in no field. Without a profile nothing
  // moves.
  for (const Case& c : cases) {
    TMainForm form;
    FetchedSyosi f;
    f.naiyou = c.naiyou;
    f.syuuroku = c.syuuroku;
    f.mokuzi = c.mokuzi;
    f.writerProfile = c.profile;
    ApplyFetchedSyosiExtras(form, f);
    EXPECT_EQ(ToUtf8(f.naiyou), ToUtf8(c.expectNaiyou)) << c.what;
    EXPECT_EQ(ToUtf8(f.syuuroku), ToUtf8(c.expectSyuuroku)) << c.what;
    EXPECT_EQ(ToUtf8(f.mokuzi), ToUtf8(c.expectMokuzi)) << c.what;
    EXPECT_TRUE(f.writerProfile.empty()) << c.what;
  }
}

TEST(FetchedSyosiExtrasTest, AuthorityButtonsForAuthorsWithAPage) {
  TMainForm form;
  Button* buttons[] = {form.Btenkyo_w1, form.Btenkyo_w2, form.Btenkyo_w3, form.Btenkyo_w4};
  // The buttons start disabled, so an enabled one was switched on by the call. The array index is
  // one lower than the number in the button's name: URL 1 belongs to Btenkyo_w2.
  for (Button* b : buttons) b->SetEnabled(false);
  FetchedSyosi f;
  f.writerTenkyoUrl[1] = u"https://id.example/auth/1";
  f.writerTenkyoUrl[3] = u"https://id.example/auth/3";
  ApplyFetchedSyosiExtras(form, f);
  EXPECT_FALSE(buttons[0]->Enabled());
  EXPECT_TRUE(buttons[1]->Enabled());
  EXPECT_FALSE(buttons[2]->Enabled());
  EXPECT_TRUE(buttons[3]->Enabled());
}

TEST(FetchedSyosiShowTest, EveryControlTakesItsField) {
  TMainForm form;
  FetchedSyosi f;
  // EpubY takes the publication date, while the publisher's reading goes to EpubYomi; the two are
  // easily swapped. Each field gets a different text, v0, v1 and so on, so a swapped pair fails
  // under the control's name.
  const std::vector<std::pair<Control*, std::u16string*>> map = {
      {form.EbookN, &f.title},         {form.EbookY, &f.titleYomi},
      {form.Ebook2N, &f.subtitle},     {form.Ebook2Y, &f.subtitleYomi},
      {form.EsrN, &f.series},          {form.EsrY, &f.seriesYomi},
      {form.EwriterN, &f.writer[0]},   {form.EwriterY, &f.writerYomi[0]},
      {form.Ewriter2N, &f.writer[1]},  {form.Ewriter2Y, &f.writerYomi[1]},
      {form.Ewriter3N, &f.writer[2]},  {form.Ewriter3Y, &f.writerYomi[2]},
      {form.Ewriter4N, &f.writer[3]},  {form.Ewriter4Y, &f.writerYomi[3]},
      {form.Epage, &f.pages},          {form.Esize, &f.size},
      {form.Egensyo, &f.gensyo},       {form.Ehanb, &f.hanb},
      {form.Ekanzi, &f.kanzi},         {form.EpubN, &f.publisher},
      {form.EpubY, &f.pubDate},        {form.EpubYomi, &f.publisherYomi},
      {form.EsyosiID, &f.syosiId},     {form.Ezenkoku, &f.zenkoku},
      {form.Eisbn, &f.isbn},           {form.Eteika, &f.teika},
      {form.Etokki, &f.tokki},         {form.EkenmeiN, &f.kenmei},
      {form.EkenmeiY, &f.kenmeiYomi},  {form.Mtyuuki, &f.tyuuki},
      {form.Mnaiyou, &f.naiyou},       {form.Msyuuroku, &f.syuuroku},
      {form.Mmokuzi, &f.mokuzi},
  };
  for (size_t i = 0; i < map.size(); ++i) *map[i].second = u"v" + IntText(i);
  // The classification is kept out of the table because one field fills two controls.
  f.bunrui = u"913.6";
  ShowFetchedSyosi(form, f);
  for (size_t i = 0; i < map.size(); ++i) {
    EXPECT_EQ(ToUtf8(map[i].first->Text()), "v" + std::to_string(i)) << map[i].first->Name();
  }
  EXPECT_EQ(ToUtf8(form.Ebunrui->Text()), "913.6");
  EXPECT_EQ(ToUtf8(form.Ebunrui2->Text()), "913.6");
  EXPECT_TRUE(form.Msankou->Text().empty());
}

TEST(FetchedSyosiShowTest, AnEmptyLookupEmptiesTheRecordButShowsTheCode) {
  TMainForm form;
  Control* controls[] = {
      form.EbookN,   form.EbookY,    form.Ebook2N,   form.Ebook2Y,   form.EsrN,
      form.EsrY,     form.EwriterN,  form.EwriterY,  form.Ewriter2N, form.Ewriter2Y,
      form.Ewriter3N, form.Ewriter3Y, form.Ewriter4N, form.Ewriter4Y, form.Ebunrui,
      form.Ebunrui2, form.Epage,     form.Esize,     form.Egensyo,   form.Ehanb,
      form.Ekanzi,   form.EpubN,     form.EpubY,     form.EpubYomi,  form.EsyosiID,
      form.Ezenkoku, form.Eteika,    form.Etokki,    form.EkenmeiN,  form.EkenmeiY,
      form.Mtyuuki,  form.Mnaiyou,   form.Msyuuroku, form.Mmokuzi,   form.Msankou,
  };
  // Old text in the controls shows that empty fields are written too, not skipped. Eisbn and Ljan
  // are left out of the list, since one receives a value and the other must keep its caption.
  for (Control* c : controls) c->SetText(u"old");
  form.Ljan->SetCaption(u"1920093016001");
  int changes = 0;
  form.Eisbn->OnChange = [&] {
    ++changes;
    // Written in order: the title is already empty when the code arrives.
    EXPECT_TRUE(form.EbookN->Text().empty());
  };

  FetchedSyosi f;
  f.isbn = u"9784000000000";
  ShowFetchedSyosi(form, f);
  for (Control* c : controls) EXPECT_TRUE(c->Text().empty()) << c->Name();
  EXPECT_EQ(ToUtf8(form.Eisbn->Text()), "9784000000000");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(ToUtf8(form.Ljan->Caption()), "1920093016001");
}

TEST(FetchedSyosiShowTest, ReferenceNotesInTheirOrder) {
  TMainForm form;
  FetchedSyosi f;
  // The fields are set in another order than the one expected, so the order of the notes comes
  // from ShowFetchedSyosi. Each note is a bar, a label and the value.
  f.formatSize = u"B6";
  f.marcNo = u"M1";
  f.bunruiKeyword = u"猫";
  f.language = u"jpn";
  f.ndlscNo = u"KH1";
  f.audience = u"児童";
  f.materialType = u"図書";
  f.pubPlace = u"東京";
  ShowFetchedSyosi(form, f);
  const std::string expected =
      "∥分類キーワード：猫∥マーク番号：M1∥NDLSC番号：KH1∥対象：児童∥資料種別：図書"
      "∥出版地：東京∥言語：jpn∥版サイズ：B6";
  // The call also stores the composed text in the record, so the record passed in is changed.
  EXPECT_EQ(ToUtf8(f.sankou), expected);
  EXPECT_EQ(ToUtf8(form.Msankou->Text()), expected);

  // A second record with just a language replaces the whole text. Notes without a value are left
  // out together with their labels.
  FetchedSyosi g;
  g.language = u"eng";
  ShowFetchedSyosi(form, g);
  EXPECT_EQ(ToUtf8(form.Msankou->Text()), "∥言語：eng");
}

}  // namespace
}  // namespace kv
