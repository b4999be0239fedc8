#pragma once
// The text-entry controls: the shared editing of Edit, Memo and ComboBox.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/control.h"

namespace kv {

// Text with a caret and a selection (SelStart, SelLength in UTF-16 units).
// Setting the text from code fires OnChange when the text changes, and puts
// the caret at the end. The user's keys (Control::UserKey) insert at the
// caret after OnKeyPress; MaxLength limits only what the user types or
// pastes; ReadOnly keeps the text but still fires OnKeyPress.
class TextControl : public Control {
 public:
  explicit TextControl(const ControlInit& init) : Control(init) {}

  std::function<void()> OnChange;

  void SetText(std::u16string text) override;

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  int MaxLength() const { return maxLength_; }  // 0: no limit
  void SetMaxLength(int maxLength);

  int SelStart() const { return selStart_; }
  int SelLength() const { return selLength_; }
  std::u16string SelText() const;
  void SetSelStart(int start);  // collapses the selection
  void SetSelLength(int length);
  void SelectAll();

  // The window reports where the user put the caret or selection.
  void UserSetSelection(int start, int length);
  // Paste: replaces the selection with TEXT (a single-line control takes
  // the first line only). No KeyPress, as on the platform.
  bool UserPaste(std::u16string_view text);
  // The user replaced the whole text (drag and drop, undo).
  bool UserReplaceText(std::u16string_view text);

 protected:
  void DefaultKey(char16_t key) override;
  void DefaultKeyDown(int vk, ShiftState shift) override;
  // Enter inserts CR LF (Memo) or is not text (Edit, ComboBox).
  virtual bool MultiLine() const { return false; }
  // Whether the user's keys edit the text at all.
  virtual bool UserEditable() const { return !readOnly_; }
  // Called after every text change the user made.
  virtual void EditedByUser() {}
  // Replaces the selection with TEXT as the user's edit; fires OnChange.
  void InsertByUser(std::u16string_view text);
  void DeleteByUser(int start, int length);
  void ClampSelection();
  // A follower that shows the new text reads a selection inside it.
  void TextStored() override { ClampSelection(); }

 private:
  bool readOnly_ = false;
  int maxLength_ = 0;
  int selStart_ = 0;
  int selLength_ = 0;
};

// A single-line edit.
class Edit : public TextControl {
 public:
  static constexpr ControlKind kKind = ControlKind::kEdit;
  explicit Edit(const ControlInit& init) : TextControl(init) {}

  // As the platform's single-line edit: the focus arriving from the
  // keyboard or from code selects the whole text, so what is typed next
  // replaces it; a mouse press leaves the caret where it was put.
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool autoSelect) { autoSelect_ = autoSelect; }

 protected:
  void FocusArrived(bool byMouse) override {
    if (autoSelect_ && !byMouse) SelectAll();
  }

 private:
  bool autoSelect_ = true;
};

// A plain-text memo. Its text holds lines separated by CR LF.
class Memo : public TextControl {
 public:
  static constexpr ControlKind kKind = ControlKind::kMemo;
  explicit Memo(const ControlInit& init) : TextControl(init) {}

  int LineCount() const;
  std::u16string Line(int index) const;  // empty outside 0..LineCount()-1
  std::vector<std::u16string> Lines() const;
  // Each line followed by CR LF.
  void SetLines(const std::vector<std::u16string>& lines);
  // Appends LINE and CR LF (after a CR LF when the text does not end with one).
  void AddLine(std::u16string_view line);
  void ClearLines() { SetText(u""); }

 protected:
  bool MultiLine() const override { return true; }
  void DefaultKeyDown(int vk, ShiftState shift) override;
};

}  // namespace kv
