#include "testing/test_services.h"

#include "platform/date_time.h"
#include "platform/text.h"

namespace kv {

void ManualClock::SleepMs(int64_t ms) {
  ++sleepCalls_;
  if (ms <= 0) return;
  slept_ += ms;
  now_ = AddMilliseconds(now_, ms);
}

namespace {

bool IsQuestion(MsgKind kind) {
  return kind == MsgKind::kConfirm || kind == MsgKind::kConfirmCancel;
}

bool Fits(MsgKind kind, MsgAnswer answer) {
  switch (kind) {
    case MsgKind::kConfirm:
      return answer == MsgAnswer::kYes || answer == MsgAnswer::kNo;
    case MsgKind::kConfirmCancel:
      return answer == MsgAnswer::kYes || answer == MsgAnswer::kNo ||
             answer == MsgAnswer::kCancel;
    default:
      return answer == MsgAnswer::kOk;
  }
}

}  // namespace

// An OK box takes a queued kOk when one is next; otherwise, with auto-OK,
// it is answered kOk and leaves the queue alone, so a script need only
// queue the answers of its questions. Every other box takes the next
// answer; a box with nothing queued, or whose queued answer is not one of
// its buttons, is unexpected and gets the harmless answer (kOk, or kNo for
// a question).
MsgAnswer ScriptedMessageBoxes::Show(MsgKind kind, std::u16string_view text,
                                     std::u16string_view caption) {
  const MsgAnswer fallback = IsQuestion(kind) ? MsgAnswer::kNo : MsgAnswer::kOk;
  Shown box{kind, std::u16string(text), std::u16string(caption), fallback};
  bool expected = false;
  if (!IsQuestion(kind) && !answers_.empty() && answers_.front() == MsgAnswer::kOk) {
    answers_.pop_front();
    expected = true;
  } else if (!IsQuestion(kind) && autoOk_) {
    expected = true;
  } else if (!answers_.empty()) {
    MsgAnswer answer = answers_.front();
    answers_.pop_front();
    if (Fits(kind, answer)) {
      box.answer = answer;
      expected = true;
    }
  }
  shown_.push_back(box);
  if (!expected) unexpected_.push_back(box);
  return box.answer;
}

bool RecordingLauncher::Fails(std::u16string_view program) const {
  if (failAll_) return true;
  const size_t slash = program.rfind(u'\\');
  const std::u16string_view file =
      slash == std::u16string_view::npos ? program : program.substr(slash + 1);
  for (const std::u16string& failing : failing_) {
    if (LowerSimple(failing) == LowerSimple(program) || LowerSimple(failing) == LowerSimple(file)) {
      return true;
    }
  }
  return false;
}

int RecordingLauncher::Overlay(std::u16string_view program,
                               const std::vector<std::u16string>& args) {
  launches_.push_back({Kind::kOverlay, std::u16string(program), args});
  if (failNextOverlay_ || Fails(program)) {
    failNextOverlay_ = false;
    return -1;
  }
  if (!ending_) ending_ = OverlayLaunched{std::u16string(program), args};
  return kOverlayEndsNow;
}

int RecordingLauncher::RunAndWait(std::u16string_view program,
                                  const std::vector<std::u16string>& args) {
  launches_.push_back({Kind::kWait, std::u16string(program), args});
  return Fails(program) ? -1 : waitExitCode_;
}

int RecordingLauncher::OpenDocument(std::u16string_view path) {
  launches_.push_back({Kind::kDocument, std::u16string(path), {}});
  return Fails(path) ? -1 : 0;
}

// A refused address is not recorded: it is no launch, exactly as the real
// launcher starts nothing for it.
int RecordingLauncher::OpenUrl(std::u16string_view url) {
  if (!IsOpenableWebUrl(url)) return -1;
  launches_.push_back({Kind::kUrl, std::u16string(url), {}});
  return Fails(url) ? -1 : 0;
}

}  // namespace kv
