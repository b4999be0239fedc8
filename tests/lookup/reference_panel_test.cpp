// The reference panel, the re-search buttons and the browser pages, on a
// program over a real drive tree with stored records.
#include "lookup/reference_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/block_file.h"
#include "lookup/lookup_fixture.h"
#include "lookup/lookup_steps.h"
#include "store/entry_form_reset.h"
#include "store/kobetu_record.h"
#include "store/store_form.h"
#include "store/syosi_record.h"

namespace kv {
namespace {

// Exercises the panel that looks up another stored record and copies it into the entry form.
// Register() stores a record through the form, N30 opens the panel, and Refer() enters a number
// and loads it. Boksansyou then takes the record over, while Bcansansyou closes the panel without
// doing so. The last two tests cover the re-search buttons and the pages handed to the launcher.
class ReferencePanelTest : public kvtest::LookupFixture {
 protected:
  ReferencePanelTest() {
    // Make() comes first because program is null until then, and the lookup steps are installed
    // into it.
    Make();
    InstallLookupSteps(*program);
  }

  // Stores accession N with the title TITLE as a save would: both slots (the
  // holdings one when WITH_HOLDINGS) and the status record.
  void Register(int n, const std::u16string& title, bool withHoldings = true) {
    TMainForm& form = f();
    form.EbookN->SetText(title);
    // The record texts are built from the form's current contents, so the title has to be set
    // before this call.
    BuildSyosiRecord(form, program->syosi, program->lookup.fetchedSyosi,
                     program->storeState.kobetu, program->bunrui, boxes);
    // A failing ASSERT here leaves Register() only; the calling test carries on.
    ASSERT_EQ(WriteBsyosiRecord(program->store, program->storeState, n,
                                program->syosi.syosiRecordText),
              0);
    BuildKobetuRecord(form, program->storeState.kobetu, program->bunrui);
    if (withHoldings) {
      ASSERT_EQ(WriteLsyosiRecord(program->store, n, program->storeState.kobetu.kobetuRecordText),
                0);
    }
    // The 20 is the level that a reference to this number later puts into webDisplayLevel.
    ASSERT_EQ(WriteTourokuStatusFromForm(program->store, program->storeState, form, n, 20), 0);
    // Empties the form again. A title left in EbookN would let the take-over checks pass without
    // any take-over.
    ResetEntryForm(form, program->storeState.kobetu,
                   EntryFormFlags{program->record.recordModified, program->app.zyosekiMode},
                   kResetAll);
    boxes.Clear();
  }

