// The headless driver from C++: user actions reach the form model as the
// window delivers them, refusals are reported, message boxes are answered
// from the queue, and an overlay launch ends the run.
#include "testing/headless_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace kv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The driver without the program's start-up: these tests are about the
// driver and the form as designed.
DriverOptions Bare() {
  // Clearing the hooks drops whatever a default DriverOptions carries. A test that wants just one
  // hook sets it on its own options instead of using these.
  DriverOptions o;
  o.hooks = {};
  return o;
}

// GoogleTest builds a new fixture object for each test, so focus, queued answers and recorded
// launches never carry over from one test to the next.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetupError comes first because a driver whose set-up failed also refuses to start, and this
    // assertion prints the reason. A fatal failure here keeps the test body from running.
    ASSERT_EQ(driver.SetupError(), "");
    ASSERT_TRUE(driver.Start({u"19"})) << "start";
  }
  TMainForm& form() { return driver.Form(); }
  // Psyosi is disabled as designed; the entry tests open it as opening a
  // number would.
  void EnableEntry() {
    // A fatal assertion in a helper returns from the helper only, so the calling test would go on
    // with Psyosi still disabled.
    ASSERT_TRUE(driver.Do([](Program& p) { p.form().Psyosi->SetEnabled(true); }));
  }

  // Handlers that tests install hold references to locals of the test body, and those end before
  // this member is destroyed. Code added to TearDown must therefore not trigger form events.
  HeadlessDriver driver{Bare()};
};

TEST_F(DriverTest, TypingGoesThroughKeyPressPerCharacter) {
  std::u16string seen;
  int enters = 0;
  // Installed before anything is typed, so that the focus change made by Type itself is counted.
  form().Eznum->OnEnter = [&] { ++enters; };
  // The key comes by reference: 0 drops the character and another value takes its place. It is
  // appended to seen before being changed, so seen holds what was sent ("1xa2\r") while the edit
  // holds what was let through ("1A2").
  form().Eznum->OnKeyPress = [&](char16_t& key) {
    seen += key;
    if (key == u'x') key = 0;       // swallowed
    if (key == u'a') key = u'A';    // replaced
  };
  ASSERT_TRUE(driver.Type("Eznum", u"1xa2\n"));
  EXPECT_EQ(enters, 1);  // focused first, as a click would
  EXPECT_EQ(seen, u"1xa2\r");
  EXPECT_EQ(form().Eznum->Text(), u"1A2");  // Enter is no text in an edit
  EXPECT_TRUE(form().Eznum->Focused());

  // A surrogate pair arrives as two units, as from the input method.
  seen.clear();
  // TypeHere names no control and types where the focus is. U+20BB7 is the pair D842 DFB7, so the
  // handler runs twice and lets both halves through; dropping just one would leave a broken
  // character in the text.
  ASSERT_TRUE(driver.TypeHere(u"\U00020BB7"));
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(form().Eznum->Text(), u"1A2\U00020BB7");
}

TEST_F(DriverTest, KeysArriveAsTheWindowSendsThem) {
  std::vector<int> downs;
  std::u16string presses;
  // The virtual key is also passed by reference. Setting it to 0 for Enter does not hold back the
  // character that follows, which is why presses still begins with "\r".
  form().Eznum->OnKeyDown = [&](int& vk, ShiftState) {
    downs.push_back(vk);
    if (vk == kVkReturn) vk = 0;  // consumed: the KeyPress still comes
  };
  form().Eznum->OnKeyPress = [&](char16_t& key) { presses += key; };
  ASSERT_TRUE(driver.Type("Eznum", u"123"));
  // Typing "123" has already gone through these handlers, so both records are emptied to leave
  // just the four keys pressed below.
  downs.clear();
  presses.clear();

  ASSERT_TRUE(driver.Press(DriverKey::kEnter));
  ASSERT_TRUE(driver.Press(DriverKey::kBackspace));
  ASSERT_TRUE(driver.Press(DriverKey::kLeft));
  ASSERT_TRUE(driver.Press(DriverKey::kDelete));
  EXPECT_THAT(downs, ElementsAre(kVkReturn, kVkBack, kVkLeft, kVkDelete));
  EXPECT_EQ(presses, u"\r\b");  // Delete and the arrows make no character
  // Backspace turns "123" into "12", Left puts the caret between 1 and 2, and Delete removes the 2
  // after it.
  EXPECT_EQ(form().Eznum->Text(), u"1");

  // Tab moves on in creation order; Shift+Tab back, skipping labels.
  ASSERT_TRUE(driver.Press(DriverKey::kTab));
  EXPECT_EQ(driver.Focused(), form().Bzup);
  // Two steps back from Bzup: the first returns to Eznum, the second reaches the control before
  // it.
  ASSERT_TRUE(driver.Press(DriverKey::kTab, kShiftDown));
  ASSERT_TRUE(driver.Press(DriverKey::kTab, kShiftDown));
  EXPECT_EQ(driver.Focused(), form().BBclose);

  // Enter on a focused button clicks it.
  int clicks = 0;
  form().Bznumenter->OnClick = [&] { ++clicks; };
  ASSERT_TRUE(driver.Focus("Bznumenter"));
  ASSERT_TRUE(driver.Press(DriverKey::kEnter));
  EXPECT_EQ(clicks, 1);

  // Keys need the active window.
  ASSERT_TRUE(driver.DeactivateWindow());
  // A refused action does not fail the test by itself. It gives a result that converts to false
  // and carries the reason in message.
  ActionResult r = driver.Press(DriverKey::kEnter);
  EXPECT_FALSE(r);
  EXPECT_THAT(r.message, HasSubstr("not active"));
}

