// The reading of a name field through the real window: the input method's
// events sent to the title's line edit reach the model's reading hook as
// finished conversions, and the committed text still reaches the field.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProcess>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "program/program.h"
#include "testing/headless_driver.h"
#include "ui/form_view.h"
#include "ui/qt_app.h"

namespace kv {
namespace {

using kvtest::Click;
using kvtest::ProcessEvents;

class ReadingCaptureWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::QtApp();
    DriverOptions options;
    options.fixture = std::string(KV_TEST_FIXTURES) + "/trees/second_terminal";
    options.workingFolder = u"D:\\";
    driver_ = std::make_unique<HeadlessDriver>(options);
    ASSERT_TRUE(driver_->Start({u"19"})) << driver_->SetupError();
    driver_->program()->tanmatu.autoYomiFlag = 1;
    ASSERT_TRUE(driver_->Type("Eznum", u"0012000001\n"));
    ASSERT_TRUE(driver_->Click("Bopaccan"));
    view_ = std::make_unique<FormView>(driver_->Form());
    view_->show();
    view_->ResizeClient(QSize(915, 650));
    view_->activateWindow();
    ProcessEvents();
  }
  void TearDown() override {
    view_.reset();
    driver_.reset();
  }

  QLineEdit* Edit(std::string_view name) const {
    return qobject_cast<QLineEdit*>(view_->WidgetOf(name));
  }
  // One input-method event: the preedit shown and the text committed.
  void Send(QWidget* w, const QString& preedit, const QString& commit) {
    QInputMethodEvent e(preedit, {});
    if (!commit.isEmpty()) e.setCommitString(commit);
    QCoreApplication::sendEvent(w, &e);
    ProcessEvents();
  }

  std::unique_ptr<HeadlessDriver> driver_;
  std::unique_ptr<FormView> view_;
};

TEST_F(ReadingCaptureWindowTest, AConversionInTheTitleFillsItsReading) {
  TMainForm& f = driver_->Form();
  ASSERT_EQ(driver_->Focused(), f.EbookN);
  QLineEdit* title = Edit("EbookN");
  ASSERT_NE(title, nullptr);
  Send(title, QStringLiteral("や"), {});
  Send(title, QStringLiteral("やま"), {});
  Send(title, QStringLiteral("やまだ"), {});
  Send(title, QStringLiteral("山田"), {});
  Send(title, {}, QStringLiteral("山田"));
  EXPECT_EQ(f.EbookN->Text(), u"山田");
  EXPECT_EQ(title->text(), QStringLiteral("山田"));
  EXPECT_EQ(f.Lyomi->Caption(), u"ﾔﾏﾀﾞ");
  // The focus moves through the model; the window follows.
  ASSERT_TRUE(driver_->Focus("EbookY"));
  ProcessEvents();
  EXPECT_EQ(f.EbookY->Text(), u"ヤマダ");
  EXPECT_EQ(Edit("EbookY")->text(), QStringLiteral("ヤマダ"));
}

TEST_F(ReadingCaptureWindowTest, APartialCommitAndADirectInput) {
  TMainForm& f = driver_->Form();
  QLineEdit* title = Edit("EbookN");
  Send(title, QStringLiteral("やまだたろう"), {});
  Send(title, QStringLiteral("山田太郎"), {});
  Send(title, QStringLiteral("たろう"), QStringLiteral("山田"));
  Send(title, {}, QStringLiteral("太郎"));
  Send(title, {}, QStringLiteral("2"));
  EXPECT_EQ(f.EbookN->Text(), u"山田太郎2");
  EXPECT_EQ(f.Lyomi->Caption(), u"ﾔﾏﾀﾞﾀﾛｳ");
  // A cancelled composition adds nothing.
  Send(title, QStringLiteral("じろう"), {});
  Send(title, {}, {});
  EXPECT_EQ(f.Lyomi->Caption(), u"ﾔﾏﾀﾞﾀﾛｳ");
}

TEST_F(ReadingCaptureWindowTest, ACompositionOpenWhenTheFieldIsLeftEndsThere) {
  TMainForm& f = driver_->Form();
  QLineEdit* title = Edit("EbookN");
  Send(title, QStringLiteral("なつ"), {});
  Click(Edit("EsrN"));
  ProcessEvents();
  ASSERT_EQ(driver_->Focused(), f.EsrN);
  EXPECT_EQ(f.EbookY->Text(), u"ナツ");
}

