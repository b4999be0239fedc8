#pragma once
// Services for tests and for the headless driver: a clock that advances
// without sleeping, message boxes answered from a queue, a launcher that
// records every launch. They are test support (src/testing/, beside the
// driver), which the tests, the fuzz targets and the benchmarks link and
// the product never does.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace kv {

class ManualClock final : public Clock {
 public:
  explicit ManualClock(DateTime start = {2026, 4, 1, 9, 0, 0, 0}) : now_(start) {}
  DateTime Now() override { return now_; }
  // Advances the clock by MS without sleeping.
  void SleepMs(int64_t ms) override;
  void Set(const DateTime& t) { now_ = t; }
  int64_t SleptMs() const { return slept_; }
  int SleepCalls() const { return sleepCalls_; }

 private:
  DateTime now_;
  int64_t slept_ = 0;
  int sleepCalls_ = 0;
};

// Records every box shown and answers from a queue. A box shown with the
// queue empty is "unexpected": it is recorded there and answered kOk for an
// OK box and kNo for a question, so a test can fail on it.
class ScriptedMessageBoxes final : public MessageBoxes {
 public:
  struct Shown {
    MsgKind kind;
    std::u16string text;
    std::u16string caption;
    MsgAnswer answer;
  };
  MsgAnswer Show(MsgKind kind, std::u16string_view text,
                 std::u16string_view caption = {}) override;
  // Queues the answer of the next box. Plain OK boxes need no answer queued
  // when AUTO_OK is set (the default): they are recorded and answered kOk.
  void Answer(MsgAnswer answer) { answers_.push_back(answer); }
  void SetAutoOk(bool autoOk) { autoOk_ = autoOk; }

  const std::vector<Shown>& shown() const { return shown_; }
  const std::vector<Shown>& unexpected() const { return unexpected_; }
  size_t pendingAnswers() const { return answers_.size(); }
  void Clear() { shown_.clear(); unexpected_.clear(); answers_.clear(); }

 private:
  std::deque<MsgAnswer> answers_;
  std::vector<Shown> shown_;
  std::vector<Shown> unexpected_;
  bool autoOk_ = true;
};

// An overlay launch that started its program: where the real launcher
// would have ended the process.
struct OverlayLaunched {
  std::u16string program;
  std::vector<std::u16string> args;
};

// Records every launch. An overlay launch that does not fail records
// itself and answers kOverlayEndsNow: the program returns from it at once,
// and the headless driver ends the run there.

class RecordingLauncher final : public Launcher {
 public:
  enum class Kind { kOverlay, kWait, kDocument, kUrl };
  struct Launch {
    Kind kind;
    std::u16string program;
    std::vector<std::u16string> args;
  };
  int Overlay(std::u16string_view program, const std::vector<std::u16string>& args) override;
  int RunAndWait(std::u16string_view program, const std::vector<std::u16string>& args) override;
  int OpenDocument(std::u16string_view path) override;
  int OpenUrl(std::u16string_view url) override;

  // The next overlay launch fails (returns -1) instead of ending the run.
  void FailNextOverlay() { failNextOverlay_ = true; }
  // Every launch of PROGRAM fails from now on: the launch is recorded and
  // returns -1 (an overlay launch does not end the run). PROGRAM is the
  // text the program gave the launcher, or only its file name (the part
  // after the last "\"), compared without regard to letter case.
  void FailLaunchesOf(std::u16string program) { failing_.push_back(std::move(program)); }
  // Every launch fails from now on.
  void FailAllLaunches() { failAll_ = true; }
  void SetWaitExitCode(int code) { waitExitCode_ = code; }
  const std::vector<Launch>& launches() const { return launches_; }
  // The first overlay launch that answered kOverlayEndsNow; nothing while
  // none has.
  const std::optional<OverlayLaunched>& EndingOverlay() const { return ending_; }

 private:
  bool Fails(std::u16string_view program) const;

  std::vector<Launch> launches_;
  std::optional<OverlayLaunched> ending_;
  std::vector<std::u16string> failing_;
  bool failAll_ = false;
  bool failNextOverlay_ = false;
  int waitExitCode_ = 0;
};

class FixedSystemInfo final : public SystemInfo {
 public:
  FixedSystemInfo(std::u16string computer, std::u16string user, std::string workingFolder)
      : computer_(std::move(computer)), user_(std::move(user)), folder_(std::move(workingFolder)) {}
  std::u16string ComputerName() override { return computer_; }
  std::u16string UserName() override { return user_; }
  std::string WorkingFolder() override { return folder_; }

 private:
  std::u16string computer_, user_;
  std::string folder_;
};

}  // namespace kv
