// Strokes drawn in the window reach the model as the four gestures, on the
// form's background and the gesture panel only; the floating panels follow
// a drag; the window's frame goes to the model and back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <memory>
#include <string>
#include <vector>

#if KV_HAVE_QTTEST
#include <QTest>
#endif

#include "program/program.h"
#include "registration/gestures.h"
#include "testing/test_services.h"
#include "ui/form_view.h"
#include "ui/qt_app.h"
#include "ui/stroke_recognizer.h"

namespace kv {
namespace {

using kvtest::ProcessEvents;

// ---- The recogniser ----

std::vector<Point> Path(std::initializer_list<Point> corners, int steps = 8) {
  std::vector<Point> pts;
  const std::vector<Point> c(corners);
  for (size_t i = 0; i + 1 < c.size(); ++i) {
    for (int s = 0; s < steps; ++s) {
      pts.push_back({c[i].x + (c[i + 1].x - c[i].x) * s / steps,
                     c[i].y + (c[i + 1].y - c[i].y) * s / steps});
    }
  }
  pts.push_back(c.back());
  return pts;
}

TEST(StrokeRecognizerTest, TheFourStrokesAndWhatIsNone) {
  struct Case {
    const char* name;
    std::vector<Point> points;
    Gesture expected;
  };
  const std::vector<Case> cases = {
      {"right", Path({{100, 100}, {250, 110}}), Gesture::kRight},
      {"left", Path({{300, 100}, {150, 90}}), Gesture::kLeft},
      {"left, a little wavy", Path({{300, 100}, {250, 112}, {200, 95}, {150, 104}}),
       Gesture::kLeft},
      {"check", Path({{100, 100}, {125, 135}, {200, 40}}), Gesture::kCheck},
      {"chevron down", Path({{100, 100}, {150, 160}, {200, 100}}), Gesture::kChevronDown},
      {"chevron, uneven legs", Path({{100, 100}, {140, 150}, {205, 95}}),
       Gesture::kChevronDown},
      {"a click", {{100, 100}, {102, 101}}, Gesture::kOther},
      {"too short", Path({{100, 100}, {130, 100}}), Gesture::kOther},
      {"one point", {{100, 100}}, Gesture::kOther},
      {"none", {}, Gesture::kOther},
      {"straight down", Path({{100, 100}, {105, 250}}), Gesture::kOther},
      {"chevron up", Path({{100, 160}, {150, 100}, {200, 160}}), Gesture::kOther},
      {"check drawn backwards", Path({{200, 40}, {125, 135}, {100, 100}}), Gesture::kOther},
      {"long first leg", Path({{100, 40}, {175, 135}, {200, 100}}), Gesture::kOther},
      {"a loop", Path({{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}}),
       Gesture::kOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RecognizeStroke(c.points), c.expected);
  }
}

// ---- In the window ----

// The program's form in a window, with the gestures and panels wired as the
// program wires them; the form's and the panel's gestures are noted before
// they run.
class GestureWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::QtApp();
    seen_.clear();
    services_.messages = &boxes_;
    services_.clock = &clock_;
    program_ = std::make_unique<Program>(services_);
    WireGesturesAndPanels(*program_);
    TMainForm& f = program_->form();
    for (Control* c : {static_cast<Control*>(&f), static_cast<Control*>(f.Pgesture2)}) {
      auto inner = c->OnGesture;
      std::string name = c->Name();
      c->OnGesture = [this, inner, name](Gesture g, bool& handled) {
        seen_.push_back(name + ":" + std::to_string(static_cast<int>(g)));
        inner(g, handled);
      };
    }
    f.Pgesture2->Show();
    f.Image2->Show();
    view_ = std::make_unique<FormView>(f);
    view_->show();
    view_->ResizeClient(QSize(915, 650));
    view_->activateWindow();
    ProcessEvents();
  }
  void TearDown() override {
    view_.reset();
    program_.reset();
  }

