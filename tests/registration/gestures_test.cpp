// The gestures and the panels' drag, as the window delivers them to the
// model, in whole runs through the headless driver.
#include "registration/gestures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/program.h"
#include "startup/spine_fixture.h"

namespace kv {
namespace {

// Sends gestures and mouse events straight to the controls of the started form and checks the
// close query, the active holdings page and the panel positions that result. StartClean lays out
// the tree and the terminal settings and then starts the program; Gesture delivers one gesture
// inside the driver's Do. The base fixture supplies the driver, the messages and the log lines
// that the tests compare.
class GesturesTest : public kvtest::SpineFixture {
 protected:
  // The terminal settings ask for the gesture panel.
  void StartClean() {
    WriteCleanTree();
    // Written after the clean tree and before the start, so that these are the settings the
    // program finds.
    Write(u"C:\\KV41LENV\\ktanmatu.txt", {u"1,7", u"4,1"});
    ASSERT_TRUE(d().Start({u"19"}));
  }
  // The type needs its kv:: here because the method of the same name hides it inside the class.
  // Gesture::kCheck in the tests works without it, since a lookup before "::" passes over
  // functions.
  void Gesture(Control& on, kv::Gesture g) {
    ASSERT_TRUE(d().Do([&on, g](Program&) { on.UserGesture(g); }));
  }
};

TEST_F(GesturesTest, CloseGesturesOnTheFormAndThePanelRunTheCloseQuery) {
  for (kv::Gesture g : {Gesture::kCheck, Gesture::kChevronDown}) {
    for (bool onPanel : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(g)) + (onPanel ? " on Pgesture2" : " on the form"));
      // Each of the four rounds ends with a closed program, so the next one needs a fresh driver.
      Reset();
      StartClean();
      // A modified record: the close query asks, and a refused save keeps
      // the window open.
      ASSERT_TRUE(d().Do([](Program& p) {
        p.record.recordModified = 1;
        p.steps.saveTourokuRecord = [](Program&, int, int) { return -9; };
      }));
      // The answer is queued beforehand because the question comes up while the gesture is still
      // being handled.
      d().Boxes().Answer(MsgAnswer::kYes);
      // The cast gives both branches one common type, Control&, which the conditional needs.
      Control& target = onPanel ? static_cast<Control&>(*d().Form().Image2) : d().Form();
      Gesture(target, g);
      EXPECT_TRUE(d().Running());
      EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"現在のデータを登録しますか?"}));
      d().Boxes().Answer(MsgAnswer::kNo);
      // With No the save is skipped, so the failing save step no longer holds the window open.
      Gesture(target, g);
      EXPECT_EQ(d().State(), RunState::kClosed);
      EXPECT_EQ(LogSites().back(), u"117");
    }
  }
}

TEST_F(GesturesTest, SideGesturesTurnTheHoldingsPagesOnThePanelOnly) {
  StartClean();
  TMainForm& f = d().Form();
  ASSERT_TRUE(f.Image2->Showing());
  ASSERT_EQ(f.PCkobetu->ActivePage(), f.TSkobetukihon);
  // Three steps make a full circle: from TSkobetukihon to the right through the other two pages
  // and back. The left list below is the same circle in reverse.
  const std::vector<TabSheet*> right = {f.TSkobetusyousai, f.TSkobetusyosi, f.TSkobetukihon};
  for (TabSheet* next : right) {
    Gesture(*f.Pgesture2, Gesture::kRight);
    EXPECT_EQ(f.PCkobetu->ActivePage(), next);
  }
  const std::vector<TabSheet*> left = {f.TSkobetusyosi, f.TSkobetusyousai, f.TSkobetukihon};
  for (TabSheet* next : left) {
    Gesture(*f.Image2, Gesture::kLeft);
    EXPECT_EQ(f.PCkobetu->ActivePage(), next);
  }
  // On the form, and any other gesture: nothing.
  Gesture(f, Gesture::kRight);
  Gesture(*f.Pgesture2, Gesture::kOther);
  EXPECT_EQ(f.PCkobetu->ActivePage(), f.TSkobetukihon);
  EXPECT_TRUE(d().Running());
}

TEST_F(GesturesTest, PanelsAreDraggedWithTheLeftButton) {
  StartClean();
  TMainForm& f = d().Form();
  Application& app = d().App();
  for (Control* panel : std::vector<Control*>{f.Pbarcodeformat, f.Ptanmatu, f.Psansyou, f.Psai}) {
    SCOPED_TRACE(panel->Name());
    panel->Show();
    const Rect start = panel->Bounds();
    ASSERT_TRUE(d().Do([&](Program&) {
      // The right button starts nothing.
      app.UserMoveCursor({500, 400});
      panel->UserMouseDown(MouseButton::kRight, kNoShift, 5, 5);
      app.UserMoveCursor({520, 410});
      panel->UserMouseMove(kNoShift, 25, 15);
      panel->UserMouseUp(MouseButton::kRight, kNoShift, 25, 15);
    }));
    EXPECT_EQ(panel->Bounds(), start);
    ASSERT_TRUE(d().Do([&](Program&) {
      app.UserMoveCursor({500, 400});
      panel->UserMouseDown(MouseButton::kLeft, kNoShift, 5, 5);
      app.UserMoveCursor({530, 390});
      panel->UserMouseMove(kNoShift, 35, -5);
      // Far beyond the window's edge: allowed, and not brought back.
      app.UserMoveCursor({-1500, -990});
      panel->UserMouseMove(kNoShift, 0, 0);
    }));
    // The shift is the cursor's whole way since the button went down: -1500 - 500 = -2000 and -990
    // - 400 = -1390. The panel-relative positions passed with the moves, 5,5 and then 0,0, would
    // give a quite different result.
    EXPECT_EQ(panel->Bounds(), (Rect{start.left - 2000, start.top - 1390, start.width,
                                     start.height}));
    ASSERT_TRUE(d().Do([&](Program&) {
      panel->UserMouseUp(MouseButton::kLeft, kNoShift, 0, 0);
      app.UserMoveCursor({0, 0});
      panel->UserMouseMove(kNoShift, 0, 0);
    }));
    // The release ended the drag, so the later cursor move to 0,0 must not carry the panel along.
    EXPECT_EQ(panel->Bounds().left, start.left - 2000);
  }
}

}  // namespace
}  // namespace kv
