/*
 * Plays a user at the terminal-options panel: clicks and picks on the designed form run the wired
 * handlers, and the tests then check what changed. A changed option goes into its row of the grid
 * SGtanmatu and usually sets tanmatuSettingsModified; the option file stays as it was until a save
 * writes it under the lock. That mark decides whether leaving the panel asks to save, so the tests
 * reset it wherever a later check depends on it. Wiring has to precede loading, because the loader
 * itself clicks a box.
 */
#include "environment/tanmatu_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tanmatu_fixture.h"

namespace {

using kv::MsgAnswer;

// Saved files are compared with this byte for byte, so the row order and the CRLF after the last
// row count. Row 8 holds 9, which makes the loader check CBbunAL; with four flags such as 1111 the
// box stays unchecked.
constexpr const char* kDefaults =
    "1,1\r\n2,1\r\n3,0\r\n4,1\r\n5,1\r\n6,1\r\n7,0\r\n8,9\r\n9,3\r\n10,2\r\n11,0\r\n12,0\r\n";

// The form as start-up leaves it: panel wired, the default options loaded.
class TanmatuPanelTest : public kvtest::TanmatuFixture {
 protected:
  // Wired before the load so that the loader's click on CBbunAL reaches its handler. In the other
  // order the mark would stay 0 and that click would not count as the first of the run.
  TanmatuPanelTest() {
    Wire();
    WriteOptions(kDefaults);
    EXPECT_EQ(kv::LoadZousyoTanmatuSettings(*ctx, form, tanmatu), 0);
  }
  // N31 toggles the panel, so this needs a hidden one. A failed ASSERT here leaves only this
  // helper; the calling test runs on.
  void Open() {
    ASSERT_TRUE(form.N31->UserClick());
    ASSERT_TRUE(form.Ptanmatu->Visible());
  }
  // The lock names terminal 3, while the fixture is terminal 7, so a save finds it held by someone
  // else.
  void HoldLockElsewhere() { PlaceLock(kv::kZousyoTanmatuLockName, "3\r\n"); }