// The input method commits a composition that a click ends after Qt has
// moved the focus, into the field clicked: late (the commit comes only
// then) or twice (Qt commits the preedit itself as the focus leaves, then
// the input method sends the same text again). Either way the text ends
// in the field it was typed in, once, and the reading follows that field.
TEST_F(ReadingCaptureWindowTest, ACommitAfterTheClickEndsInTheFieldItWasTypedIn) {
  struct Case {
    const char* what;
    bool qtCommitsAsTheFocusLeaves;
    int autoYomi;
    const char* clicked;
    std::u16string clickedText;  // the clicked field afterwards
  };
  const Case cases[] = {
      {"late commit, readings on", false, 1, "EbookY", u"ガッコウ"},
      {"late commit, readings off", false, 0, "EbookY", u""},
      {"repeated commit, readings on", true, 1, "EbookY", u"ガッコウ"},
      {"repeated commit, readings off", true, 0, "EbookY", u""},
      {"late commit into a field without reading", false, 1, "EsrN", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (HasFatalFailure()) return;
    TMainForm& f = driver_->Form();
    driver_->program()->tanmatu.autoYomiFlag = c.autoYomi;
    ASSERT_TRUE(driver_->Focus("EsrY"));
    ASSERT_TRUE(driver_->Focus("EbookN"));
    ProcessEvents();
    QLineEdit* title = Edit("EbookN");
    QLineEdit* clicked = Edit(c.clicked);
    int keyPresses = 0;
    f.FindControl(c.clicked)->OnKeyPress = [&keyPresses](char16_t&) { ++keyPresses; };
    for (const char* preedit : {"g", "が", "がk", "がっk", "がっこ", "がっこう"}) {
      Send(title, QString::fromUtf8(preedit), {});
    }
    if (c.qtCommitsAsTheFocusLeaves) Send(title, {}, QStringLiteral("がっこう"));
    Click(clicked);
    ProcessEvents();
    ASSERT_EQ(driver_->Focused(), f.FindControl(c.clicked));
    // Qt clears the preedit in the new field, then the commit comes.
    Send(clicked, {}, {});
    Send(clicked, {}, QStringLiteral("がっこう"));
    EXPECT_EQ(f.EbookN->Text(), u"がっこう");
    EXPECT_EQ(title->text(), QStringLiteral("がっこう"));
    EXPECT_EQ(f.FindControl(c.clicked)->Text(), c.clickedText);
    EXPECT_EQ(clicked->text(), QString::fromStdU16String(c.clickedText));
    EXPECT_EQ(keyPresses, 0);
    EXPECT_EQ(f.Lyomi->Caption(), u"");
    // What is typed next in the clicked field lands there.
    Send(clicked, QStringLiteral("ほん"), {});
    Send(clicked, {}, QStringLiteral("本"));
    EXPECT_EQ(f.FindControl(c.clicked)->Text(), c.clickedText + u"本");
    EXPECT_EQ(f.EbookN->Text(), u"がっこう");
  }
}

TEST_F(ReadingCaptureWindowTest, ACommitSentOnceMoreGoesInOnce) {
  TMainForm& f = driver_->Form();
  QLineEdit* title = Edit("EbookN");
  Send(title, QStringLiteral("やま"), {});
  Send(title, {}, QStringLiteral("山"));
  Send(title, {}, {});
  Send(title, {}, QStringLiteral("山"));
  EXPECT_EQ(f.EbookN->Text(), u"山");
  EXPECT_EQ(f.Lyomi->Caption(), u"ﾔﾏ");
  // Segments of one composition may read the same.
  Send(title, QStringLiteral("やまやま"), {});
  Send(title, QStringLiteral("山山"), {});
  Send(title, QStringLiteral("山"), QStringLiteral("山"));
  Send(title, {}, QStringLiteral("山"));
  EXPECT_EQ(f.EbookN->Text(), u"山山山");
  // Direct input after a composition is not a repeat of it.
  Send(title, {}, QStringLiteral("1"));
  Send(title, {}, QStringLiteral("1"));
  EXPECT_EQ(f.EbookN->Text(), u"山山山11");
}

// ---- With a real input method ----
// tests/ui/real_input_method.sh runs these in a window under Xvfb with
// IBus and Mozc, typing and clicking through the X server; elsewhere they
// are skipped. Mozc keeps its composition on the input method's side, so
// after Qt has committed the preedit as the focus leaves, it commits the
// same text again, into the field clicked.
class RealInputMethodTest : public ReadingCaptureWindowTest,
                            public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    if (qEnvironmentVariable("KV_REAL_INPUT_METHOD") != QStringLiteral("ibus")) {
      GTEST_SKIP() << "needs the X server and IBus of tests/ui/real_input_method.sh";
    }
    ReadingCaptureWindowTest::SetUp();
  }

  // Runs the event loop until DONE holds; false after 10 s without.
  static bool WaitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done()) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
  }
  static bool Xdotool(const QStringList& args) {
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
  }
  // The preedit each line edit shows.
  class PreeditWatch : public QObject {
   public:
    bool eventFilter(QObject* watched, QEvent* e) override {
      if (e->type() == QEvent::InputMethod) {
        shown[watched] = static_cast<QInputMethodEvent*>(e)->preeditString();
      }
      return false;
    }
    std::map<const QObject*, QString> shown;
  };
};