  void Refer(const std::u16string& number) {
    f().Esansyounum->SetText(number);
    f().Bsanenter->Click();
  }
};

TEST_F(ReferencePanelTest, ReferAndTakeTheRecord) {
  Register(12, u"参照される本");
  // Number 30 at level 10 is the open item; 12, stored at level 20, is the one referred to. The
  // different values show which item a result came from.
  program->record.tourokuNumber = 30;
  program->app.webDisplayLevel = 10;
  f().N30->Click();
  EXPECT_TRUE(f().Psansyou->Visible());
  EXPECT_EQ(f().Psansyou->Bounds().left, 411);
  EXPECT_EQ(f().Psansyou->Bounds().top, 5);
  Refer(u"12");
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_TRUE(f().Boksansyou->Enabled());
  EXPECT_NE(f().Mbsansyou->Text().find(u"参照される本"), std::u16string::npos);
  // The record memo of the open number is not touched.
  EXPECT_EQ(f().Mbsyosi->Text().find(u"参照される本"), std::u16string::npos);
  EXPECT_EQ(program->registration.lastTourokuNumber, 30);

  f().Boksansyou->Click();
  EXPECT_FALSE(f().Psansyou->Visible());
  EXPECT_FALSE(f().Boksansyou->Enabled());
  EXPECT_EQ(f().EbookN->Text(), u"参照される本");
  // Set to 1 because number 12 has a holdings record too; without one the flag stays 0, as
  // HoldingsMissingLoadsTheRecordOnly checks.
  EXPECT_EQ(program->record.recordModified, 1);
  // The referenced item's level goes with its record.
  EXPECT_EQ(program->app.webDisplayLevel, 20);
  bool logged = false;
  for (const auto& line : LogLines()) {
    // One log line must carry both the operation and the pair of numbers, the open one before the
    // arrow and the referenced one after it.
    if (line.find(u"書誌登録・他書誌参照") != std::u16string::npos &&
        line.find(u"30→12") != std::u16string::npos)
      logged = true;
  }
  EXPECT_TRUE(logged);
}

TEST_F(ReferencePanelTest, AFailedReferenceDisablesTakeOver) {
  Register(12, u"参照される本");
  f().N30->Click();
  Refer(u"12");
  ASSERT_TRUE(f().Boksansyou->Enabled());
  // Nothing is stored under 13. The button enabled by the good reference to 12 has to go off
  // again, or the earlier record could still be taken over.
  Refer(u"13");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, kReferenceNotFoundMessage);
  EXPECT_FALSE(f().Boksansyou->Enabled());
  boxes.Clear();
  // Zero is answered like a number that is not stored.
  Refer(u"0");
  EXPECT_EQ(boxes.shown().back().text, kReferenceNotFoundMessage);
}

TEST_F(ReferencePanelTest, HoldingsMissingLoadsTheRecordOnly) {
  Register(12, u"個別館なし", false);
  f().N30->Click();
  Refer(u"12");
  f().Boksansyou->Click();
  EXPECT_EQ(f().EbookN->Text(), u"個別館なし");
  EXPECT_EQ(program->record.recordModified, 0);
}

TEST_F(ReferencePanelTest, CancelRestoresTheLevelAndAPendingCancelOnlyClears) {
  Register(12, u"本");
  program->app.webDisplayLevel = 10;
  f().N30->Click();
  Refer(u"12");
  // The reference alone already changes the level, before any take-over, which is why cancelling
  // has to put 10 back.
  EXPECT_EQ(program->app.webDisplayLevel, 20);
  // With a cancel pending, the click only resets the flag and the panel stays open; the second
  // click closes it.
  program->registration.cancelPending = 1;
  f().Bcansansyou->Click();
  EXPECT_EQ(program->registration.cancelPending, 0);
  EXPECT_TRUE(f().Psansyou->Visible());
  f().Bcansansyou->Click();
  EXPECT_FALSE(f().Psansyou->Visible());
  EXPECT_EQ(program->app.webDisplayLevel, 10);

  f().N30->Click();
  Refer(u"12");
  f().Bsanagain->Click();
  EXPECT_EQ(f().Mbsansyou->Text(), u"");
  EXPECT_EQ(f().Esansyounum->Text(), u"");
}

TEST_F(ReferencePanelTest, ResearchMarkAndBrowserPages) {
  f().Etokki->SetText(u"");
  f().Bndlsai->Click();
  EXPECT_EQ(f().Etokki->Text(), u"NDL再検索");
  // A remark already present is kept and the mark is joined to it with "／"; an empty one gets the
  // bare mark.
  f().Etokki->SetText(u"寄贈");
  f().Bndlsai->Click();
  EXPECT_EQ(f().Etokki->Text(), u"寄贈／NDL再検索");

  // As the entry fields' authority buttons call it, through the step table.
  program->lookupSteps.openAuthorityPage(*program, u"山田太郎∥ヤマダタロウ");
  // An empty name launches nothing, so the calls up to the count below give two launches, not
  // three.
  OpenAuthorityPage(*program, u"");
  program->lookup.fetchedSyosi.syosiUri = u"http://id.example/bib/000000017891";
  f().BndlWeb->SetEnabled(true);
  f().BndlWeb->Click();
  ASSERT_EQ(launcher.launches().size(), 2u);
  EXPECT_EQ(launcher.launches()[0].kind, RecordingLauncher::Kind::kUrl);
  EXPECT_EQ(launcher.launches()[0].program,
            u"https://id.example/auth/ndla/?qw=%E5%B1%B1%E7%94%B0%E5%A4%AA%E9%83%8E&g=all");
  EXPECT_EQ(launcher.launches()[1].program, u"http://id.example/bib/000000017891");

  // Nothing else is opened: no address, or one that is not http or https.
  boxes.Clear();
  // Three refusals follow: an empty address, a javascript: address and an unset authority host.
  // Each shows a box, and the launch count stays at 2.
  program->lookup.fetchedSyosi.syosiUri.clear();
  f().BndlWeb->Click();
  program->lookup.fetchedSyosi.syosiUri = u"javascript:alert(1)";
  f().BndlWeb->Click();
  settings.ndlId = ServiceHost{};
  OpenAuthorityPage(*program, u"山田");
  EXPECT_EQ(launcher.launches().size(), 2u);
  ASSERT_EQ(boxes.shown().size(), 3u);
  EXPECT_EQ(boxes.shown()[0].text, kNoWebPageMessage);
  EXPECT_EQ(boxes.shown()[1].text, kNoWebPageMessage);
  EXPECT_EQ(boxes.shown()[2].text, kNoAuthorityPageMessage);
}

TEST_F(ReferencePanelTest, ResearchButtonLooksUpTheIsbn) {
  // The program already exists here, but it reaches settings through a pointer, so the changed
  // host still takes effect.
  Serve(settings.ndlSearch);
  NdlPages();
  f().Eisbn->SetText(u"978-4-00-000000-0");
  f().Bndlagain->SetEnabled(true);
  f().Bndlagain->Show();
  f().Bndlagain->Click();
  // The hyphens are gone from the request: 978-4-00-000000-0 is searched as 9784000000000.
  EXPECT_EQ(server.Targets().front(), SearchTarget());
  EXPECT_EQ(f().EbookN->Text(), u"吾輩は猫である");
}

}  // namespace
}  // namespace kv
