/*
 * Shows the program's messages as modal Qt boxes and returns the user's answer. LookOf turns the
 * kind of message into a title, icon and set of buttons, Show builds the box from that and waits
 * for it to end, and AnswerOf turns the button clicked back into the model's terms. A box that is
 * not escapable can be left only through one of its buttons.
 */
#include "ui/qt_message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

#include "ui/qt_text.h"

namespace kv {
namespace {

// A box whose Escape and close button can be turned off.
class QuestionBox final : public QMessageBox {
 public:
  QuestionBox(QWidget* parent, bool escapable) : QMessageBox(parent), escapable_(escapable) {
    // Removing the hint only asks the window manager to drop the close button, so the handlers
    // below refuse Escape and close requests as well.
    if (!escapable_) setWindowFlag(Qt::WindowCloseButtonHint, false);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Swallowed here because QMessageBox would otherwise take the key as a click on the escape
    // button.
    if (!escapable_ && event->matches(QKeySequence::Cancel)) {
      event->accept();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    if (!escapable_) {
      event->ignore();
      return;
    }
    QMessageBox::closeEvent(event);
  }

 private:
  bool escapable_;
};

}  // namespace

MessageBoxLook LookOf(MsgKind kind, std::u16string_view caption) {
  MessageBoxLook look;
  look.title = ToQString(caption);
  switch (kind) {
    case MsgKind::kInfo:
      look.icon = QMessageBox::Information;
      // Information boxes carry the application's display name; the caption passed in is dropped.
      look.title = QGuiApplication::applicationDisplayName();
      break;
    case MsgKind::kWarning:
      look.icon = QMessageBox::Warning;
      break;
    case MsgKind::kError:
      look.icon = QMessageBox::Critical;
      break;
    case MsgKind::kConfirm:
      look.icon = QMessageBox::Question;
      look.buttons = QMessageBox::Yes | QMessageBox::No;
      look.defaultButton = QMessageBox::Yes;
      look.escapeButton = QMessageBox::No;
      // A plain yes or no question must be answered outright, so Escape does not stand for No.
      // With a Cancel button, as in the next case, Escape has a harmless meaning and stays on.
      look.escapable = false;
      break;
    case MsgKind::kConfirmCancel:
      look.icon = QMessageBox::Question;
      look.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      look.defaultButton = QMessageBox::Yes;
      look.escapeButton = QMessageBox::Cancel;
      break;
  }
  return look;
}

MsgAnswer AnswerOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Yes: return MsgAnswer::kYes;
    case QMessageBox::No: return MsgAnswer::kNo;
    case QMessageBox::Cancel: return MsgAnswer::kCancel;
    // Takes in Ok and also NoButton, the value Qt gives for a button that is not a standard one.
    default: return MsgAnswer::kOk;
  }
}

MsgAnswer QtMessageBoxes::Show(MsgKind kind, std::u16string_view text,
                               std::u16string_view caption) {
  MessageBoxLook look = LookOf(kind, caption);
  QuestionBox box(parent_.data(), look.escapable);
  box.setIcon(look.icon);
  box.setWindowTitle(look.title);
  // Messages quote fetched titles and file contents: never as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(ToQString(text));
  // The buttons must exist before the next two calls and the relabelling below, which look them up
  // by their standard value.
  box.setStandardButtons(look.buttons);
  box.setDefaultButton(look.defaultButton);
  box.setEscapeButton(look.escapeButton);
  struct Label {
    QMessageBox::StandardButton button;
    const char16_t* text;
  };
  static constexpr Label kLabels[] = {{QMessageBox::Ok, u"OK"},
                                      {QMessageBox::Yes, u"はい(&Y)"},
                                      {QMessageBox::No, u"いいえ(&N)"},
                                      {QMessageBox::Cancel, u"キャンセル"}};
  for (const Label& l : kLabels) {
    // button() gives null for a button this box does not have, so one table serves every kind.
    // Only the text changes; the standard value that AnswerOf reads stays the same. The "&" marks
    // the access key, Y for yes.
    if (QAbstractButton* b = box.button(l.button)) b->setText(QString::fromUtf16(l.text));
  }
  // With a parent only its window chain is blocked; without one there is no window to tie the box
  // to, so the whole application is.
  box.setWindowModality(parent_ != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  // No button was clicked, so the box counts as answered by its escape button: Cancel for
  // kConfirmCancel.
  if (clicked == nullptr) return AnswerOf(look.escapeButton);
  return AnswerOf(box.standardButton(clicked));
}

}  // namespace kv
