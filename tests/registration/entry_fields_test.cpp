// The entry fields through the whole program on a terminal's drive tree:
// the reading of a name field from the input method's finished
// conversions (the window's seam driven directly), the modified flag, the
// authority links and note tools, and the defaults in the order-receipt
// mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/text.h"
#include "program/program.h"
#include "registration/base_tools.h"
#include "registration/holdings_fields.h"
#include "registration/kobetu_defaults.h"
#include "testing/headless_driver.h"

namespace kv {
namespace {

// Runs the entry form through a headless driver built anew for each test and checks what its
// fields, flags, launches and message boxes hold afterwards. SetUp builds the driver without
// starting the program, so a test can still put files on the drive tree before StartAndOpen starts
// it and opens a record. After that, input goes through driver calls such as Type, Click and
// Focus, while p() and f() reach into the running program to read state or set it directly.
// Conversion plays the input method and delivers a reading apart from the typed text, so the name
// field in question must already have the focus.
class EntryFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DriverOptions options;
    options.fixture = std::string(KV_TEST_FIXTURES) + "/trees/second_terminal";
    options.workingFolder = u"D:\\";
    driver = std::make_unique<HeadlessDriver>(options);
  }

  // Starts the program and opens number 1 with the lookup skipped.
  void StartAndOpen(bool autoYomi) {
    // A failed ASSERT leaves just this helper, not the calling test, which then goes on; look at
    // the first failure reported.
    ASSERT_TRUE(driver->Start({u"19"})) << driver->SetupError();
    // Set after the start and before a field is entered, so the test decides the option and not
    // the terminal's settings.
    p().tanmatu.autoYomiFlag = autoYomi ? 1 : 0;
    ASSERT_TRUE(driver->Type("Eznum", u"0012000001\n"));
    ASSERT_TRUE(driver->Click("Bopaccan"));
  }

  // Dereferences the driver's pointer, so call it only after StartAndOpen has started the program.
  Program& p() { return *driver->program(); }
  TMainForm& f() { return driver->Form(); }
  void Conversion(std::u16string_view reading) { driver->App().UserImeCompositionEnded(reading); }

  std::unique_ptr<HeadlessDriver> driver;
};

// The half-width readings pile up in Lyomi, one per conversion, and leaving the title writes them
// as one full-width text: ﾔﾏﾀﾞ and ﾀﾛｳ become ヤマダタロウ, with ﾀ and its separate voicing mark joined
// into ダ.
TEST_F(EntryFieldsTest, TwoConversionsInTheTitleGiveOneReading) {
  StartAndOpen(true);
  ASSERT_TRUE(driver->Focus("EbookN"));
  // The hook follows the focus: entering the name field installs it and leaving the field removes
  // it.
  EXPECT_TRUE(p().entry.readingHookInstalled);
  Conversion(u"ﾔﾏﾀﾞ");
  ASSERT_TRUE(driver->TypeHere(u"山田"));
  Conversion(u"ﾀﾛｳ");
  ASSERT_TRUE(driver->TypeHere(u"太郎"));
  EXPECT_EQ(f().Lyomi->Caption(), u"ﾔﾏﾀﾞﾀﾛｳ");
  ASSERT_TRUE(driver->Focus("EbookY"));
  EXPECT_FALSE(p().entry.readingHookInstalled);
  EXPECT_EQ(f().EbookY->Text(), u"ヤマダタロウ");
  EXPECT_EQ(f().EbookN->Text(), u"山田太郎");
  // The buffer is emptied once written, or the next name field would begin with this title's
  // reading.
  EXPECT_EQ(f().Lyomi->Caption(), u"");
  // After the exit nothing is captured.
  Conversion(u"ﾎｶ");
  EXPECT_EQ(f().Lyomi->Caption(), u"");
}

TEST_F(EntryFieldsTest, AFilledReadingGetsTheNewOneAfterAnIdeographicSpace) {
  StartAndOpen(true);
  ASSERT_TRUE(driver->Type("EwriterY", u"ユモト"));
  ASSERT_TRUE(driver->Focus("EwriterN"));
  Conversion(u"ｶｽﾞﾐ");
  Conversion(u"");  // direct input adds nothing
  // Enter moves the focus on to the reading field, and this exit from the name field is what
  // writes the captured reading.
  ASSERT_TRUE(driver->Press(DriverKey::kEnter));
  EXPECT_EQ(f().EwriterY->Text(), u"ユモト\u3000カズミ");
  EXPECT_EQ(driver->Focused(), f().EwriterY);
}

