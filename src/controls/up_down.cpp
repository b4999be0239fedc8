#include "controls/up_down.h"

#include <algorithm>
#include <optional>

#include "controls/edits.h"
#include "platform/text.h"

namespace kv {

namespace {

// The associate's number as the platform reads it before a click: the
// whole text an optionally signed decimal between blanks; otherwise none.
std::optional<int64_t> WholeNumber(std::u16string_view text) {
  size_t i = 0, end = text.size();
  while (i < end && text[i] == u' ') ++i;
  while (end > i && text[end - 1] == u' ') --end;
  bool negative = false;
  if (i < end && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  if (i == end) return std::nullopt;
  int64_t value = 0;
  for (; i < end; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    value = std::min<int64_t>(value * 10 + (text[i] - u'0'), 1'000'000'000);
  }
  return negative ? -value : value;
}

}  // namespace

void UpDown::SetPosition(int position) {
  position = std::clamp(position, min_, max_);
  if (position_ != position) {
    position_ = position;
    Changed(ControlProperty::kPosition);
  }
  // Inside the associate's own key press the user is typing the number:
  // only the position follows, the text stays as typed.
  if (associate_ != nullptr && associate_->InKeyPress()) return;
  FollowPosition();
}

void UpDown::FollowPosition() {
  // A field that already reads as the position keeps its text, so that
  // leaving an empty field at position 0 does not write "0" into it.
  if (associate_ != nullptr && LeadingInt(associate_->Text()) != position_) WriteAssociate();
}

void UpDown::SetRange(int min, int max) {
  max = std::max(max, min);
  if (min_ == min && max_ == max) return;
  min_ = min;
  max_ = max;
  Changed(ControlProperty::kRange);
  int clamped = std::clamp(position_, min_, max_);
  if (clamped != position_) {
    position_ = clamped;
    Changed(ControlProperty::kPosition);
  }
}

void UpDown::SetIncrement(int increment) { increment_ = std::max(increment, 1); }

void UpDown::SetAssociate(Edit* edit) {
  if (associate_ == edit) return;
  associate_ = edit;
  Changed(ControlProperty::kRange);
  FollowPosition();
}

void UpDown::WriteAssociate() {
  if (associate_ != nullptr) associate_->SetText(IntText(position_));
}

bool UpDown::UserClickButton(UpDownButton button) {
  if (!AcceptsUserInput()) return false;
  int64_t start = position_;
  if (associate_ != nullptr) {
    if (std::optional<int64_t> typed = WholeNumber(associate_->Text())) start = *typed;
  }
  start = std::clamp<int64_t>(start, min_, max_);
  int64_t next = button == UpDownButton::kUp ? start + increment_ : start - increment_;
  lastButton_ = button;
  int position = static_cast<int>(std::clamp<int64_t>(next, min_, max_));
  if (position_ != position) {
    position_ = position;
    Changed(ControlProperty::kPosition);
  }
  WriteAssociate();
  Click();
  return true;
}

}  // namespace kv