TEST_F(DriverTest, RefusedFocusIsReportedAndNothingIsTyped) {
  // The obstacle is Psyosi, the container, not EbookN itself. The message names the control that
  // has to change before the action can work.
  ActionResult r = driver.Type("EbookN", u"abc");
  EXPECT_FALSE(r);
  EXPECT_THAT(r.message, HasSubstr("Psyosi, which is disabled"));
  EXPECT_EQ(form().EbookN->Text(), u"");
  // Nothing had the focus before, and a refused Type leaves it that way.
  EXPECT_EQ(driver.Focused(), nullptr);

  EnableEntry();
  // With Psyosi enabled, the next obstacle is the page. ChoosePage lifts it, and the same Type
  // then succeeds.
  r = driver.Type("Ebook2N", u"abc");
  EXPECT_FALSE(r);
  EXPECT_THAT(r.message, HasSubstr("TSbasekihon2, which is not the active page"));
  ASSERT_TRUE(driver.ChoosePage("TSbasekihon2"));
  ASSERT_TRUE(driver.Type("Ebook2N", u"abc"));
  EXPECT_EQ(form().Ebook2N->Text(), u"abc");

  r = driver.Click("Btouroku");
  EXPECT_FALSE(r);
  EXPECT_THAT(r.message, HasSubstr("Ptouroku, which is hidden"));
  r = driver.Type("NoSuchControl", u"1");
  EXPECT_FALSE(r);
  EXPECT_THAT(r.message, HasSubstr("no control named NoSuchControl"));
}

TEST_F(DriverTest, ExitHandlerKeepingTheFocusDropsTheClick) {
  int clicks = 0;
  form().Bznumenter->OnClick = [&] { ++clicks; };
  ASSERT_TRUE(driver.Focus("Eznum"));
  // Set after Focus, so it first runs when the click tries to move the focus away. The handler
  // takes the focus back, and a click that cannot get the focus is refused without running
  // OnClick.
  form().Eznum->OnExit = [&] { form().Eznum->SetFocus(); };
  ActionResult r = driver.Click("Bznumenter");
  EXPECT_FALSE(r);
  EXPECT_THAT(r.message, HasSubstr("stayed on Eznum"));
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(form().Eznum->Focused());
}

