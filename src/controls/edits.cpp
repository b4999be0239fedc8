/*
 * Turns keys, pastes and text set from code into one stored text with a caret and selection. User
 * edits end in InsertByUser or DeleteByUser, which store the text, place the caret, call
 * EditedByUser and then OnChange, so a handler sees the finished state. SetText is the path for
 * code and skips EditedByUser, MaxLength and ReadOnly. Stored positions can be stale, so the key
 * handlers clamp them before indexing the text. Memo keeps no line list: it splits the text on
 * demand and overrides just the keys that depend on lines.
 */
#include "controls/edits.h"

#include <algorithm>

#include "platform/text.h"

namespace kv {

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

int Len(const std::u16string& s) { return static_cast<int>(s.size()); }

// Units of the character that ends at POS (2 for a surrogate pair).
int UnitsBefore(const std::u16string& s, int pos) {
  // With "a" followed by a surrogate pair, pos 3 gives 2, so Backspace removes the whole pair. At
  // pos 0 the result is 0, which DeleteByUser treats as nothing to do.
  if (pos >= 2 && IsLow(s[pos - 1]) && IsHigh(s[pos - 2])) return 2;
  return pos > 0 ? 1 : 0;
}

int UnitsAfter(const std::u16string& s, int pos) {
  if (pos + 1 < Len(s) && IsHigh(s[pos]) && IsLow(s[pos + 1])) return 2;
  return pos < Len(s) ? 1 : 0;
}

int LineStartAt(const std::u16string& s, int pos) {
  while (pos > 0 && !IsBreak(s[pos - 1])) --pos;
  return pos;
}

int LineEndAt(const std::u16string& s, int pos) {
  while (pos < Len(s) && !IsBreak(s[pos])) ++pos;
  return pos;
}

}  // namespace

// ---- TextControl ----

void TextControl::SetText(std::u16string text) {
  // Setting the same text again leaves the caret and selection where they are.
  if (text == Text()) return;
  StoreText(std::move(text));
  selStart_ = Len(Text());
  selLength_ = 0;
  Changed(ControlProperty::kSelection);
  if (OnChange) OnChange();
}

void TextControl::SetReadOnly(bool readOnly) {
  if (readOnly_ == readOnly) return;
  readOnly_ = readOnly;
  Changed(ControlProperty::kReadOnly);
}

void TextControl::SetMaxLength(int maxLength) {
  // A negative limit becomes 0, meaning no limit. Text already longer than the new limit is not
  // cut.
  maxLength = std::max(maxLength, 0);
  if (maxLength_ == maxLength) return;
  maxLength_ = maxLength;
  Changed(ControlProperty::kMaxLength);
}

std::u16string TextControl::SelText() const {
  int len = Len(Text());
  // Being const, this clamps copies of the fields instead of calling ClampSelection.
  int start = std::clamp(selStart_, 0, len);
  int count = std::clamp(selLength_, 0, len - start);
  return Text().substr(start, count);
}

void TextControl::ClampSelection() {
  int len = Len(Text());
  selStart_ = std::clamp(selStart_, 0, len);
  selLength_ = std::clamp(selLength_, 0, len - selStart_);
}

void TextControl::SetSelStart(int start) { UserSetSelection(start, 0); }

void TextControl::SetSelLength(int length) { UserSetSelection(selStart_, length); }

void TextControl::SelectAll() { UserSetSelection(0, Len(Text())); }

// Accepts out-of-range values: in a text of 5 units, start 3 with length 10 becomes 3 and 2. The
// change is reported after clamping, and only if the result differs from the old selection.
void TextControl::UserSetSelection(int start, int length) {
  int oldStart = selStart_, oldLength = selLength_;
  selStart_ = start;
  selLength_ = length;
  ClampSelection();
  if (selStart_ != oldStart || selLength_ != oldLength) Changed(ControlProperty::kSelection);
}

void TextControl::InsertByUser(std::u16string_view text) {
  ClampSelection();
  std::u16string current = Text();
  std::u16string inserted(text);
  if (maxLength_ > 0) {
    // The selection is about to be replaced, so its units count as free: limit 10, 8 units present
    // and 3 selected leave room for 5.
    int room = maxLength_ - (Len(current) - selLength_);
    if (room <= 0) return;
    if (Len(inserted) > room) {
      // A cut right after a high surrogate would store half a character, so that unit is dropped
      // too.
      if (IsHigh(inserted[room - 1])) --room;
      inserted.resize(room);
    }
  }
  if (inserted.empty() && selLength_ == 0) return;
  current.replace(selStart_, selLength_, inserted);
  int caret = selStart_ + Len(inserted);
  // Must be compared before current is moved away. Typing "a" over a selected "a" moves the caret
  // but fires no OnChange.
  bool changed = current != Text();
  StoreText(std::move(current));
  UserSetSelection(caret, 0);
  if (!changed) return;
  EditedByUser();
  if (OnChange) OnChange();
}

// The start must already lie inside the text, because erase throws beyond the end; callers clamp
// first. A length of 0 arrives from Backspace at the start or Delete at the end.
void TextControl::DeleteByUser(int start, int length) {
  if (length <= 0) return;
  std::u16string current = Text();
  current.erase(start, length);
  StoreText(std::move(current));
  UserSetSelection(start, 0);
  EditedByUser();
  if (OnChange) OnChange();
}