TEST_F(EntryFieldsTest, EveryNameFieldWritesItsOwnPartner) {
  StartAndOpen(true);
  // The name fields are given as text for FindControl, the partners as pointers for reading the
  // result directly.
  const std::pair<const char*, Edit*> pairs[] = {
      {"EbookN", f().EbookY},       {"EsrN", f().EsrY},           {"EwriterN", f().EwriterY},
      {"EpubN", f().EpubYomi},      {"Ebook2N", f().Ebook2Y},     {"Ewriter2N", f().Ewriter2Y},
      {"Ewriter3N", f().Ewriter3Y}, {"EkenmeiN", f().EkenmeiY}};
  for (const auto& [name, partner] : pairs) {
    ASSERT_TRUE(driver->Do([&](Program&) { FocusBringingPage(*f().FindControl(name)); }));
    // Two half-width characters that must arrive as the single ガ. The partners start empty, since
    // a filled one would keep its text and get a space before the new reading.
    Conversion(u"ｶﾞ");
    // Eteika serves as a neutral place to go: the name field has to lose the focus before its
    // partner is written.
    ASSERT_TRUE(driver->Do([&](Program&) { FocusBringingPage(*f().Eteika); }));
    EXPECT_EQ(partner->Text(), u"ガ") << name;
  }
  // Author 4 has no capture.
  ASSERT_TRUE(driver->Do([&](Program&) { FocusBringingPage(*f().Ewriter4N); }));
  EXPECT_FALSE(p().entry.readingHookInstalled);
}

TEST_F(EntryFieldsTest, WithTheOptionOffNothingChangesAndALeftoverReadingStays) {
  StartAndOpen(false);
  // Put in by hand to tell "left alone" from "cleared": with the option off, the exit must neither
  // write this text to the partner nor empty it.
  f().Lyomi->SetCaption(u"ｱ");
  ASSERT_TRUE(driver->Focus("EbookN"));
  Conversion(u"ﾔﾏ");
  ASSERT_TRUE(driver->Focus("EbookY"));
  EXPECT_EQ(f().EbookY->Text(), u"");
  EXPECT_EQ(f().Lyomi->Caption(), u"ｱ");
}

// Both sources would give the same reading here: the part behind the slash and the capture are
// each ユモト. So the check on EwriterN is the one that shows which of them ran, because a split
// would have cut the name down to 湯本.
TEST_F(EntryFieldsTest, TheCapturedReadingIsWrittenBeforeTheExitSplits) {
  StartAndOpen(true);
  ASSERT_TRUE(driver->Type("EwriterN", u"湯本／ユモト"));
  Conversion(u"ﾕﾓﾄ");
  ASSERT_TRUE(driver->Focus("EwriterY"));
  // The capture filled the reading, so "／" stays in the name.
  EXPECT_EQ(f().EwriterY->Text(), u"ユモト");
  EXPECT_EQ(f().EwriterN->Text(), u"湯本／ユモト");
}

TEST_F(EntryFieldsTest, KeyPressesMarkTheRecordModifiedExceptInTheFieldsWithoutHandlers) {
  StartAndOpen(false);
  for (const char* field : {"Ekanzi", "Ewriter4N", "Ewriter4Y"}) {
    // Reset in each round, so that a mark left by the opening or by the field before cannot be
    // taken for this field's.
    p().record.recordModified = 0;
    ASSERT_TRUE(driver->ChoosePage("TSbasekihon2"));
    ASSERT_TRUE(driver->Type(field, u"x"));
    EXPECT_EQ(p().record.recordModified, 0) << field;
  }
  ASSERT_TRUE(driver->ChoosePage("TSbasekihon"));
  p().record.recordModified = 0;
  ASSERT_TRUE(driver->Type("EpubYomi", u"x"));
  EXPECT_EQ(p().record.recordModified, 0);
  p().record.recordModified = 0;
  ASSERT_TRUE(driver->Focus("EbookN"));
  // The flag follows the key press and not a change of the text, so Enter alone is enough to set
  // it.
  ASSERT_TRUE(driver->Press(DriverKey::kEnter));  // Enter on an unchanged title
  EXPECT_EQ(p().record.recordModified, 1);
  // Holdings: the separate location marks it, the vendor does not.
  p().record.recordModified = 0;
  ASSERT_TRUE(driver->Type("CBmise", u"x"));
  EXPECT_EQ(p().record.recordModified, 0);
  ASSERT_TRUE(driver->ChoosePage("TSkobetusyousai"));
  ASSERT_TRUE(driver->Type("CBbetu", u"x"));
  EXPECT_EQ(p().record.recordModified, 1);
}

