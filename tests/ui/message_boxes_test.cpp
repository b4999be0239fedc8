// The message boxes as Qt dialogs: each kind's buttons, icon and title,
// the answer of each button, plain text only, and a box shown through the
// model fires no Exit or Enter.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "form/main_form.h"
#include "ui/form_view.h"
#include "ui/qt_app.h"
#include "ui/qt_message_boxes.h"

namespace kv {
namespace {

using kvtest::ProcessEvents;

struct SeenBox {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  QStringList buttons;
  QString defaultButton;
  bool modal = false;
  bool stayedOpen = false;  // Escape left it open
};

// Answers the next box that opens by pressing the button showing LABEL
// (or Escape when LABEL is empty), after noting what the box looked like.
void AnswerNextBox(SeenBox& seen, const QString& label) {
  QTimer::singleShot(0, [&seen, label] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr) << "no message box open";
    seen.icon = box->icon();
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.format = box->textFormat();
    seen.modal = box->isModal();
    for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
    seen.buttons.sort();
    if (QPushButton* d = box->defaultButton()) seen.defaultButton = d->text();
    if (label.isEmpty()) {
      // Escape as the keyboard gives it.
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(box, &escape);
      // A box that takes no Escape is still open: answered No here, after
      // the test has seen that it stayed.
      if (QApplication::activeModalWidget() == box) {
        seen.stayedOpen = true;
        box->button(QMessageBox::No)->click();
      }
      return;
    }
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == label) {
        b->click();
        return;
      }
    }
    ADD_FAILURE() << "no button " << label.toStdString();
    box->reject();
  });
}

class MessageBoxesTest : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::QtApp(); }
  QtMessageBoxes boxes_;
};