TEST_P(RealInputMethodTest, TheCommitOfAClickEndedCompositionStaysInItsField) {
  TMainForm& f = driver_->Form();
  driver_->program()->tanmatu.autoYomiFlag = GetParam();
  ASSERT_TRUE(driver_->Focus("EsrY"));
  ASSERT_TRUE(driver_->Focus("EbookN"));
  QLineEdit* title = Edit("EbookN");
  QLineEdit* reading = Edit("EbookY");
  PreeditWatch watch;
  title->installEventFilter(&watch);
  reading->installEventFilter(&watch);
  view_->raise();
  view_->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return view_->isActiveWindow() && title->hasFocus(); }));
  // The input method is ready when a typed letter shows as its kana; a
  // letter that came before it did went in as a plain key.
  bool ready = false;
  for (int attempt = 0; attempt < 5 && !ready; ++attempt) {
    f.EbookN->SetText(u"");
    ASSERT_TRUE(Xdotool({"type", "a"}));
    const QString kana = QStringLiteral("あ");
    WaitFor([&] { return watch.shown[title] == kana || !f.EbookN->Text().empty(); });
    ready = watch.shown[title] == kana;
  }
  ASSERT_TRUE(ready) << "no preedit from the input method";
  ASSERT_TRUE(Xdotool({"key", "Escape"}));
  ASSERT_TRUE(WaitFor([&] { return watch.shown[title].isEmpty(); }));

  ASSERT_TRUE(Xdotool({"type", "--delay", "30", "gakkou"}));
  ASSERT_TRUE(WaitFor([&] { return watch.shown[title] == QStringLiteral("がっこう"); }));
  // The click lands far right in the reading field, clear of the
  // suggestions the input method shows under the caret.
  const QPoint at = reading->mapToGlobal(QPoint(reading->width() - 10, reading->height() / 2));
  ASSERT_TRUE(Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}));
  ASSERT_TRUE(Xdotool({"click", "1"}));
  ASSERT_TRUE(WaitFor([&] { return driver_->Focused() == f.EbookY; }));
  // The input method handles what is typed next only after what the click
  // made it send: once the next composition shows, all of that has come.
  ASSERT_TRUE(Xdotool({"type", "--delay", "30", "yama"}));
  ASSERT_TRUE(WaitFor([&] { return watch.shown[reading] == QStringLiteral("やま"); }));
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  ASSERT_TRUE(WaitFor([&] { return watch.shown[reading].isEmpty(); }));
  ProcessEvents();

  EXPECT_EQ(f.EbookN->Text(), u"がっこう");
  EXPECT_EQ(title->text(), QStringLiteral("がっこう"));
  const std::u16string expected = GetParam() == 1 ? u"ガッコウやま" : u"やま";
  EXPECT_EQ(f.EbookY->Text(), expected);
  EXPECT_EQ(reading->text(), QString::fromStdU16String(expected));
  title->removeEventFilter(&watch);
  reading->removeEventFilter(&watch);
}

INSTANTIATE_TEST_SUITE_P(Readings, RealInputMethodTest, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 1 ? std::string("On") : std::string("Off");
                         });

}  // namespace
}  // namespace kv
