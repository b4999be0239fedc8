// The tagged record text and the bibliographic record builder: exact texts
// from filled forms, what the builder writes back and keeps, the note cuts
// and the overflow warning.
#include "store/syosi_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "form/main_form.h"
#include "formats/bunrui_analyzer.h"
#include "formats/kobetu_values.h"
#include "formats/tagged_record_text.h"
#include "platform/text.h"
#include "store/fetched_syosi_form.h"
#include "support/fixture_text.h"
#include "testing/test_services.h"

namespace kv {
namespace {

// Builds a tagged record from filled form controls and compares it, unit for unit, with literal or
// fixture texts. The fixture's Build() runs the builder on one shared form, state, fetched record,
// classification values, analyzer and message list, so a second Build() in a test sees what the
// first wrote back. Tests therefore check side effects as well as the returned text: normalised
// controls, captions, tags and fetched fields. Several preset a value before building to tell
// "overwritten" from "left alone". The shared record frame and the note cutter are also tested
// directly, without a form.
std::u16string Golden(const std::string& name) { return kvtest::GoldenText("records/" + name); }

std::u16string Repeat(char16_t unit, size_t count) { return std::u16string(count, unit); }

// googletest constructs a new fixture for each TEST_F, so values carry over only between the
// builds inside one test.
class SyosiRecordTest : public ::testing::Test {
 protected:
  // Returns a copy of the text left in state, so a result saved from one build stays comparable
  // after the next build replaces it.
  std::u16string Build() {
    BuildSyosiRecord(form, state, fetched, kobetu, analyzer, messages);
    return state.syosiRecordText;
  }