TEST_F(DriverTest, ButtonClickShowsABoxAnsweredFromTheQueue) {
  std::vector<MsgAnswer> answers;
  std::vector<bool> modal;
  form().Bznumenter->OnClick = [&] {
    // Show returns its answer inside the handler, so the click runs to its end without waiting for
    // anyone. ModalOpen is read after that, and false shows that the box no longer counts as open.
    answers.push_back(driver.program()->services().messages->Show(
        MsgKind::kConfirm, u"登録しますか?", u"確認"));
    modal.push_back(driver.App().ModalOpen());
  };
  int exits = 0;
  form().Eznum->OnExit = [&] { ++exits; };
  ASSERT_TRUE(driver.Focus("Eznum"));

  // One answer for two clicks. The first box takes kYes; the second finds the queue empty, gets
  // kNo and is also listed in unexpected(). That makes two boxes shown, one unexpected and no
  // answer pending.
  driver.Boxes().Answer(MsgAnswer::kYes);
  ASSERT_TRUE(driver.Click("Bznumenter"));
  ASSERT_TRUE(driver.Click("Bznumenter"));  // nothing queued: unexpected
  EXPECT_THAT(answers, ElementsAre(MsgAnswer::kYes, MsgAnswer::kNo));
  EXPECT_THAT(modal, ElementsAre(false, false));
  EXPECT_EQ(exits, 1);  // the focus left Eznum once, for the first click
  ASSERT_EQ(driver.BoxesShown().size(), 2u);
  EXPECT_EQ(driver.BoxesShown()[0].kind, MsgKind::kConfirm);
  EXPECT_EQ(driver.BoxesShown()[0].text, u"登録しますか?");
  EXPECT_EQ(driver.BoxesShown()[0].caption, u"確認");
  ASSERT_EQ(driver.Boxes().unexpected().size(), 1u);
  EXPECT_EQ(driver.Boxes().pendingAnswers(), 0u);
}

TEST_F(DriverTest, OverlayLaunchFromAHandlerEndsTheRun) {
  bool ranOn = false;
  form().Bznumenter->OnClick = [&] {
    // The program ends here: the routine returns at once, as every caller
    // of an overlay launch does.
    if (driver.program()->services().launcher->Overlay(u"kv41order.exe", {u"37", u"zt"}) ==
        kOverlayEndsNow) {
      return;
    }
    ranOn = true;
  };
  ASSERT_TRUE(driver.Type("Eznum", u"12"));
  ASSERT_TRUE(driver.Click("Bznumenter"));
  EXPECT_FALSE(ranOn);
  EXPECT_EQ(driver.State(), RunState::kOverlay);
  ASSERT_TRUE(driver.EndingOverlay());
  EXPECT_EQ(driver.EndingOverlay()->program, u"kv41order.exe");
  ASSERT_EQ(driver.Launches().size(), 1u);
  EXPECT_THAT(driver.Launches()[0].args, ElementsAre(u"37", u"zt"));

  // Once the run is over, both Type and Close are refused, and the message names the launch that
  // ended it. Eznum keeps "12" because the "3" never arrives.
  ActionResult r = driver.Type("Eznum", u"3");
  EXPECT_FALSE(r);
  EXPECT_THAT(r.message, HasSubstr("overlay launch of \"kv41order.exe\""));
  EXPECT_FALSE(driver.Close());
  EXPECT_EQ(driver.Text("Eznum"), u"12");  // still readable

  // A failed overlay launch returns, and the run goes on.
  HeadlessDriver other(Bare());
  // A second driver is needed because the fixture's own run has already ended.
  ASSERT_TRUE(other.Start());
  other.Launcher().FailNextOverlay();
  int result = 0;
  other.Form().Bznumenter->OnClick = [&] {
    result = other.program()->services().launcher->Overlay(u"kv41order.exe", {});
  };
  ASSERT_TRUE(other.Click("Bznumenter"));
  // The failure value -1 reaches the handler as an ordinary result, which a caller must tell apart
  // from kOverlayEndsNow.
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(other.Running());
}

