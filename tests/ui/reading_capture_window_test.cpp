// The reading of a name field through the real window: the input method's
// events sent to the title's line edit reach the model's reading hook as
// finished conversions, and the committed text still reaches the field.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QLineEdit>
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

}  // namespace
}  // namespace kv
