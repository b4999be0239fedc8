// The start-up's running-programs line and update check, and the window
// layout from the start to the close, run whole through the headless driver.
#include "registration/periphery_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "environment/kidou_menu_list.h"
#include "formats/window_layout_file.h"
#include "platform/cp932.h"
#include "program/program.h"
#include "startup/spine_fixture.h"

namespace kv {
namespace {

using Launch = kvtest::SpineFixture::Launch;
using Sites = std::vector<std::u16string>;

constexpr std::u16string_view kList = u"E:\\KURAVELGYO\\KIDOU41\\kidoumenu7.txt";
constexpr std::u16string_view kBuildList = u"D:\\KV41\\Menu\\kv41bldlist.txt";

class PeripheryStepsTest : public kvtest::SpineFixture {
 protected:
  // A list as other programs and a crashed run of this one left it: a
  // half-width kana title and a byte no code page 932 text holds.
  const std::string kOther5 = "5,\xB6\xC0\xDB\xB8\xDE";
  const std::string kOther7 = "7,\x80 x";
  const std::string kOurs = EncodeCp932(u"19,書誌登録");

  void WriteList(std::string_view bytes) {
    Folder(u"E:\\KURAVELGYO\\KIDOU41");
    ASSERT_TRUE(d().WriteFileBytes(kList, bytes));
  }
  std::string ListBytes() { return d().FileBytes(kList).value_or("(missing)"); }
  void WriteLayout(std::string_view bytes) {
    ASSERT_TRUE(d().WriteFileBytes(kWindowLayoutPath, bytes));
  }
  std::string LayoutBytes() { return d().FileBytes(kWindowLayoutPath).value_or("(missing)"); }
  Rect Frame() { return d().Form().WindowFrame(); }
};

TEST_F(PeripheryStepsTest, RunningProgramsLineFromStartToClose) {
  WriteCleanTree();
  WriteList(kOther5 + "\r\n" + kOurs + "\r\n" + kOther7 + "\r\n");
  ASSERT_TRUE(d().Start({u"19"}));
  EXPECT_EQ(ListBytes(), kOther5 + "\r\n" + kOther7 + "\r\n" + kOurs + "\r\n");
  ASSERT_TRUE(d().Close());
  EXPECT_EQ(d().State(), RunState::kClosed);
  EXPECT_EQ(ListBytes(), kOther5 + "\r\n" + kOther7 + "\r\n");
  EXPECT_FALSE(d().FileBytes(u"E:\\KURAVELGYO\\HAITA41\\kidoumenu_H.txt").has_value());
}

// A start-up that stops before its last steps enters no line; its close
// still takes out a line left behind.
TEST_F(PeripheryStepsTest, AStoppedStartUpEntersNoLine) {
  WriteCleanTree();
  Remove(u"E:\\KURAVELGYO\\KVI\\school41.txt");
  WriteList(kOurs + "\r\n" + kOther5 + "\r\n");
  ASSERT_TRUE(d().Start({u"19"}));
  EXPECT_EQ(d().State(), RunState::kOverlay);  // the school settings program
  EXPECT_EQ(ListBytes(), kOther5 + "\r\n");
}

TEST_F(PeripheryStepsTest, UpdateOfferAcceptedAndDeclined) {
  for (bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    Reset();
    WriteCleanTree();
    WriteList(kOther5 + "\r\n");
    Folder(u"D:\\KV41\\Menu");
    ASSERT_TRUE(d().WriteFileBytes(kBuildList, "5,400\r\n19,130\r\n"));
    d().Boxes().Answer(accept ? MsgAnswer::kYes : MsgAnswer::kNo);
    ASSERT_TRUE(d().Start({u"19"}));
    ASSERT_GE(d().BoxesShown().size(), 1u);
    EXPECT_EQ(d().BoxesShown()[0].text, kUpdateOfferMessage);
    EXPECT_EQ(d().BoxesShown()[0].caption, kUpdateCaption);
    if (accept) {
      EXPECT_EQ(d().State(), RunState::kOverlay);
      EXPECT_EQ(Overlays(), (std::vector<Launch>{{u"D:\\KV41\\Bin\\kv41autoupdate.exe",
                                                  {u"6", u"1/19/0/0/0"}}}));
      EXPECT_EQ(ListBytes(), kOther5 + "\r\n");  // no line entered
      EXPECT_EQ(LogSites(), Sites{u"111"});
    } else {
      EXPECT_TRUE(d().Running());
      EXPECT_EQ(app().newerBuildResult, 1);
      EXPECT_EQ(ListBytes(), kOther5 + "\r\n" + kOurs + "\r\n");
      EXPECT_EQ(LogSites(), Sites{u"106"});
      // The update command then knows of the newer build and asks nothing.
      ASSERT_TRUE(d().Click("N29"));
      EXPECT_EQ(d().State(), RunState::kOverlay);
      EXPECT_EQ(Messages().back(), kUpdateRunningMessage);
    }
  }
}

TEST_F(PeripheryStepsTest, NoBuildListNoOfferAndTheCheckCanBeSwitchedOff) {
  WriteCleanTree();
  ASSERT_TRUE(d().Start({u"19"}));
  EXPECT_EQ(app().newerBuildResult, -1);
  EXPECT_TRUE(d().BoxesShown().empty());

  Reset();
  WriteCleanTree();
  Folder(u"D:\\KV41\\Menu");
  ASSERT_TRUE(d().WriteFileBytes(kBuildList, "19,130\r\n"));
  Setting(u"ksysenv41.txt", {u"3,1,5", u"4,0,10,1,1,1,1,1,1", u"7,1"});
  ASSERT_TRUE(d().Start({u"19"}));
  EXPECT_EQ(app().newerBuildResult, 0);
  EXPECT_TRUE(d().BoxesShown().empty());
}

// The stored layout on the driver's 1920 x 1080 desktop; the window starts
// at the design client size at the screen's origin.
TEST_F(PeripheryStepsTest, StoredLayoutIsAppliedAtTheFirstActivation) {
  struct Case {
    std::string file;
    Rect frame;
    bool remembered;
  };
  const std::vector<Case> cases = {
      {"1000\r\n700\r\n100\r\n50\r\n", {100, 50, 1000, 700}, true},
      {"300\r\n700\r\n100\r\n50\r\n", {100, 50, 915, 700}, true},   // too narrow
      {"1000\r\n700\r\n1900\r\n50\r\n", {0, 50, 1000, 700}, true},  // too far right
      {"x\r\ny\r\n0\r\n0\r\n", {0, 0, 915, 650}, true},
      {"1000\r\n700\r\n100\r\n", {0, 0, 915, 650}, false},          // too short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Reset();
    WriteCleanTree();
    WriteLayout(c.file);
    ASSERT_TRUE(d().Start({u"19"}));
    EXPECT_EQ(Frame(), c.frame);
    EXPECT_EQ(d().Form().N34->Checked(), c.remembered);
    EXPECT_EQ(program().periphery.layout.design, (WindowLayoutValues{915, 650, 0, 0}));
  }
}

// Remembered: the close writes the window's frame, within the desktop.
// A short file is rewritten too, since it exists.
TEST_F(PeripheryStepsTest, LayoutIsWrittenAtTheCloseWhileTheFileExists) {
  for (std::string file : {"1000\r\n700\r\n100\r\n50\r\n", "1\r\n"}) {
    SCOPED_TRACE(file);
    Reset();
    WriteCleanTree();
    WriteLayout(file);
    ASSERT_TRUE(d().Start({u"19"}));
    ASSERT_TRUE(d().Do([](Program& p) { p.form().UserWindowFrame({-30, 40, 2500, 800}); }));
    ASSERT_TRUE(d().Close());
    EXPECT_EQ(LayoutBytes(), "1920\r\n800\r\n0\r\n40\r\n");
  }

  // Not remembered: the close writes nothing.
  Reset();
  WriteCleanTree();
  ASSERT_TRUE(d().Start({u"19"}));
  ASSERT_TRUE(d().Close());
  EXPECT_EQ(LayoutBytes(), "(missing)");
}

// A start-up that stops early closes the window before any layout was
// applied: the librarian's layout stays as it was.
TEST_F(PeripheryStepsTest, AnEarlyStopLeavesTheStoredLayout) {
  const std::string stored = "1000\r\n700\r\n100\r\n50\r\n";
  // A start-up error: the school settings are missing.
  WriteCleanTree();
  Remove(u"E:\\KURAVELGYO\\KVI\\school41.txt");
  WriteLayout(stored);
  ASSERT_TRUE(d().Start({u"19"}));
  EXPECT_NE(d().State(), RunState::kRunning);
  EXPECT_EQ(LayoutBytes(), stored);

  // The order hand-over file is missing: the start-up runs to its end and
  // reads the layout, but the window closes before it is applied.
  Reset();
  WriteCleanTree();
  WriteLayout(stored);
  ASSERT_TRUE(d().Start({u"19", u"ha"}));
  EXPECT_NE(d().State(), RunState::kRunning);
  EXPECT_EQ(LayoutBytes(), stored);

  // An unusable drive list.
  Reset();
  WriteCleanTree();
  Write(u"D:\\DriveList.txt", {u"D"});
  Folder(u"C:\\kv41netEnv");
  Write(u"C:\\kv41netEnv\\DriveList.txt", {u"D"});
  WriteLayout(stored);
  ASSERT_TRUE(d().Start({u"19"}));
  EXPECT_NE(d().State(), RunState::kRunning);
  EXPECT_EQ(LayoutBytes(), stored);
}

TEST_F(PeripheryStepsTest, RememberAndBackToTheOriginal) {
  WriteCleanTree();
  ASSERT_TRUE(d().Start({u"19"}));
  EXPECT_FALSE(d().Form().N34->Checked());
  ASSERT_TRUE(d().Do([](Program& p) { p.form().UserWindowFrame({10, 20, 1100, 750}); }));
  ASSERT_TRUE(d().Click("N34"));
  EXPECT_TRUE(d().Form().N34->Checked());
  EXPECT_EQ(LayoutBytes(), "1100\r\n750\r\n10\r\n20\r\n");

  ASSERT_TRUE(d().Click("N33"));
  EXPECT_FALSE(d().Form().N34->Checked());
  EXPECT_EQ(LayoutBytes(), "(missing)");
  EXPECT_EQ(Frame(), (Rect{0, 0, 915, 650}));  // where it was when first shown
  ASSERT_TRUE(d().Close());
  EXPECT_EQ(LayoutBytes(), "(missing)");
}

// Started with a stored layout, "オリジナルに戻す" returns to the place and
// size the window had before the layout was applied.
TEST_F(PeripheryStepsTest, BackToTheOriginalAfterAStoredLayout) {
  WriteCleanTree();
  WriteLayout("1000\r\n700\r\n100\r\n50\r\n");
  ASSERT_TRUE(d().Start({u"19"}));
  ASSERT_EQ(Frame(), (Rect{100, 50, 1000, 700}));
  ASSERT_TRUE(d().Click("N33"));
  EXPECT_EQ(Frame(), (Rect{0, 0, 915, 650}));
  EXPECT_EQ(LayoutBytes(), "(missing)");
}

}  // namespace
}  // namespace kv