TEST_F(DriverTest, PicksChecksPagesAndMenus) {
  EnableEntry();
  std::vector<std::string> events;
  ComboBox* mise = form().CBmise;
  // The list already holds "0:書店未設定" at index 0, so the new item gets index 1, the number expected
  // in "click 1".
  ASSERT_TRUE(driver.Do([&](Program&) { mise->Items().Add(u"1:丸善"); }));
  mise->OnDropDown = [&] { events.push_back("dropdown"); };
  // Reading ItemIndex inside the handler checks that the new choice is in place before OnClick
  // fires.
  mise->OnClick = [&] { events.push_back("click " + std::to_string(mise->ItemIndex())); };
  ASSERT_TRUE(driver.Pick("CBmise", u"1:丸善"));
  EXPECT_THAT(events, ElementsAre("dropdown", "click 1"));
  EXPECT_EQ(mise->Text(), u"1:丸善");
  ActionResult r = driver.Pick("CBmise", u"9:なし");
  EXPECT_FALSE(r);
  EXPECT_THAT(r.message, HasSubstr("\"0:書店未設定\", \"1:丸善\""));
  // Picking by index is refused too when it is out of range: the list has two items, so 5 names
  // none.
  EXPECT_FALSE(driver.Pick("CBmise", 5));

  // A check box toggles and fires its Click.
  int checks = 0;
  form().CBzyoseki->OnClick = [&] { ++checks; };
  // This form takes the page control and a page index counted from 0, unlike the call with a
  // page's own name. The page must be showing before its check box can be clicked.
  ASSERT_TRUE(driver.ChoosePage("PCkobetu", 1));
  EXPECT_EQ(form().PCkobetu->ActivePage(), form().TSkobetusyousai);
  ASSERT_TRUE(driver.Click("CBzyoseki"));
  EXPECT_TRUE(form().CBzyoseki->Checked());
  EXPECT_EQ(checks, 1);

  // A menu pick moves no focus and fires no Exit; a disabled one is refused.
  int exits = 0, picks = 0;
  ASSERT_TRUE(driver.Focus("CBzyoseki"));
  // Set after the focus is on CBzyoseki, so any Exit caused by the menu pick would be counted.
  form().CBzyoseki->OnExit = [&] { ++exits; };
  form().N7->OnClick = [&] { ++picks; };
  ASSERT_TRUE(driver.Click("N7"));
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(exits, 0);
  EXPECT_FALSE(driver.App().MenuOpen());
  r = driver.Click("N3");
  EXPECT_FALSE(r);
  EXPECT_THAT(r.message, HasSubstr("disabled"));
  EXPECT_FALSE(driver.Click("Nsep1"));
}

TEST(DriverRun, HooksRunAtCreationActivationAndClose) {
  std::vector<std::string> calls;
  bool allowClose = false;
  DriverOptions o;
  o.hooks.onCreate = [&](Program&, const std::vector<std::u16string>& args) {
    calls.push_back("create " + std::to_string(args.size()));
  };
  o.hooks.onActivate = [&](Program&) { calls.push_back("activate"); };
  // allowClose is captured by reference, so changing it later alters the answer even though the
  // driver already has its options.
  o.hooks.onCloseQuery = [&](Program&) {
    calls.push_back("close?");
    return allowClose;
  };
  HeadlessDriver driver(o);
  EXPECT_FALSE(driver.Type("Eznum", u"1"));  // not started
  ASSERT_TRUE(driver.Start({u"19", u"ha"}));
  EXPECT_THAT(driver.Args(), ElementsAre(u"19", u"ha"));
  // A true result means that the close request was delivered, not that the window closed. State()
  // or Running() tells which.
  ASSERT_TRUE(driver.Close());  // refused by the hook: the run goes on
  EXPECT_TRUE(driver.Running());
  allowClose = true;
  ASSERT_TRUE(driver.Close());
  EXPECT_EQ(driver.State(), RunState::kClosed);
  EXPECT_THAT(calls, ElementsAre("create 2", "activate", "close?", "close?"));
  ActionResult r = driver.Click("Bznumenter");
  EXPECT_FALSE(r);
  EXPECT_THAT(r.message, HasSubstr("the window is closed"));
  EXPECT_FALSE(driver.Start());  // once only
}

TEST(DriverRun, OverlayLaunchInsideTheStartUpEndsTheRunBeforeActivation) {
  bool activated = false;
  DriverOptions o;
  o.hooks.onCreate = [](Program& p, const std::vector<std::u16string>&) {
    // Start still returns true here although the run is over when it returns, so a caller must
    // look at State() before acting on the form.
    p.services().launcher->Overlay(u"kv41autoupdate.exe", {u"6", u"1/19/0/0/0"});
  };
  o.hooks.onActivate = [&](Program&) { activated = true; };
  HeadlessDriver driver(o);
  ASSERT_TRUE(driver.Start());
  EXPECT_EQ(driver.State(), RunState::kOverlay);
  EXPECT_FALSE(activated);
}