  using Entry = LogEntry;
  // The site tells which path saved: 122 the save button, 124 the close label, 126 the menu. The
  // failure of each path logs the next number, 123, 125 or 127.
  static Entry Saved(const char16_t* site) {
    return {site, u"065", u"書誌登録の端末設定", u"変更完了"};
  }
  static Entry Failed(const char16_t* site) {
    return {site, u"654", u"書誌登録の端末設定・更新失敗", u"-999"};
  }
  static std::u16string SavedMsg() { return std::u16string(kv::kTanmatuSavedMessage); }
  static std::u16string FailedMsg() { return std::u16string(kv::kTanmatuSaveFailedMessage); }
  static std::u16string Question() { return std::u16string(kv::kTanmatuSaveQuestion); }
};

TEST_F(TanmatuPanelTest, OpeningClearsTheMarkTheLoaderLeft) {
  EXPECT_EQ(tanmatu.tanmatuSettingsModified, 1);  // the row-8 click at load
  Open();
  EXPECT_EQ(form.Ptanmatu->Left(), 10);
  EXPECT_EQ(form.Ptanmatu->Top(), 7);
  EXPECT_EQ(tanmatu.tanmatuSettingsModified, 0);

  // Opened only to show that closing the options panel hides the barcode panel with it.
  ASSERT_TRUE(form.Bbarmode->UserClick());
  EXPECT_TRUE(form.Pbarcodeformat->Visible());
  ASSERT_TRUE(form.N31->UserClick());  // nothing changed: no question
  EXPECT_FALSE(form.Ptanmatu->Visible());
  EXPECT_FALSE(form.Pbarcodeformat->Visible());
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(OptionBytes(), kDefaults);
}

TEST_F(TanmatuPanelTest, OptionCombos) {
  Open();
  // Where a combo has two cases, the first picks the opposite of kDefaults and the second goes
  // back, so both checks see a real change. CBautoload, for example, loads as 1, then goes to 0
  // and to 1.
  struct {
    kv::ComboBox* combo;
    int pick;
    int row;
    const char16_t* value;
    std::function<void()> check;
  } cases[] = {
      {form.CBautoload, 0, 1, u"0",
       [&] {
         EXPECT_FALSE(form.CBautokobetuload->Checked());
         EXPECT_EQ(form.CBautokobetuload->Tag(), 0);
       }},
      {form.CBautoload, 1, 1, u"1",
       [&] {
         EXPECT_TRUE(form.CBautokobetuload->Checked());
         EXPECT_EQ(form.CBautokobetuload->Tag(), 1);
       }},
      {form.CBndlken, 0, 2, u"0",
       [&] {
         EXPECT_FALSE(form.Popac->Visible());
         EXPECT_EQ(form.Popac->Tag(), 0);
       }},
      {form.CBndlken, 1, 2, u"1",
       [&] {
         EXPECT_TRUE(form.Popac->Visible());
         EXPECT_EQ(form.Popac->Tag(), 1);
       }},
      {form.CBschool, 2, 3, u"2", [] {}},
      {form.CBsintyaku, 0, 4, u"0",
       [&] {
         EXPECT_FALSE(form.CBsintyakuN->Checked());
         EXPECT_EQ(tanmatu.sintyakuFlag, 0);
       }},
      {form.CBsintyaku, 1, 4, u"1",
       [&] {
         EXPECT_TRUE(form.CBsintyakuN->Checked());
         EXPECT_EQ(tanmatu.sintyakuFlag, 1);
       }},
      {form.CBkobetuminyuu, 2, 5, u"2", [] {}},
      {form.CBkobetukanhokan, 0, 6, u"0", [] {}},
      {form.CBhurigana, 1, 7, u"1", [&] { EXPECT_EQ(tanmatu.autoYomiFlag, 1); }},
      {form.CBhurigana, 0, 7, u"0", [&] { EXPECT_EQ(tanmatu.autoYomiFlag, 0); }},
      {form.CBtosyoauto, 4, 10, u"4", [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.combo->Name() + " " + std::to_string(c.pick));
    // Reset for each case; otherwise the mark of the previous pick would hide a handler that fails
    // to set it.
    tanmatu.tanmatuSettingsModified = 0;
    ASSERT_TRUE(c.combo->UserPick(c.pick));
    EXPECT_EQ(Cell(0, c.row), kv::IntText(c.row));
    EXPECT_EQ(Cell(1, c.row), c.value);
    EXPECT_EQ(tanmatu.tanmatuSettingsModified, 1);
    c.check();
  }

  tanmatu.tanmatuSettingsModified = 0;
  // Row 11 loads as 0, so the first click checks the box and the second unchecks it.
  ASSERT_TRUE(form.CBchuwagaki->UserClick());
  EXPECT_EQ(Cell(1, 11), u"1");
  EXPECT_EQ(tanmatu.tanmatuSettingsModified, 1);
  ASSERT_TRUE(form.CBchuwagaki->UserClick());
  EXPECT_EQ(Cell(1, 11), u"0");

  // Nothing reaches the file until a save.
  EXPECT_EQ(OptionBytes(), kDefaults);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(TanmatuPanelTest, WebDataRangeIsNoChangeToSave) {
  Open();
  form.CBwebdatahani->SetItemIndex(1);
  kv::CBwebdatahaniClick(form, Panel());
  EXPECT_EQ(webDataRange, 1);
  EXPECT_EQ(form.Lndltype->Caption(), u"内容データを取得");
  EXPECT_EQ(Cell(1, 9), u"1");
  EXPECT_EQ(tanmatu.tanmatuSettingsModified, 0);
}

TEST_F(TanmatuPanelTest, FreeClassificationsAskFromTheSecondClickOn) {
  Open();
  // The loader's click was the first of the run, so from now on checking
  // asks; unchecking never does.
  ASSERT_TRUE(form.CBbunAL->UserClick());
  // The box was checked by the 9 in row 8. Unchecking it replaces the 9 by the flags of the four
  // shortcut boxes, all on here.
  EXPECT_FALSE(form.CBbunAL->Checked());
  EXPECT_EQ(Cell(1, 8), u"1111");

  // No takes the mark off again, and that unchecking click writes the row.
  form.SGtanmatu->SetCell(1, 8, u"stale");
  // With the planted text and a cleared mark, the checks below pass only if the No path writes row
  // 8 again.
  tanmatu.tanmatuSettingsModified = 0;
  boxes.Answer(MsgAnswer::kNo);
  ASSERT_TRUE(form.CBbunAL->UserClick());
  EXPECT_FALSE(form.CBbunAL->Checked());
  EXPECT_EQ(Cell(1, 8), u"1111");
  EXPECT_EQ(tanmatu.tanmatuSettingsModified, 1);
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, kv::kBunALCaution);
  EXPECT_EQ(boxes.shown()[0].caption, kv::kBunALCautionCaption);
  EXPECT_EQ(boxes.shown()[0].kind, kv::MsgKind::kConfirm);
  EXPECT_EQ(boxes.shown()[1].text, kv::kBunALResetMessage);

  boxes.Answer(MsgAnswer::kYes);
  ASSERT_TRUE(form.CBbunAL->UserClick());
  EXPECT_TRUE(form.CBbunAL->Checked());
  EXPECT_EQ(Cell(1, 8), u"9");
  // Yes adds just the question; the reset message belongs to No.
  EXPECT_EQ(boxes.shown().size(), 3u);

  // Unchecked and saved: the next start leaves the box unchecked.
  ASSERT_TRUE(form.CBbunAL->UserClick());
  ASSERT_TRUE(form.Bsavetanmatu->UserClick());
  // The leading CRLF ties the match to the start of a row.
  EXPECT_NE(OptionBytes().find("\r\n8,1111\r\n"), std::string::npos);
  // A fresh form and state over the same file act as the next start of the program. Since row 8 is
  // now 1111, the loader clicks nothing and bunALClicked stays 0.
  kv::TMainForm next;
  kv::TanmatuState nextState;
  kv::WireTanmatuPanel(next, kv::TanmatuPanel{*ctx, nextState, log});
  ASSERT_EQ(kv::LoadZousyoTanmatuSettings(*ctx, next, nextState), 0);
  EXPECT_FALSE(next.CBbunAL->Checked());
  EXPECT_EQ(nextState.bunALClicked, 0);

  // There the first check of the run asks nothing.
  next.Ptanmatu->Show();
  ASSERT_TRUE(next.CBbunAL->UserClick());
  EXPECT_TRUE(next.CBbunAL->Checked());
  EXPECT_EQ(next.SGtanmatu->Cell(1, 8), u"9");
  EXPECT_TRUE(boxes.unexpected().empty());
}

TEST_F(TanmatuPanelTest, ShortcutBoxesGiveTheFourFlags) {
  form.CBbunC->SetChecked(false);  // disabled in the form: only code changes it
  // CBbunC is the second digit and CBbunK the fourth: 1111 becomes 1011, then 1010.
  EXPECT_EQ(Cell(1, 8), u"1011");
  form.CBbunK->SetChecked(false);
  EXPECT_EQ(Cell(1, 8), u"1010");
  EXPECT_EQ(kv::BunShortcutFlags(form), u"1010");
}

TEST_F(TanmatuPanelTest, SaveButton) {
  Open();
  ASSERT_TRUE(form.CBtosyoauto->UserPick(3));
  ASSERT_TRUE(form.Bbarmode->UserClick());
  ASSERT_TRUE(form.Bsavetanmatu->UserClick());

  // Only row 10 differs from kDefaults, 2 having become 3; the other rows are written back
  // unchanged.
  EXPECT_EQ(OptionBytes(),
            "1,1\r\n2,1\r\n3,0\r\n4,1\r\n5,1\r\n6,1\r\n7,0\r\n8,9\r\n9,3\r\n10,3\r\n11,0\r\n"
            "12,0\r\n");
  EXPECT_FALSE(TanmatuLockExists());
  EXPECT_EQ(Shown(), std::vector<std::u16string>{SavedMsg()});
  EXPECT_EQ(LogEntries(), std::vector<Entry>{Saved(u"122")});
  EXPECT_EQ(log.lastResult, 0);
  EXPECT_EQ(tanmatu.tanmatuSettingsModified, 0);
  EXPECT_FALSE(form.Ptanmatu->Visible());
  EXPECT_FALSE(form.Pbarcodeformat->Visible());
  EXPECT_TRUE(form.Eznum->Focused());
}

TEST_F(TanmatuPanelTest, SaveButtonWithTheLockRefused) {
  Open();
  ASSERT_TRUE(form.CBtosyoauto->UserPick(3));
  HoldLockElsewhere();
  // A disabled Eznum must not receive the focus that a save otherwise gives it.
  form.Eznum->SetEnabled(false);
  ASSERT_TRUE(form.Bsavetanmatu->UserClick());

  EXPECT_EQ(OptionBytes(), kDefaults);
  EXPECT_EQ(Shown(), std::vector<std::u16string>{FailedMsg()});
  EXPECT_EQ(LogEntries(), std::vector<Entry>{Failed(u"123")});
  EXPECT_EQ(log.lastResult, kv::kTanmatuLockRefused);
  EXPECT_EQ(log.logDetail, u"-999");
  // A refused save clears the mark too, although the file keeps its old rows.
  EXPECT_EQ(tanmatu.tanmatuSettingsModified, 0);
  EXPECT_FALSE(form.Ptanmatu->Visible());
  EXPECT_FALSE(form.Eznum->Focused());
}

TEST_F(TanmatuPanelTest, LeavingWithChanges) {
  // The two ways out differ on No: the menu clears the mark, the close label leaves it at 1.
  struct {
    const char* name;
    bool viaMenu;  // N31, else the label "閉じる"
    MsgAnswer answer;
    bool lockHeld;
    std::vector<Entry> log;
    std::vector<std::u16string> messages;  // after the question
    int modifiedAfter;
    bool written;
  } cases[] = {
      {"menu yes", true, MsgAnswer::kYes, false, {Saved(u"126")}, {SavedMsg()}, 0, true},
      {"menu yes refused", true, MsgAnswer::kYes, true, {Failed(u"127")}, {FailedMsg()}, 0,
       false},
      {"menu no", true, MsgAnswer::kNo, false, {}, {}, 0, false},
      {"close yes", false, MsgAnswer::kYes, false, {Saved(u"124")}, {SavedMsg()}, 0, true},
      {"close yes refused", false, MsgAnswer::kYes, true, {Failed(u"125")}, {FailedMsg()}, 0,
       false},
      {"close no", false, MsgAnswer::kNo, false, {}, {}, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteOptions(kDefaults);
    // The log grows across cases, and a lock left by a refused case would block the next save.
    // Removing a file that does not exist is no error.
    std::filesystem::remove(tree.Host(kLogFile));
    std::filesystem::remove(tree.Host(LockPath(kv::kZousyoTanmatuLockName)));
    boxes.Clear();
    form.Ptanmatu->Hide();
    Open();
    // The options are not loaded again between cases, so from the second case on CBschool already
    // shows 1. Picking the same item still sets the mark, which the question depends on.
    ASSERT_TRUE(form.CBschool->UserPick(1));
    if (c.lockHeld) HoldLockElsewhere();
    boxes.Answer(c.answer);
    ASSERT_TRUE(c.viaMenu ? form.N31->UserClick() : form.Ptanmatuclose->UserClick());

    std::vector<std::u16string> expected{Question()};
    expected.insert(expected.end(), c.messages.begin(), c.messages.end());
    EXPECT_EQ(Shown(), expected);
    EXPECT_EQ(boxes.shown()[0].caption, kv::kTanmatuSaveCaption);
    EXPECT_EQ(LogEntries(), c.log);
    EXPECT_EQ(tanmatu.tanmatuSettingsModified, c.modifiedAfter);
    // kDefaults has 3,0, so 3,1 appears in the file only if this case saved.
    EXPECT_EQ(OptionBytes().find("3,1\r\n") != std::string::npos, c.written);
    EXPECT_FALSE(form.Ptanmatu->Visible());
    EXPECT_FALSE(form.Pbarcodeformat->Visible());
    // The change stays in effect for this run whatever was answered.
    EXPECT_EQ(form.CBschool->ItemIndex(), 1);
    EXPECT_TRUE(boxes.unexpected().empty());
  }
  // Reopening clears the mark the "閉じる" with No left.
  Open();
  EXPECT_EQ(tanmatu.tanmatuSettingsModified, 0);
}

TEST_F(TanmatuPanelTest, BarcodeFormatAndOpacPanels) {
  Open();
  ASSERT_TRUE(form.Bbarmode->UserClick());
  EXPECT_TRUE(form.Pbarcodeformat->Visible());
  ASSERT_TRUE(form.Bbarmode->UserClick());
  EXPECT_FALSE(form.Pbarcodeformat->Visible());
  // Opened a third time so that Bbfclose has a visible panel to close; saveopacuse and LclosePopac
  // go through the same steps below.
  ASSERT_TRUE(form.Bbarmode->UserClick());
  ASSERT_TRUE(form.Bbfclose->UserClick());
  EXPECT_FALSE(form.Pbarcodeformat->Visible());

  ASSERT_TRUE(form.saveopacuse->UserClick());
  EXPECT_TRUE(form.PopacExp->Visible());
  EXPECT_EQ(form.PopacExp->Left(), 211);
  EXPECT_EQ(form.PopacExp->Top(), 46);
  ASSERT_TRUE(form.saveopacuse->UserClick());
  EXPECT_FALSE(form.PopacExp->Visible());
  ASSERT_TRUE(form.saveopacuse->UserClick());
  ASSERT_TRUE(form.LclosePopac->UserClick());
  EXPECT_FALSE(form.PopacExp->Visible());
  EXPECT_EQ(tanmatu.tanmatuSettingsModified, 0);
}

}  // namespace