TEST_F(MessageBoxesTest, EachKindHasItsButtonsIconAndTitle) {
  struct Case {
    MsgKind kind;
    QMessageBox::Icon icon;
    QStringList buttons;  // sorted
    QString defaultButton;
    bool captionShown;
  };
  const Case cases[] = {
      {MsgKind::kInfo, QMessageBox::Information, {"OK"}, "OK", false},
      {MsgKind::kWarning, QMessageBox::Warning, {"OK"}, "OK", true},
      {MsgKind::kError, QMessageBox::Critical, {"OK"}, "OK", true},
      {MsgKind::kConfirm, QMessageBox::Question, {"いいえ(&N)", "はい(&Y)"}, "はい(&Y)", true},
      {MsgKind::kConfirmCancel, QMessageBox::Question,
       {"いいえ(&N)", "キャンセル", "はい(&Y)"}, "はい(&Y)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    SeenBox seen;
    AnswerNextBox(seen, c.defaultButton);
    boxes_.Show(c.kind, u"本文\n二行目", u"書誌登録");
    EXPECT_EQ(seen.icon, c.icon);
    QStringList sorted = c.buttons;
    sorted.sort();
    EXPECT_EQ(seen.buttons, sorted);
    EXPECT_EQ(seen.defaultButton, c.defaultButton);
    EXPECT_EQ(seen.text, QStringLiteral("本文\n二行目"));
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_TRUE(seen.modal);
    if (c.captionShown) {
      EXPECT_EQ(seen.title, QStringLiteral("書誌登録"));
    } else {
      // The plain display has no title of ours: the application's name.
      EXPECT_EQ(seen.title, QGuiApplication::applicationDisplayName());
    }
  }
}

TEST_F(MessageBoxesTest, ButtonsAnswerAndEscapeIsNoOrCancel) {
  struct Case {
    MsgKind kind;
    QString press;  // empty: Escape
    MsgAnswer answer;
  };
  const Case cases[] = {
      {MsgKind::kInfo, "OK", MsgAnswer::kOk},
      {MsgKind::kInfo, "", MsgAnswer::kOk},
      {MsgKind::kConfirm, "はい(&Y)", MsgAnswer::kYes},
      {MsgKind::kConfirm, "いいえ(&N)", MsgAnswer::kNo},
      {MsgKind::kConfirmCancel, "いいえ(&N)", MsgAnswer::kNo},
      {MsgKind::kConfirmCancel, "キャンセル", MsgAnswer::kCancel},
      {MsgKind::kConfirmCancel, "", MsgAnswer::kCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press.toStdString());
    SeenBox seen;
    AnswerNextBox(seen, c.press);
    EXPECT_EQ(boxes_.Show(c.kind, u"保存しますか？", u"確認"), c.answer);
    EXPECT_FALSE(seen.stayedOpen);
  }
}

// A Yes/No question ("現在のデータを登録しますか?" at close, say) is
// answered by its buttons only: Escape and the close button leave it open.
TEST_F(MessageBoxesTest, AYesNoQuestionTakesNoEscape) {
  SeenBox seen;
  AnswerNextBox(seen, "");
  EXPECT_EQ(boxes_.Show(MsgKind::kConfirm, u"現在のデータを登録しますか?", u"登録の確認"),
            MsgAnswer::kNo);
  EXPECT_TRUE(seen.stayedOpen);
}

TEST_F(MessageBoxesTest, MarkupInATextIsShownAsItIs) {
  SeenBox seen;
  AnswerNextBox(seen, "OK");
  boxes_.Show(MsgKind::kInfo, u"<a href=\"http://x\">書名</a> & <b>");
  EXPECT_EQ(seen.format, Qt::PlainText);
  EXPECT_EQ(seen.text, QStringLiteral("<a href=\"http://x\">書名</a> & <b>"));
}

TEST_F(MessageBoxesTest, BoxShownThroughTheModelFiresNoExitOrDeactivation) {
  Application app;
  TMainForm form(&app);
  FormView view(form);
  boxes_.SetParentWindow(&view);
  view.show();
  view.activateWindow();
  ProcessEvents();
  std::vector<std::string> events;
  form.Eznum->OnExit = [&] { events.push_back("Exit"); };
  form.Eznum->OnEnter = [&] { events.push_back("Enter"); };
  form.OnDeactivate = [&] { events.push_back("Deactivate"); };
  form.OnActivate = [&] { events.push_back("Activate"); };
  ASSERT_TRUE(form.Eznum->SetFocus());
  events.clear();

  SeenBox seen;
  bool modalWhileOpen = false;
  QTimer::singleShot(0, [&] { modalWhileOpen = app.ModalOpen(); });
  AnswerNextBox(seen, "はい(&Y)");
  MsgAnswer answer = app.ShowMessageBox(boxes_, MsgKind::kConfirm, u"登録しますか？", u"登録");
  ProcessEvents();
  EXPECT_EQ(answer, MsgAnswer::kYes);
  EXPECT_TRUE(modalWhileOpen);
  EXPECT_TRUE(events.empty()) << events.front();
  EXPECT_EQ(app.Focused(), form.Eznum);
  // The window gets its focus back on the field it had, with no event.
  EXPECT_EQ(view.focusWidget(), view.WidgetOf("Eznum"));
  view.activateWindow();
  ProcessEvents();
  EXPECT_TRUE(view.WidgetOf("Eznum")->hasFocus());
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(seen.title, QStringLiteral("登録"));
}

TEST(MessageBoxLookTest, TableOfKinds) {
  kvtest::QtApp();
  EXPECT_EQ(LookOf(MsgKind::kConfirm, u"c").escapeButton, QMessageBox::No);
  EXPECT_EQ(LookOf(MsgKind::kConfirmCancel, u"c").escapeButton, QMessageBox::Cancel);
  EXPECT_EQ(LookOf(MsgKind::kWarning, u"注意").title, QStringLiteral("注意"));
  EXPECT_EQ(LookOf(MsgKind::kInfo, u"無視される").title, QGuiApplication::applicationDisplayName());
  EXPECT_EQ(AnswerOf(QMessageBox::Yes), MsgAnswer::kYes);
  EXPECT_EQ(AnswerOf(QMessageBox::Ok), MsgAnswer::kOk);
}

}  // namespace
}  // namespace kv