TEST_F(EntryFieldsTest, AuthorPagesOpenOnlyAsHttpOrHttpsAddresses) {
  StartAndOpen(false);
  // The buttons count from 1 and this array from 0, so button 4 reads urls[3], which the test
  // leaves unset.
  auto& urls = p().lookup.fetchedSyosi.writerTenkyoUrl;
  urls[0] = u"https://ci.example.org/author/DA12345";
  urls[1] = u"javascript:alert(1)";
  urls[2] = u"file:///etc/passwd";
  ASSERT_TRUE(driver->Do([](Program& pr) {
    BtenkyoWriterClick(pr, 1);
    BtenkyoWriterClick(pr, 2);
    BtenkyoWriterClick(pr, 3);
    BtenkyoWriterClick(pr, 4);  // empty
  }));
  ASSERT_EQ(driver->Launches().size(), 1u);
  EXPECT_EQ(driver->Launches()[0].kind, RecordingLauncher::Kind::kUrl);
  EXPECT_EQ(driver->Launches()[0].program, u"https://ci.example.org/author/DA12345");
  // Counted by text, so other boxes do not disturb the result. The script address, the file
  // address and the empty one are each refused with this message, which makes 3.
  int refused = 0;
  for (const auto& box : driver->BoxesShown()) {
    if (box.text == u"典拠ページを表示できません!") ++refused;
  }
  EXPECT_EQ(refused, 3);
}

TEST_F(EntryFieldsTest, TheSubjectButtonListsItsTermsAndSearchesTheFirst) {
  StartAndOpen(false);
  std::vector<std::u16string> searched;
  // Takes the place of the step that opens the authority page, so the terms are recorded in their
  // order and no page is opened.
  p().lookupSteps.openAuthorityPage = [&](Program&, std::u16string_view term) {
    searched.emplace_back(term);
  };
  ASSERT_TRUE(driver->ChoosePage("TSbasekihon2"));
  // Holds four different separators, "--", "／", "－" and a space, which cut the heading into five
  // terms.
  ASSERT_TRUE(driver->Type("EkenmeiN", u"歴史--日本／江戸時代－文化 風俗"));
  // Enabled directly, so the click does not depend on what enables the button in a normal run.
  ASSERT_TRUE(driver->Do([](Program& pr) { pr.form().Btenkyo_k->SetEnabled(true); }));
  ASSERT_TRUE(driver->Click("Btenkyo_k"));
  EXPECT_EQ(f().CBtenkyokenmei->Items().Items(),
            (std::vector<std::u16string>{u"歴史", u"日本", u"江戸時代", u"文化", u"風俗"}));
  EXPECT_TRUE(f().CBtenkyokenmei->Visible());
  ASSERT_TRUE(driver->Pick("CBtenkyokenmei", 2));
  // The click itself searches the first term, 歴史; picking index 2 then searches the third, 江戸時代.
  EXPECT_EQ(searched, (std::vector<std::u16string>{u"歴史", u"江戸時代"}));

  // A heading without terms searches nothing and leaves the list hidden.
  ASSERT_TRUE(driver->Do([](Program& pr) { pr.form().CBtenkyokenmei->Hide(); }));
  ASSERT_TRUE(driver->Focus("EkenmeiN"));
  // The range reaches well past the end of the heading, so the whole text is selected and Delete
  // empties the field.
  ASSERT_TRUE(driver->Select("EkenmeiN", 0, 100));
  ASSERT_TRUE(driver->Press(DriverKey::kDelete));
  ASSERT_TRUE(driver->Click("Btenkyo_k"));
  EXPECT_FALSE(f().CBtenkyokenmei->Visible());
  EXPECT_EQ(searched.size(), 2u);
}

