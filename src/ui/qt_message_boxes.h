#pragma once
// The message boxes as Qt dialogs. The core shows every box through the
// application object (Application::ShowMessageBox), which keeps the model
// quiet meanwhile; this is what it shows.
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <string_view>

#include "platform/services.h"

namespace kv {

// The look of one kind of box.
struct MessageBoxLook {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
  // Escape and the window's close button answer with this one, unless the
  // box cannot be escaped.
  QMessageBox::StandardButton escapeButton = QMessageBox::Ok;
  // A Yes/No question has no way out but its two buttons: Escape and the
  // close button do nothing (a slip of the key must not answer "No" to
  // "save the record?").
  bool escapable = true;
  QString title;
};

// The plain information display has one OK button and no title of ours
// (the application's name); warnings and errors have OK, their icon and
// the caption; confirmations Yes/No (and Cancel) with the question icon
// and the caption, Yes first and default. Escape answers Cancel where
// there is one and OK on an OK box; a Yes/No question takes no Escape.
MessageBoxLook LookOf(MsgKind kind, std::u16string_view caption);
// The answer of a box closed with BUTTON (a box closed otherwise answers
// with its escape button).
MsgAnswer AnswerOf(QMessageBox::StandardButton button);

class QtMessageBoxes final : public MessageBoxes {
 public:
  explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
  // The window the boxes are modal to.
  void SetParentWindow(QWidget* parent) { parent_ = parent; }

  // Blocks in the box's own event loop until it is answered. The text is
  // plain text (never markup).
  MsgAnswer Show(MsgKind kind, std::u16string_view text,
                 std::u16string_view caption = {}) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace kv