  // A left-button drag through POINTS (design units = pixels at this
  // size), each event sent to W as the window system sends it.
  // The points are where the pointer is relative to where W was at the
  // press, so a widget that moves with the drag gets its own coordinates.
  void Drag(QWidget* w, const std::vector<Point>& points) {
    const QPointF origin = w->mapToGlobal(QPointF(0, 0));
    auto send = [w, origin](QEvent::Type type, Point p, Qt::MouseButtons buttons) {
      const QPointF global = origin + QPointF(p.x, p.y);
      QMouseEvent e(type, w->mapFromGlobal(global), global, Qt::LeftButton, buttons,
                    Qt::NoModifier);
      QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, points.front(), Qt::LeftButton);
    for (size_t i = 1; i + 1 < points.size(); ++i) {
      send(QEvent::MouseMove, points[i], Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
    ProcessEvents();
  }

  TMainForm& Form() { return program_->form(); }

  ScriptedMessageBoxes boxes_;
  ManualClock clock_;
  Services services_;
  std::unique_ptr<Program> program_;
  std::unique_ptr<FormView> view_;
  std::vector<std::string> seen_;
};

TEST_F(GestureWindowTest, StrokesOnThePanelTurnPagesAndOnTheBackgroundDoNot) {
  TMainForm& f = Form();
  QWidget* image = view_->WidgetOf(*f.Image2);
  ASSERT_NE(image, nullptr);
  Drag(image, Path({{10, 10}, {200, 14}}));
  EXPECT_EQ(f.PCkobetu->ActivePage(), f.TSkobetusyousai);
  Drag(view_->WidgetOf(*f.Pgesture2), Path({{220, 12}, {20, 10}}));
  EXPECT_EQ(f.PCkobetu->ActivePage(), f.TSkobetukihon);
  // Image2's strokes reach Pgesture2's handler; nothing reached the form.
  EXPECT_EQ(seen_, (std::vector<std::string>{"Pgesture2:3", "Pgesture2:2"}));

  // On the background (the form's own client area between the top
  // panels) a stroke to the right goes to the form, which does nothing
  // with it.
  seen_.clear();
  QWidget* client = view_->Client();
  Drag(client, Path({{280, 20}, {530, 24}}));
  EXPECT_EQ(seen_, (std::vector<std::string>{"MainForm:3"}));
  EXPECT_EQ(f.PCkobetu->ActivePage(), f.TSkobetukihon);
  EXPECT_TRUE(view_->isVisible());
}

// Never on a text field, a button or a panel without gestures (a drag
// there is the panel's own).
TEST_F(GestureWindowTest, NoStrokeOnTextFieldsButtonsOrOtherPanels) {
  TMainForm& f = Form();
  f.Eznum->SetEnabled(true);
  f.Ptanmatu->Show();
  ProcessEvents();
  const std::vector<Point> check = Path({{5, 5}, {30, 40}, {105, 2}});
  for (Control* c : std::vector<Control*>{f.Eznum, f.Bznumenter, f.Ptanmatu}) {
    SCOPED_TRACE(c->Name());
    Drag(view_->WidgetOf(*c), check);
  }
  EXPECT_TRUE(seen_.empty());
  EXPECT_FALSE(f.Closed());
}

// Both close strokes, on the background and on the panel, run the one
// close query: the form closes and the window goes.
TEST_F(GestureWindowTest, EachCloseStrokeClosesTheWindow) {
  struct Case {
    bool onPanel;
    std::vector<Point> stroke;
    std::string seen;
  };
  const std::vector<Case> cases = {
      {false, Path({{300, 20}, {325, 55}, {400, 5}}), "MainForm:0"},
      {false, Path({{300, 10}, {340, 60}, {380, 10}}), "MainForm:1"},
      // Begun on the narrow panel, drawn beyond it.
      {true, Path({{20, 2}, {45, 40}, {120, -60}}, 12), "Pgesture2:0"},
      {true, Path({{20, 1}, {60, 61}, {100, 1}}, 12), "Pgesture2:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seen);
    TearDown();
    SetUp();
    int queries = 0;
    Form().OnCloseQuery = [&queries](bool& canClose) {
      ++queries;
      canClose = true;
    };
    QWidget* w = c.onPanel ? view_->WidgetOf(*Form().Image2) : view_->Client();
    Drag(w, c.stroke);
    EXPECT_EQ(seen_, std::vector<std::string>{c.seen});
    EXPECT_EQ(queries, 1);
    EXPECT_TRUE(Form().Closed());
    EXPECT_FALSE(view_->isVisible());
  }
}

#if KV_HAVE_QTTEST
// A finger's stroke comes through the window system as the mouse's does.
TEST_F(GestureWindowTest, TouchStrokesAreRecognisedToo) {
  static QPointingDevice* touch = QTest::createTouchDevice();
  TMainForm& f = Form();
  QWidget* image = view_->WidgetOf(*f.Image2);
  const std::vector<Point> right = Path({{10, 10}, {200, 12}});
  QTest::touchEvent(image, touch).press(0, QPoint(right.front().x, right.front().y), image);
  for (size_t i = 1; i + 1 < right.size(); ++i) {
    QTest::touchEvent(image, touch).move(0, QPoint(right[i].x, right[i].y), image);
  }
  QTest::touchEvent(image, touch).release(0, QPoint(right.back().x, right.back().y), image);
  ProcessEvents();
  EXPECT_EQ(seen_, (std::vector<std::string>{"Pgesture2:3"}));
  EXPECT_EQ(f.PCkobetu->ActivePage(), f.TSkobetusyousai);
}
#endif

TEST_F(GestureWindowTest, FloatingPanelsFollowTheDrag) {
  TMainForm& f = Form();
  for (Control* panel : std::vector<Control*>{f.Pbarcodeformat, f.Ptanmatu, f.Psansyou, f.Psai}) {
    SCOPED_TRACE(panel->Name());
    panel->Show();
    ProcessEvents();
    const Rect start = panel->Bounds();
    QWidget* w = view_->WidgetOf(*panel);
    Drag(w, {{3, 3}, {23, 13}, {43, 33}, {43, 33}});
    EXPECT_EQ(panel->Bounds(), (Rect{start.left + 40, start.top + 30, start.width, start.height}));
    EXPECT_EQ(w->geometry().topLeft(), QPoint(start.left + 40, start.top + 30));
    panel->Hide();
  }
  EXPECT_TRUE(seen_.empty());
}

// The window reports its outer frame; the model's frame is applied: the
// size always, the place where the platform lets a program place windows.
TEST_F(GestureWindowTest, WindowFrameBetweenTheWindowAndTheModel) {
  const QRect frame = view_->frameGeometry();
  EXPECT_EQ(Form().WindowFrame(), (Rect{frame.x(), frame.y(), frame.width(), frame.height()}));
  Form().SetWindowFrame(Rect{40, 30, 1000, 700});
  ProcessEvents();
  EXPECT_EQ(view_->frameGeometry().size(), QSize(1000, 700));
  EXPECT_EQ(view_->frameGeometry().topLeft(), QPoint(40, 30));
  EXPECT_EQ(Form().WindowFrame(), (Rect{40, 30, 1000, 700}));
  // The controls follow the size.
  EXPECT_GT(view_->Scaler().ScaleX(), 1.0);
  view_->move(60, 80);
  ProcessEvents();
  EXPECT_EQ(Form().WindowFrame().left, 60);
  EXPECT_EQ(Form().WindowFrame().top, 80);
}

}  // namespace
}  // namespace kv