TEST_F(EntryFieldsTest, NoteLabelsEmptyOrHalveJustTheirMemo) {
  StartAndOpen(false);
  ASSERT_TRUE(driver->Do([](Program& pr) {
    pr.form().Mtyuuki->SetText(u"一般注記の内容");
    pr.form().Msyuuroku->SetText(u"収録作品一二三四");
    pr.form().Mmokuzi->SetText(u"目次");
  }));
  p().record.recordModified = 0;
  ASSERT_TRUE(driver->ChoosePage("TSbasesyousai"));
  ASSERT_TRUE(driver->Click("LdelSyuuroku"));
  EXPECT_EQ(f().Msyuuroku->Text(), u"");
  EXPECT_EQ(f().Mtyuuki->Text(), u"一般注記の内容");
  // Emptying a note through its label leaves the modified flag alone.
  EXPECT_EQ(p().record.recordModified, 0);
  ASSERT_TRUE(driver->Click("LhalfTyuuki"));
  // Half of the length, rounded down, is kept and "…" added: 7 characters leave 3. The second
  // click counts the "…" as well, so 4 characters leave 2.
  EXPECT_EQ(f().Mtyuuki->Text(), u"一般注…");
  ASSERT_TRUE(driver->Click("LhalfTyuuki"));
  EXPECT_EQ(f().Mtyuuki->Text(), u"一般…");
  EXPECT_EQ(f().Mmokuzi->Text(), u"目次");
}

TEST_F(EntryFieldsTest, RebuildShowsTheSameTextAndClearingKeepsTheHoldings) {
  StartAndOpen(false);
  ASSERT_TRUE(driver->Type("EbookN", u"夏の庭"));
  ASSERT_TRUE(driver->Type("Eukey", u"2026/4/1"));
  ASSERT_TRUE(driver->Click("Bkihonset"));
  const std::u16string first = f().Mbsyosi->Text();
  EXPECT_NE(first.find(u"$T1夏の庭"), std::u16string::npos);
  ASSERT_TRUE(driver->Click("Bkihonset"));
  // A second build replaces the text in the memo; if it were appended, the title would appear
  // twice.
  EXPECT_EQ(f().Mbsyosi->Text(), first);
  ASSERT_TRUE(driver->Click("Bkihonclear"));
  EXPECT_EQ(f().EbookN->Text(), u"");
  EXPECT_EQ(f().Eukey->Text(), u"2026/4/1");
  EXPECT_EQ(driver->Focused(), f().EbookN);
}

TEST_F(EntryFieldsTest, InTheOrderReceiptModeTheVendorAndExpenseDefaultsAreNotApplied) {
  // Both files are in place before the start, so it does not matter whether the program reads them
  // then or at the click.
  ASSERT_TRUE(driver->WriteFileLines(u"D:\\KURAVELGYO\\KVI\\MISE.csv", {u"1,さくら書店,10,1,0"}));
  ASSERT_TRUE(driver->WriteFileLines(u"D:\\KURAVELGYO\\KVI\\個別館1.csv",
                                     {u"$M,1:さくら書店", u"$Y,1:図書購入費", u"$G,G-1"}));
  StartAndOpen(false);
  p().app.hatMode = 1;
  ASSERT_TRUE(driver->Click("Bkobetucall"));
  EXPECT_EQ(f().CBmise->Text(), u"");
  EXPECT_EQ(f().CBhimoku->Text(), u"");
  // This default comes from the $G line of the same file. Its arrival shows that the click did
  // apply the defaults and that just the $M and $Y values were held back.
  EXPECT_EQ(driver->Text("Egenbo"), u"G-1");
  p().app.hatMode = 0;
  ASSERT_TRUE(driver->Click("Bkobetucall"));
  EXPECT_EQ(f().CBmise->Text(), u"1:さくら書店");
  EXPECT_EQ(f().CBhimoku->Text(), u"1:図書購入費");
}