void TextControl::DefaultKey(char16_t key) {
  if (!UserEditable()) return;
  ClampSelection();
  if (key == u'\b') {
    if (selLength_ > 0) {
      DeleteByUser(selStart_, selLength_);
    } else {
      int n = UnitsBefore(Text(), selStart_);
      DeleteByUser(selStart_ - n, n);
    }
  } else if (key == u'\r') {
    if (MultiLine()) InsertByUser(u"\r\n");
  } else if (key >= 0x20 && key != 0x7F) {
    InsertByUser(std::u16string_view(&key, 1));
  }
  // Other control characters (Tab, Esc, Ctrl+letter) are not text.
}

void TextControl::DefaultKeyDown(int vk, ShiftState) {
  ClampSelection();
  const std::u16string& s = Text();
  switch (vk) {
    case kVkLeft:
      // With a selection, Left and Right collapse it to its near edge without stepping further.
      UserSetSelection(selLength_ > 0 ? selStart_ : selStart_ - UnitsBefore(s, selStart_), 0);
      break;
    case kVkRight:
      UserSetSelection(selLength_ > 0 ? selStart_ + selLength_
                                      : selStart_ + UnitsAfter(s, selStart_), 0);
      break;
    case kVkHome:
      UserSetSelection(0, 0);
      break;
    case kVkEnd:
      UserSetSelection(Len(s), 0);
      break;
    case kVkDelete:
      if (!UserEditable()) break;
      if (selLength_ > 0) {
        DeleteByUser(selStart_, selLength_);
      } else {
        DeleteByUser(selStart_, UnitsAfter(s, selStart_));
      }
      break;
    default:
      break;
  }
}

// The result tells whether the paste reached the control, so a read-only control returns true with
// its text unchanged.
bool TextControl::UserPaste(std::u16string_view text) {
  if (!AcceptsUserInput() || !Focused()) return false;
  if (!MultiLine()) {
    size_t end = text.find_first_of(u"\r\n");
    if (end != std::u16string_view::npos) text = text.substr(0, end);
  }
  if (UserEditable()) InsertByUser(text);
  return true;
}

bool TextControl::UserReplaceText(std::u16string_view text) {
  if (!AcceptsUserInput()) return false;
  if (!MultiLine()) {
    size_t end = text.find_first_of(u"\r\n");
    if (end != std::u16string_view::npos) text = text.substr(0, end);
  }
  if (!UserEditable()) return true;
  // Selecting everything makes InsertByUser see the full MaxLength as room, whatever the old
  // text's length.
  selStart_ = 0;
  selLength_ = Len(Text());
  if (text.empty()) {
    DeleteByUser(0, selLength_);
  } else {
    InsertByUser(text);
  }
  return true;
}

// ---- Memo ----

int Memo::LineCount() const { return static_cast<int>(SplitLines(Text()).size()); }

// Splits the whole text on each call; a loop over many lines is cheaper with Lines().
std::u16string Memo::Line(int index) const {
  std::vector<std::u16string> lines = SplitLines(Text());
  if (index < 0 || index >= static_cast<int>(lines.size())) return {};
  return lines[index];
}

std::vector<std::u16string> Memo::Lines() const { return SplitLines(Text()); }

void Memo::SetLines(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (const std::u16string& line : lines) {
    text += line;
    text += u"\r\n";
  }
  SetText(std::move(text));
}

void Memo::AddLine(std::u16string_view line) {
  std::u16string text = Text();
  // A lone CR or LF also counts as a finished line. Adding "b" to "a" gives "a", CR LF, "b", CR
  // LF.
  if (!text.empty() && !IsBreak(text.back())) text += u"\r\n";
  text += line;
  text += u"\r\n";
  SetText(std::move(text));
}

void Memo::DefaultKeyDown(int vk, ShiftState shift) {
  ClampSelection();
  const std::u16string& s = Text();
  int caret = SelStart();
  int start = LineStartAt(s, caret);
  // The column is taken afresh from the caret at each key, so passing through a short line loses
  // the wider column.
  int column = caret - start;
  switch (vk) {
    case kVkHome:
      UserSetSelection(start, 0);
      return;
    case kVkEnd:
      UserSetSelection(LineEndAt(s, caret), 0);
      return;
    case kVkUp: {
      if (start == 0) return;
      int prevBreak = start - 1;
      // Steps back over both units of a CR LF. In "ab", CR LF, "cd" with the caret at 6, start is
      // 4 and column 2; prevBreak goes from 3 to 2, and the caret lands at 2.
      if (prevBreak > 0 && s[prevBreak] == u'\n' && s[prevBreak - 1] == u'\r') --prevBreak;
      int prevStart = LineStartAt(s, prevBreak);
      UserSetSelection(prevStart + std::min(column, prevBreak - prevStart), 0);
      return;
    }
    case kVkDown: {
      int end = LineEndAt(s, caret);
      if (end >= Len(s)) return;
      // In the same text with the caret at 1, end is 2 and next is 4, so the caret lands at 5. A
      // lone CR or LF is skipped as one unit.
      int next = end + ((s[end] == u'\r' && end + 1 < Len(s) && s[end + 1] == u'\n') ? 2 : 1);
      int nextEnd = LineEndAt(s, next);
      UserSetSelection(next + std::min(column, nextEnd - next), 0);
      return;
    }
    default:
      TextControl::DefaultKeyDown(vk, shift);
  }
}

}  // namespace kv