  TMainForm form;
  SyosiState state;
  FetchedSyosi fetched;
  KobetuValues kobetu;
  // Keeps the result of its last analysis between calls, which is why a digit from an earlier
  // record could reach a later one.
  BunruiAnalyzer analyzer;
  // Collects the boxes shown over the whole test; the list is not cleared between builds, so size
  // checks are running totals.
  ScriptedMessageBoxes messages;
};

// ---- The frame shared with the holdings record ----

TEST(TaggedRecordTextTest, FrameAndFinalRewrite) {
  std::u16string text = StartTaggedRecord(u"1 2");
  // The return value is the code that was accepted. 2 comes back as 2 and adds ",$U2"; 3 comes
  // back as 0 and adds nothing, as the finished text below shows.
  EXPECT_EQ(AppendZyosekiField(text, 2), 2);
  EXPECT_EQ(AppendZyosekiField(text, 3), 0);
  // CR and LF are replaced one by one, so the CRLF pair gives "//" while a lone CR or LF gives
  // "/".
  AppendTaggedField(text, u"D", u"a b\r\nc\rd\ne");
  // Spaces and line breaks of every part go, the accession included.
  EXPECT_EQ(FinishTaggedRecord(text), u",$v1\u30002,$U2,$Da\u3000b//c/d/e,$$");
  EXPECT_EQ(FinishTaggedRecord(StartTaggedRecord(u"")), u",$v,$$");

  std::u16string withdrawn;
  EXPECT_EQ(AppendZyosekiField(withdrawn, 1), 1);
  EXPECT_EQ(withdrawn, u",$U1");
}

// ---- Golden texts ----

TEST_F(SyosiRecordTest, EmptyFormGivesTheAccessionAndTheEndMark) {
  EXPECT_EQ(Build(), u",$v,$$");
  form.Eznum->SetText(u"123");
  EXPECT_EQ(Build(), u",$v123,$$");
  form.CBzyoseki->SetTag(1);
  EXPECT_EQ(Build(), u",$v123,$U1,$$");
  form.CBzyoseki->SetTag(2);
  EXPECT_EQ(Build(), u",$v123,$U2,$$");
  // 7 is no known code: the $U field disappears again, although the build before wrote one.
  form.CBzyoseki->SetTag(7);
  EXPECT_EQ(Build(), u",$v123,$$");
  EXPECT_EQ(form.Mbsyosi->Text(), u",$v123,$$");
  // The first caption counts UTF-16 units and the second is twice that: ",$v123,$$" has 9 units,
  // hence 9 and 18.
  EXPECT_EQ(form.Lkihonsize->Caption(), u"9");
  EXPECT_EQ(form.Lkihonsize2->Caption(), u"18");
  EXPECT_TRUE(messages.shown().empty());
}

// Covers the values that change on the way in: ", " becomes a full-width semicolon, the size loses
// its spaces and the price its comma.
TEST_F(SyosiRecordTest, PictureBook) {
  form.Eznum->SetText(u"123");
  form.EbookN->SetText(u"はらぺこあおむし");
  form.EbookY->SetText(u"ハラペコ アオムシ");
  form.EwriterN->SetText(u"エリック・カール");
  form.EwriterY->SetText(u"カール, エリック");
  form.EpubN->SetText(u"偕成社\u2016カイセイシャ");
  // A stale reading, set so that the test can see it replaced by the part after U+2016 in the
  // publisher field.
  form.EpubYomi->SetText(u"古い読み");
  form.EpubY->SetText(u"1976");
  form.Epage->SetText(u"1冊");
  form.Esize->SetText(u"19 X 27");
  form.Ebunrui->SetText(u"E");
  form.Eteika->SetText(u"1,200");

  EXPECT_EQ(Build(), Golden("syosi_picture_book.txt"));

  // Written back, normalised; the publisher split at U+2016 first.
  EXPECT_EQ(form.EbookY->Text(), u"ハラペコ\u3000アオムシ");
  EXPECT_EQ(form.EwriterY->Text(), u"カール；エリック");
  EXPECT_EQ(form.EpubN->Text(), u"偕成社");
  EXPECT_EQ(form.EpubYomi->Text(), u"カイセイシャ");
  EXPECT_EQ(form.Esize->Text(), u"19X27");
  EXPECT_EQ(form.Eteika->Text(), u"1200");
  // The classification is stored analysed but the field keeps the letter.
  EXPECT_EQ(form.Ebunrui->Text(), u"E");
  // The tag holds the first digit of the class: "E" is analysed as 726.6, so the digit is 7 and
  // the number 726.
  EXPECT_EQ(form.Ebunrui->Tag(), 7);
  EXPECT_EQ(kobetu.recordBunruiDigit, 7);
  EXPECT_EQ(kobetu.bunruiNumber, 726);
  EXPECT_EQ(fetched.bunrui, u"726b6");
  EXPECT_EQ(state.pubYear, 1976);
  EXPECT_EQ(fetched.title, u"はらぺこあおむし");
  EXPECT_EQ(fetched.writerYomi[0], u"カール；エリック");
  EXPECT_EQ(fetched.publisher, u"偕成社");
  EXPECT_EQ(form.Mbsyosi->Text(), state.syosiRecordText);
  EXPECT_EQ(state.recordOverflowFlag, 0);
}

// Fills nearly all the text controls at once, so that the golden text fixes the order of the
// fields as well as their contents.
TEST_F(SyosiRecordTest, NovelWithFourAuthorsAndReadings) {
  form.Eznum->SetText(u"4521");
  form.EbookN->SetText(u"海辺のカフカ, 上");
  form.Ebook2N->SetText(u"Kafka on the Shore");
  form.EbookY->SetText(u"ウミベ ノ カフカ");
  form.Ebook2Y->SetText(u"カフカ オン ザ ショア");
  form.EsrN->SetText(u"新潮文庫");
  form.EsrY->SetText(u"シンチョウ ブンコ");
  form.Ekanzi->SetText(u"上");
  form.EwriterN->SetText(u"村上, 春樹");
  form.Ewriter2N->SetText(u"Murakami, Haruki");
  form.Ewriter3N->SetText(u"大橋 歩");
  // A point followed by a wide space collapses into one full-width point, so no space is left
  // before "Rubin".
  form.Ewriter4N->SetText(u"J.\u3000Rubin");
  form.EwriterY->SetText(u"ムラカミ, ハルキ");
  form.Ewriter2Y->SetText(u"ムラカミ ハルキ");
  form.Ewriter3Y->SetText(u"オオハシ アユミ");
  form.Ewriter4Y->SetText(u"ルービン ; ジェイ");
  form.Egensyo->SetText(u"Umibe no Kafka");
  form.EkenmeiN->SetText(u"小説（日本）");
  form.EkenmeiY->SetText(u"ショウセツ ニホン");
  form.Ehanb->SetText(u"文庫版");
  form.EpubN->SetText(u"新潮社");
  form.EpubYomi->SetText(u"シンチョウシャ");
  form.EpubY->SetText(u"2005.3");
  form.Epage->SetText(u"485");
  form.Esize->SetText(u"16");
  form.Eisbn->SetText(u"978-4-10-100154-6");
  form.Ekanren->SetText(u"海辺のカフカ 下");
  form.Etokki->SetText(u"初版, 2005");
  form.Ebunrui->SetText(u"913.6");
  form.Eteika->SetText(u"781");
  form.Ezenkoku->SetText(u"20812345");
  form.EsyosiID->SetText(u"000007612345");
  form.Mtyuuki->SetText(u"文庫化にあたり加筆");
  form.Mnaiyou->SetText(u"15歳の少年, 家出");
  form.Mmokuzi->SetText(u"第1章 カラスと呼ばれる少年");
  form.Msankou->SetText(u"参考 文献あり");

  const std::u16string golden = Golden("syosi_novel.txt");
  EXPECT_EQ(Build(), golden);
  // Every value was written back, so an unchanged form builds the same text.
  EXPECT_EQ(Build(), golden);

  EXPECT_EQ(form.EbookN->Text(), u"海辺のカフカ；上");
  EXPECT_EQ(form.Ewriter4N->Text(), u"J．Rubin");
  // The label gets the ISBN without its hyphens; state and the fetched record must hold the same
  // 13 digits.
  EXPECT_EQ(form.Ljan->Caption(), u"9784101001546");
  EXPECT_EQ(state.jan, u"9784101001546");
  EXPECT_EQ(fetched.isbn, u"9784101001546");
  EXPECT_EQ(state.pubYear, 2005);
  EXPECT_EQ(kobetu.bunruiNumber, 913);
  EXPECT_EQ(kobetu.recordBunruiDigit, 9);
  EXPECT_EQ(fetched.bunrui, u"913b6");
  const std::u16string writers[] = {u"村上；春樹", u"Murakami；Haruki", u"大橋\u3000歩",
                                    u"J．Rubin"};
  const std::u16string readings[] = {u"ムラカミ；ハルキ", u"ムラカミ\u3000ハルキ",
                                     u"オオハシ\u3000アユミ", u"ルービン；ジェイ"};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(fetched.writer[k], writers[k]) << k;
    EXPECT_EQ(fetched.writerYomi[k], readings[k]) << k;
  }
  EXPECT_EQ(fetched.subtitle, u"Kafka\u3000on\u3000the\u3000Shore");
  EXPECT_EQ(fetched.subtitleYomi, u"カフカ\u3000オン\u3000ザ\u3000ショア");
  EXPECT_EQ(fetched.seriesYomi, u"シンチョウ\u3000ブンコ");
  EXPECT_EQ(fetched.gensyo, u"Umibe\u3000no\u3000Kafka");
  EXPECT_EQ(fetched.kenmeiYomi, u"ショウセツ\u3000ニホン");
  EXPECT_EQ(fetched.sankou, u"参考\u3000文献あり");
  // Fields the fetched record does not take from the builder.
  EXPECT_TRUE(fetched.publisherYomi.empty());
  EXPECT_TRUE(fetched.kanzi.empty());
}

TEST_F(SyosiRecordTest, IsbnTenWithLowerCaseX) {
  form.Eznum->SetText(u"1");
  form.Eisbn->SetText(u"4-8340-0085-x");
  // $i keeps the ISBN as typed, while $j drops the hyphens and raises the x. The ten-digit form is
  // not converted to thirteen digits.
  EXPECT_EQ(Build(), u",$v1,$i4-8340-0085-x,$j483400085X,$$");
  EXPECT_EQ(form.Eisbn->Text(), u"4-8340-0085-x");
  EXPECT_EQ(form.Ljan->Caption(), u"483400085X");
  EXPECT_EQ(fetched.isbn, u"483400085X");

  // A JAN code already in the label is kept.
  form.Ljan->SetCaption(u"4901234567894");
  EXPECT_EQ(Build(), u",$v1,$i4-8340-0085-x,$j4901234567894,$$");
}

TEST_F(SyosiRecordTest, NotesAreStoredCutAndTheMemosKeepTheirText) {
  form.Eznum->SetText(u"7");
  const std::u16string tyuuki = u"一行目\r\n" + Repeat(u'い', 600);
  // The pair U+20BB7 sits on units 1000 and 1001: the 1000-unit cut keeps
  // neither half.
  const std::u16string syuuroku = Repeat(u'う', 999) + u"\U00020BB7え";
  // Longer than both cuts tested here, yet expected whole: the reference note has no cut at this
  // length.
  const std::u16string sankou = Repeat(u'お', 1200);
  form.Mtyuuki->SetText(tyuuki);
  form.Mnaiyou->SetText(u"前半（年表あり）後半");
  form.Msyuuroku->SetText(syuuroku);
  form.Mmokuzi->SetText(u"目次本文（BOOKデータベースより）");
  form.Msankou->SetText(sankou);

  // The $D note is cut at 500 units with its line break counted: 3 characters, CR and LF make 5,
  // leaving room for 495 of the 600. The cut comes before the line break is rewritten.
  const std::u16string expected = u",$v7,$D一行目//" + Repeat(u'い', 495) + u",$N前半,$I" +
                                  Repeat(u'う', 999) + u",$W目次本文,$x" + sankou + u",$$";
  EXPECT_EQ(Build(), expected);
  EXPECT_EQ(form.Mtyuuki->Text(), tyuuki);
  EXPECT_EQ(form.Mnaiyou->Text(), u"前半（年表あり）後半");
  EXPECT_EQ(form.Msyuuroku->Text(), syuuroku);
  // The fetched record keeps the cut value, line breaks and all.
  EXPECT_EQ(fetched.tyuuki, u"一行目\r\n" + Repeat(u'い', 495));
  EXPECT_EQ(fetched.naiyou, u"前半");
  EXPECT_EQ(fetched.syuuroku, Repeat(u'う', 999));
  EXPECT_EQ(fetched.mokuzi, u"目次本文");
  EXPECT_EQ(fetched.sankou, sankou);
}

TEST_F(SyosiRecordTest, NoteThatIsOnlyItsTrailerIsStoredEmpty) {
  form.Mtyuuki->SetText(u"注記：初版");
  // The phrase starts at the first unit, so nothing is left of the note. The $D tag is still
  // written because the memo itself was not empty; an empty memo writes no field.
  EXPECT_EQ(Build(), u",$v,$D,$$");
  EXPECT_EQ(form.Mtyuuki->Text(), u"注記：初版");
}

TEST(SyosiTruncateTest, NotePhrases) {
  // Everything from the phrase onward goes, including text after it: the closing bracket and the
  // "あり" behind 《注記》 are lost too.
  struct {
    std::u16string in, out;
  } cases[] = {
      {u"", u""},
      {u"本文のみ", u"本文のみ"},
      {u"あらすじ（BOOKデータベースより）", u"あらすじ"},
      {u"あらすじBOOKデータベースより", u"あらすじ"},
      {u"本文（年表あり）", u"本文"},
      {u"本文年表あり", u"本文"},
      {u"本文《注記》あり", u"本文"},
      {u"本文注記", u"本文"},
      {u"注記あり", u""},
      // The bracketed form is looked for first, wherever the bare one is.
      {u"X年表ありY（年表ありZ", u"X年表ありY"},
      // Each cut works on what the one before left.
      {u"A注記B（年表ありCBOOKデータベースより", u"A"},
  };
  for (const auto& c : cases) EXPECT_EQ(TruncateAtNotePhrases(c.in), c.out) << ToUtf8(c.in);
}

// ---- Rows with more to do ----

TEST_F(SyosiRecordTest, Classification) {
  // The columns are the typed text, the $b value, the fetched label, the class digit and the
  // number. The label has "b" where the point would be, so 726.6 gives "726b6" and a bare 913
  // gives "913b". Short numbers are filled with zeros: 9 becomes 900. Digit 10 means that there is
  // no class digit.
  struct {
    std::u16string typed, stored, label;
    int digit, number;
  } cases[] = {
      {u"e", u"726.6", u"726b6", 7, 726},
      {u"K913", u"913", u"913b", 9, 913},
      {u"9", u"900", u"900b", 9, 900},
      {u"913.", u"913", u"913b", 9, 913},
      {u"9 1 3", u"913", u"913b", 9, 913},
      // A number outside 16 bits stores 0 ("no value"), never a wrapped one.
      {u"91345", u"91345", u"91345", 9, 0},
      // Rejected: the error code is stored, no class digit.
      {u"91.3", u"f1", u"f2", 10, 0},
      {u"9a", u"f2", u"f2", 10, 0},
      {u"K", u"k", u"k", 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    form.Ebunrui->SetText(c.typed);
    // A value that no case expects, so the rows with number 0 prove that 0 was really stored.
    kobetu.bunruiNumber = 55;
    EXPECT_EQ(Build(), u",$v,$b" + c.stored + u",$$");
    EXPECT_EQ(form.Ebunrui->Text(), c.typed);
    EXPECT_EQ(form.Ebunrui->Tag(), c.digit);
    EXPECT_EQ(kobetu.recordBunruiDigit, c.digit);
    EXPECT_EQ(kobetu.bunruiNumber, c.number);
    EXPECT_EQ(fetched.bunrui, c.label);
  }
}

TEST_F(SyosiRecordTest, SeparatorOnlyClassificationTakesNoDigitOfAnEarlierRecord) {
  analyzer.AnalyzeBunrui(u"310", kBunruiBasic);  // another record's analysis
  // Guards the premise: unless the analyzer really holds a 3, the check for digit 10 below would
  // prove nothing.
  ASSERT_EQ(analyzer.bunruiMainDigit, 3);
  form.Ebunrui->SetText(u", ");
  EXPECT_EQ(Build(), u",$v,$b,$$");
  EXPECT_EQ(form.Ebunrui->Tag(), 10);
  EXPECT_EQ(kobetu.recordBunruiDigit, 10);
  EXPECT_EQ(kobetu.bunruiNumber, 0);
}

TEST_F(SyosiRecordTest, EmptyClassificationTakesTheIndividualOne) {
  form.Ebunrui2->SetText(u"E91");
  EXPECT_EQ(Build(), u",$v,$b910,$$");
  // The individual classification is copied into the main control as typed, while the record gets
  // the analysed 910.
  EXPECT_EQ(form.Ebunrui->Text(), u"E91");
  EXPECT_EQ(form.Ebunrui->Tag(), 9);

  // Both empty: no field, and the values of the last build stay.
  form.Ebunrui->SetText(u"");
  form.Ebunrui2->SetText(u"");
  EXPECT_EQ(Build(), u",$v,$$");
  EXPECT_EQ(form.Ebunrui->Tag(), 9);
  EXPECT_EQ(kobetu.bunruiNumber, 910);
  EXPECT_EQ(fetched.bunrui, u"910b");
}

TEST_F(SyosiRecordTest, PublicationYear) {
  // The year is the number before the point, if it fits int16_t. In "2013, 12" the comma and space
  // are dropped first, which joins the digits to 201312 and loses the year.
  struct {
    std::u16string typed, stored;
    int16_t year;
  } cases[] = {
      {u"2013.12", u"2013.12", 2013},
      {u"2013, 12", u"201312", 0},  // 201312 does not fit 16 bits
      {u"20131201", u"20131201", 0},
      {u"平成25", u"平成25", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    form.EpubY->SetText(c.typed);
    // Preset so that a stored 0 differs from an untouched year; the empty field after the loop
    // must leave 1999 in place.
    state.pubYear = 1999;
    EXPECT_EQ(Build(), u",$v,$p" + c.stored + u",$$");
    EXPECT_EQ(state.pubYear, c.year);
  }
  form.EpubY->SetText(u"");
  state.pubYear = 1999;
  Build();
  EXPECT_EQ(state.pubYear, 1999);
}

TEST_F(SyosiRecordTest, CodeFieldOfOnlySeparatorsIsWrittenEmpty) {
  form.Epage->SetText(u", ,");
  form.Eisbn->SetText(u" ");
  // The tags depend on the controls having text before clean-up, so $g and $i appear with no
  // value. No code is left for the label, so there is no $j.
  EXPECT_EQ(Build(), u",$v,$g,$i,$$");
  EXPECT_EQ(form.Epage->Text(), u"");
  EXPECT_EQ(form.Ljan->Caption(), u"");
}

TEST_F(SyosiRecordTest, EmptyTitleEmptiesTheFetchedTitle) {
  // Both presets stand for an earlier record; only the title is overwritten when its control is
  // empty.
  fetched.title = u"前の書名";
  fetched.subtitle = u"前の副書名";
  Build();
  EXPECT_EQ(fetched.title, u"");
  // Other fields of an empty control keep what they held.
  EXPECT_EQ(fetched.subtitle, u"前の副書名");
}

TEST_F(SyosiRecordTest, FreeTextWithCommasAndSpaces) {
  form.EbookN->SetText(u"A, B ; C,D E.\u3000F");
  // A comma with a space and a spaced semicolon both become "；", a comma without a space becomes
  // "，", a lone space becomes U+3000, and a point with its wide space becomes "．".
  EXPECT_EQ(Build(), u",$v,$T1A；B；C，D\u3000E．F,$$");
  EXPECT_EQ(form.EbookN->Text(), u"A；B；C，D\u3000E．F");
  EXPECT_EQ(fetched.title, u"A；B；C，D\u3000E．F");
}

// ---- Size and overflow ----

TEST_F(SyosiRecordTest, OverflowWarningAbove4000Units) {
  form.Eznum->SetText(u"1");
  form.Mnaiyou->SetText(Repeat(u'な', 1000));
  form.Msyuuroku->SetText(Repeat(u'し', 1000));
  form.Mmokuzi->SetText(Repeat(u'も', 1000));
  // 3019 units around the reference note.
  form.Msankou->SetText(Repeat(u'さ', 981));
  EXPECT_EQ(Build().size(), 4000u);
  EXPECT_EQ(state.recordOverflowFlag, 0);
  EXPECT_FALSE(form.Loverflow->Visible());
  EXPECT_TRUE(messages.shown().empty());
  EXPECT_EQ(form.Lkihonsize->Caption(), u"4000");
  EXPECT_EQ(form.Lkihonsize2->Caption(), u"8000");

  // Starts from the other page, so that the switch checked below must come from the overflow.
  form.PCbase->SetActivePage(form.TSbasekihon);
  form.Msankou->SetText(Repeat(u'さ', 982));
  const std::u16string text = Build();
  EXPECT_EQ(text.size(), 4001u);
  EXPECT_EQ(form.Mbsyosi->Text(), text);  // built and shown all the same
  EXPECT_EQ(state.recordOverflowFlag, 1);
  EXPECT_TRUE(form.Loverflow->Visible());
  EXPECT_EQ(form.PCbase->ActivePage(), form.TSbasesyousai);
  EXPECT_EQ(form.Lkihonsize->Caption(), u"4001");
  EXPECT_EQ(form.Lkihonsize2->Caption(), u"8002");
  // ASSERT stops the test here, because the next lines index the list.
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].kind, MsgKind::kInfo);
  EXPECT_EQ(messages.shown()[0].text,
            u"データがオーバーフローしました。\n一部のデータを削除して総データを小さくして下さい。");

  // Removes the whole $x field, 985 units, leaving 3016. The flag and the label must go back, and
  // the count of boxes stays at the one already shown.
  form.Msankou->SetText(u"");
  Build();
  EXPECT_EQ(state.recordOverflowFlag, 0);
  EXPECT_FALSE(form.Loverflow->Visible());
  EXPECT_EQ(messages.shown().size(), 1u);
}

}  // namespace
}  // namespace kv