TEST_F(EntryFieldsTest, AVendorBeyondTheVendorTablesReadsAsNoDiscount) {
  // 502 vendor lines: the last item's code lies outside the tables.
  std::vector<std::u16string> lines;
  for (int code = 1; code <= 502; ++code) {
    lines.push_back(IntText(code) + u",店,20,1,1");
  }
  ASSERT_TRUE(driver->WriteFileLines(u"D:\\KURAVELGYO\\KVI\\MISE.csv", lines));
  StartAndOpen(false);
  ASSERT_TRUE(driver->Type("CBmise", u"502\n"));
  EXPECT_EQ(f().CBmise->ItemIndex(), 502);
  // The file gives this vendor 20 as well; 0 appears because its code is past the end of the
  // tables.
  EXPECT_EQ(f().Ewari->Text(), u"0");
  EXPECT_EQ(f().CBwsiki->ItemIndex(), 0);
  ASSERT_TRUE(driver->Focus("CBmise"));
  ASSERT_TRUE(driver->Select("CBmise", 0, 100));
  // Code 500 still lies inside the tables and shows the 20 from its line, so the 0 above comes
  // from the limit and not from a file that was not read.
  ASSERT_TRUE(driver->TypeHere(u"500\n"));
  EXPECT_EQ(f().Ewari->Text(), u"20");
}

TEST_F(EntryFieldsTest, SubjectHeadingListsOpenTheAddressAtTheSamePosition) {
  StartAndOpen(false);
  // The two lists are matched by position. The address list is one entry shorter, so index 1 finds
  // an empty address and index 2 finds none at all; both must end in the message, without a
  // launch.
  ASSERT_TRUE(driver->Do([](Program& pr) {
    pr.form().CBkenmeiN->Items().Assign({u"歴史", u"文化", u"民俗"});
    pr.form().CBkenmeiU->Items().Assign({u"https://id.example.org/auth/1", u""});
  }));
  ASSERT_TRUE(driver->ChoosePage("TSbasesyousai"));
  ASSERT_TRUE(driver->Pick("CBkenmeiN", 0));
  ASSERT_TRUE(driver->Pick("CBkenmeiN", 1));  // an empty address
  ASSERT_TRUE(driver->Pick("CBkenmeiN", 2));  // no address at that position
  ASSERT_EQ(driver->Launches().size(), 1u);
  EXPECT_EQ(driver->Launches()[0].program, u"https://id.example.org/auth/1");
  ASSERT_EQ(driver->BoxesShown().size(), 2u);
  EXPECT_EQ(driver->BoxesShown()[1].text, u"典拠ページを表示できません!");
}

TEST_F(EntryFieldsTest, DefaultsThatCannotBeWrittenShowTheFileError) {
  StartAndOpen(false);
  // A folder where the file should be: nothing can be written there.
  ASSERT_EQ(driver->Files().MakeFolders(u"D:\\KURAVELGYO\\KVI\\個別館1.csv"), FileStatus::kOk);
  // The click tries to write the defaults to the path the folder now occupies, and the failure
  // must reach the user as an error box naming the full path.
  ASSERT_TRUE(driver->Click("Bkobetukan"));
  ASSERT_EQ(driver->BoxesShown().size(), 1u);
  EXPECT_EQ(driver->BoxesShown()[0].kind, MsgKind::kError);
  EXPECT_EQ(driver->BoxesShown()[0].text,
            u"ファイル \"D:\\KURAVELGYO\\KVI\\個別館1.csv\" を作成できません。");
}

TEST_F(EntryFieldsTest, NewArrivalsBoxAndRecheck) {
  StartAndOpen(false);
  ASSERT_TRUE(driver->ChoosePage("TSkobetukihon"));
  // The first state comes from the fixture tree, so the later values are derived from it: if the
  // box was unchecked, one click gives flag 1 and list item 1, and the second click gives flag 0
  // again.
  const bool was = f().CBsintyakuN->Checked();
  ASSERT_TRUE(driver->Click("CBsintyakuN"));
  EXPECT_EQ(f().CBsintyakuN->Checked(), !was);
  EXPECT_EQ(p().tanmatu.sintyakuFlag, was ? 0 : 1);
  EXPECT_EQ(f().CBsintyaku->ItemIndex(), was ? 0 : 1);
  ASSERT_TRUE(driver->Click("CBsintyakuN"));
  EXPECT_EQ(p().tanmatu.sintyakuFlag, was ? 1 : 0);
  ASSERT_TRUE(driver->Type("Eukey", u"2026/4/1"));
  ASSERT_TRUE(driver->Click("Bkobetuset"));
  // The value typed into Eukey must turn up in the rebuilt holdings text directly behind its $u
  // mark.
  EXPECT_NE(f().Mlsyosi->Text().find(u"$u2026/4/1"), std::u16string::npos);
}

}  // namespace
}  // namespace kv