TEST(DriverRun, FreshDriveTreeWithFixtureAndCp932Files) {
  kvtest::TempDir fixture("kv-fixture");
  // The fixture writes one drive as "c" and the other as "E:". Both are accepted and become "c:"
  // and "e:" in the driver's tree, and "d:" is there although the fixture lacks it.
  std::filesystem::create_directories(fixture / "c/KV41TMP");
  std::filesystem::create_directories(fixture / "E:/KURAVELDAT");
  // The unnamed stream is closed at the end of this statement, so the file is complete before the
  // driver reads the fixture.
  std::ofstream(fixture / "c/KV41TMP/a.txt") << "x\r\n";

  // Kept outside the block, since the path is checked after the driver has been destroyed.
  std::string root;
  {
    DriverOptions o = Bare();
    o.fixture = fixture.path();
    HeadlessDriver driver(o);
    ASSERT_EQ(driver.SetupError(), "");
    root = driver.TemporaryFolder();
    for (const char* d : {"c:", "d:", "e:"}) {
      EXPECT_TRUE(std::filesystem::is_directory(driver.Dosdevices() + "/" + d)) << d;
    }
    EXPECT_TRUE(driver.FileExists(u"c:\\kv41tmp\\A.TXT"));  // letter case is free
    EXPECT_TRUE(driver.Files().FolderExists(u"E:\\KURAVELDAT"));

    // File calls work before Start. In CP932 each of the two kanji takes two bytes, and every line
    // gets its own CR LF, so the empty second line appears as a second line end and is read back
    // as a line.
    ASSERT_TRUE(driver.WriteFileLines(u"D:\\KURAVELGYO\\KVI\\学校.txt", {u"1,学校", u""}));
    EXPECT_EQ(driver.FileBytes(u"D:\\KURAVELGYO\\KVI\\学校.txt"),
              std::string("1,\x8A\x77\x8D\x5A\r\n\r\n"));
    EXPECT_EQ(driver.FileLines(u"D:\\KURAVELGYO\\KVI\\学校.txt"),
              (std::vector<std::u16string>{u"1,学校", u""}));
    // A missing file gives a result that converts to false, which keeps it apart from a file that
    // is there but empty.
    EXPECT_FALSE(driver.FileBytes(u"D:\\missing.txt"));

    ASSERT_TRUE(driver.Start());
    // Without the network option the services hold the shared no-network clients, and the working
    // folder is the root of C:.
    EXPECT_EQ(driver.program()->services().http, &kv::NoHttpClient());
    EXPECT_EQ(driver.program()->services().ftp, &kv::NoFtpClient());
    EXPECT_EQ(driver.program()->services().system->WorkingFolder(), driver.Dosdevices() + "/c:");
  }
  EXPECT_FALSE(std::filesystem::exists(root));  // removed with the driver

  DriverOptions bad = Bare();
  bad.fixture = fixture / "c";  // its top level is no drive folder
  // The constructor does not throw for a bad fixture. It records the reason in SetupError, and
  // Start then refuses.
  HeadlessDriver refused(bad);
  EXPECT_THAT(refused.SetupError(), HasSubstr("KV41TMP is not a drive folder"));
  EXPECT_FALSE(refused.Start());
}

TEST(DriverRun, RunsOnTheTestsOwnTreeWithNetworkAndWorkingFolder) {
  kvtest::TempDir tree("kv-tree");
  std::filesystem::create_directories(tree / "dosdevices/c:");
  std::filesystem::create_directories(tree / "dosdevices/d:");
  {
    // The block destroys the driver before the last check, which shows that a tree handed in
    // through dosdevices is left in place, unlike the driver's own temporary folder.
    DriverOptions o = Bare();
    o.dosdevices = tree / "dosdevices";
    o.network = true;
    o.workingFolder = u"D:\\KV41\\Bin";
    HeadlessDriver driver(o);
    ASSERT_TRUE(driver.Start());
    Services& s = driver.program()->services();
    EXPECT_NE(s.http, nullptr);
    EXPECT_NE(s.ftp, nullptr);
    EXPECT_EQ(s.system->WorkingFolder(), tree / "dosdevices/d:/KV41/Bin");
    EXPECT_EQ(driver.Files().Drives().CurrentDrive(), u'd');
    // The path has no drive letter, so it is resolved on the current drive. The working folder
    // made that D:, and the file lands in "d:/x.txt".
    EXPECT_TRUE(driver.WriteFileLines(u"\\x.txt", {u"on d"}));
    EXPECT_TRUE(std::filesystem::exists(tree / "dosdevices/d:/x.txt"));
  }
  EXPECT_TRUE(std::filesystem::exists(tree / "dosdevices/d:/x.txt"));  // the test's own
}

}  // namespace
}  // namespace kv
