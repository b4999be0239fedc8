// The small services: clock and date texts, scripted message boxes, the
// recording launcher, the launch-argument and web-address rules, the system
// names and the single-instance lock.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/date_time.h"
#include "platform/real_services.h"
#include "platform/services.h"
#include "platform/text.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "testing/test_services.h"

namespace kv {
namespace {

using kvtest::ScopedEnv;
using kvtest::TempDir;

namespace fs = std::filesystem;

// Compares all seven fields as they stand, without bringing them into range first. A result left
// as second 60 is therefore unequal to the next minute with second 0, so a missed carry makes the
// test fail.
bool Same(const DateTime& a, const DateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second && a.millisecond == b.millisecond;
}

// Text for failure messages only. The numbers aren't padded, so 9:00:06 on 1 April 2026 reads
// "2026-4-1 9:0:6.0".
std::string Show(const DateTime& t) {
  std::ostringstream os;
  os << t.year << '-' << t.month << '-' << t.day << ' ' << t.hour << ':' << t.minute << ':'
     << t.second << '.' << t.millisecond;
  return os.str();
}



// ---- Clock ----------------------------------------------------------------

TEST(ManualClockTest, SleepCarriesAcrossTheCalendar) {
  // Each row starts its own clock, sleeps once and names the exact result. From 31 January 2026,
  // 30 days lead through a 28-day February to 2 March. The February rows cover the leap-year rule:
  // 2024 and 2000 have a 29th, while 2023 and 1900 do not, 1900 being divisible by 100 but not by
  // 400.
  struct Case {
    DateTime start;
    // Must be 64 bits wide: 30 days are 2,592,000,000 ms, more than a 32-bit int holds. The LL
    // suffix in the rows keeps the multiplication itself from overflowing.
    int64_t ms;
    DateTime expected;
  } cases[] = {
      {{2026, 4, 30, 23, 59, 59, 500}, 500, {2026, 5, 1, 0, 0, 0, 0}},
      {{2026, 1, 31, 12, 0, 0, 0}, 30LL * 86'400'000, {2026, 3, 2, 12, 0, 0, 0}},
      {{2024, 2, 28, 23, 59, 59, 0}, 1000, {2024, 2, 29, 0, 0, 0, 0}},
      {{2024, 2, 29, 23, 59, 59, 0}, 1000, {2024, 3, 1, 0, 0, 0, 0}},
      {{2023, 2, 28, 23, 59, 59, 0}, 1000, {2023, 3, 1, 0, 0, 0, 0}},
      {{1900, 2, 28, 23, 59, 59, 0}, 1000, {1900, 3, 1, 0, 0, 0, 0}},
      {{2000, 2, 28, 23, 59, 59, 0}, 1000, {2000, 2, 29, 0, 0, 0, 0}},
      {{2025, 12, 31, 23, 59, 59, 999}, 1, {2026, 1, 1, 0, 0, 0, 0}},
      {{2024, 1, 1, 0, 0, 0, 0}, 366LL * 86'400'000, {2025, 1, 1, 0, 0, 0, 0}},
      {{2026, 4, 1, 9, 0, 0, 0}, 3'600'000 + 61'001, {2026, 4, 1, 10, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    ManualClock clock(c.start);
    clock.SleepMs(c.ms);
    EXPECT_TRUE(Same(clock.Now(), c.expected))
        << Show(c.start) << " + " << c.ms << " gave " << Show(clock.Now());
  }
}

TEST(ManualClockTest, CountsSleepsWithoutMovingBackwards) {
  ManualClock clock({2026, 4, 1, 9, 0, 0, 0});
  for (int i = 0; i < 6; ++i) clock.SleepMs(1000);
  clock.SleepMs(0);
  // Zero and negative sleeps are counted as calls but add no time. Six sleeps of 1000 ms plus
  // these two give 8 calls, 6000 ms slept and a clock at 9:00:06.
  clock.SleepMs(-5000);
  EXPECT_EQ(clock.SleepCalls(), 8);
  EXPECT_EQ(clock.SleptMs(), 6000);
  EXPECT_TRUE(Same(clock.Now(), {2026, 4, 1, 9, 0, 6, 0})) << Show(clock.Now());
}

TEST(ClockDateTest, AddMillisecondsBackwardsAndOutOfRangeFields) {
  // One millisecond back from midnight borrows through every field, including the day and month.
  // The step into February lands on the 29th because 2024 is a leap year.
  EXPECT_TRUE(Same(AddMilliseconds({2024, 3, 1, 0, 0, 0, 0}, -1), {2024, 2, 29, 23, 59, 59, 999}));
  EXPECT_TRUE(Same(AddMilliseconds({2026, 1, 1, 0, 0, 0, 0}, -1), {2025, 12, 31, 23, 59, 59, 999}));
  // Fields past their ranges carry as well (month 13, day 32).
  EXPECT_TRUE(Same(AddMilliseconds({2025, 13, 32, 0, 0, 0, 0}, 0), {2026, 2, 1, 0, 0, 0, 0}));
  // Huge steps stay inside the calendar instead of overflowing.
  EXPECT_EQ(AddMilliseconds({2026, 1, 1, 0, 0, 0, 0}, INT64_MAX).year, 9999);
  // INT64_MIN milliseconds is about 292 million years back, so the result is held at year 1, as
  // the opposite step is held at 9999. Only the year is checked for these two limits.
  EXPECT_EQ(AddMilliseconds({2026, 1, 1, 0, 0, 0, 0}, INT64_MIN).year, 1);
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
}

TEST(ClockTextTest, DateAndTimeTexts) {
  // The 999 ms must be cut off, not rounded: the time text ends in 07, not 08.
  DateTime t{2026, 4, 1, 9, 5, 7, 999};
  EXPECT_EQ(DateText8(t), u"20260401");
  EXPECT_EQ(TimeText(t), u"09:05:07");
  // A three-digit year is padded with a zero. Without it the text would have seven characters, and
  // such texts would no longer sort by date.
  EXPECT_EQ(DateText8({999, 12, 31, 23, 59, 59, 0}), u"09991231");
  EXPECT_EQ(TimeText({2026, 1, 1, 0, 0, 0, 0}), u"00:00:00");
}

TEST(SystemClockTest, NowIsTheLocalTime) {
  SystemClock clock;
  // The clock the service reads: time() may lag it by a tick (the kernel's
  // coarse clock), which near a second's end put NOW past AFTER.
  auto seconds = [] {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
  };
  // The reading order matters: the clock under test is read between two readings of the system
  // clock, so its value must fall within them however slowly the test runs.
  time_t before = seconds();
  DateTime now = clock.Now();
  time_t after = seconds();
  std::tm tm{};
  ::localtime_r(&before, &tm);
  // NOW lies between BEFORE and AFTER (normally the same second).
  DateTime low{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
  // LOW has lost its fraction of a second, so the upper bound is the start of the second following
  // AFTER. If both readings fall in second 5, the permitted range runs from 5.000 up to, but not
  // including, 6.000.
  DateTime high = AddMilliseconds(low, (after - before + 1) * 1000);
  // Tuples compare from left to right, so listing the fields from year down to millisecond gives
  // the order in time.
  auto key = [](const DateTime& d) {
    return std::make_tuple(d.year, d.month, d.day, d.hour, d.minute, d.second, d.millisecond);
  };
  EXPECT_LE(key(low), key(now)) << Show(now);
  EXPECT_LT(key(now), key(high)) << Show(now);
  clock.SleepMs(0);  // returns at once
}

// ---- Message boxes --------------------------------------------------------

TEST(ScriptedMessageBoxesTest, OkBoxesNeedNoAnswerAndQuestionsTakeTheQueue) {
  ScriptedMessageBoxes boxes;
  // The two answers are meant for the two questions below. The Info and error boxes in between
  // must not use them up, or Confirm would not get its kYes.
  boxes.Answer(MsgAnswer::kYes);
  boxes.Answer(MsgAnswer::kCancel);
  // Boxes are raised through the MessageBoxes interface, while the answers and the records are
  // handled on the scripted object itself.
  MessageBoxes& shown = boxes;
  EXPECT_EQ(shown.Info(u"設定の更新ができませんでした！"), MsgAnswer::kOk);
  EXPECT_TRUE(shown.Confirm(u"登録しますか?", u"確認"));
  EXPECT_EQ(shown.Show(MsgKind::kError, u"既に起動しています！\nタスクバーを確認して下さい。", u"確認"),
            MsgAnswer::kOk);
  EXPECT_EQ(shown.Show(MsgKind::kConfirmCancel, u"保存しますか?", u"終了"), MsgAnswer::kCancel);

  EXPECT_TRUE(boxes.unexpected().empty());
  EXPECT_EQ(boxes.pendingAnswers(), 0u);
  // Stops the test here if the count is wrong, because the lines below index into the list.
  ASSERT_EQ(boxes.shown().size(), 4u);
  const auto& error = boxes.shown()[2];
  EXPECT_EQ(error.kind, MsgKind::kError);
  EXPECT_EQ(error.text, u"既に起動しています！\nタスクバーを確認して下さい。");
  EXPECT_EQ(error.caption, u"確認");
  EXPECT_EQ(boxes.shown()[1].answer, MsgAnswer::kYes);
  EXPECT_EQ(boxes.shown()[0].caption, u"");
}

// Covers what happens when the queue and the box don't fit together. An answer the box cannot give
// is still taken off the queue, and the question falls back to kNo. With auto-OK on, an OK box
// takes only a queued kOk and leaves a kYes for a later question. With auto-OK off it uses up that
// kYes and is noted as unexpected.
TEST(ScriptedMessageBoxesTest, BoxesNobodyExpected) {
  struct Case {
    const char* what;
    bool autoOk;
    std::vector<MsgAnswer> queued;
    MsgKind kind;
    MsgAnswer answer;
    bool unexpected;
    // Answers still queued after the one box. In the row with kOk and kYes queued, the OK box
    // takes the first, which leaves 1.
    size_t left;
  } cases[] = {
      {"question, empty queue", true, {}, MsgKind::kConfirm, MsgAnswer::kNo, true, 0},
      {"yes/no/cancel, empty queue", true, {}, MsgKind::kConfirmCancel, MsgAnswer::kNo, true, 0},
      {"cancel is no answer of a yes/no box", true, {MsgAnswer::kCancel}, MsgKind::kConfirm,
       MsgAnswer::kNo, true, 0},
      {"ok is no answer of a question", true, {MsgAnswer::kOk}, MsgKind::kConfirm,
       MsgAnswer::kNo, true, 0},
      {"ok box, auto-OK off, empty queue", false, {}, MsgKind::kInfo, MsgAnswer::kOk, true, 0},
      {"ok box, auto-OK off, a question's answer next", false, {MsgAnswer::kYes},
       MsgKind::kWarning, MsgAnswer::kOk, true, 0},
      {"ok box, auto-OK off, ok queued", false, {MsgAnswer::kOk}, MsgKind::kInfo,
       MsgAnswer::kOk, false, 0},
      {"ok box takes a queued ok", true, {MsgAnswer::kOk, MsgAnswer::kYes}, MsgKind::kInfo,
       MsgAnswer::kOk, false, 1},
      {"ok box leaves a question's answer", true, {MsgAnswer::kYes}, MsgKind::kError,
       MsgAnswer::kOk, false, 1},
  };
  for (const auto& c : cases) {
    ScriptedMessageBoxes boxes;
    boxes.SetAutoOk(c.autoOk);
    for (MsgAnswer a : c.queued) boxes.Answer(a);
    EXPECT_EQ(boxes.Show(c.kind, u"text", u"caption"), c.answer) << c.what;
    EXPECT_EQ(boxes.unexpected().size(), c.unexpected ? 1u : 0u) << c.what;
    EXPECT_EQ(boxes.shown().size(), 1u) << c.what;
    EXPECT_EQ(boxes.pendingAnswers(), c.left) << c.what;
    if (c.unexpected) {
      EXPECT_EQ(boxes.unexpected()[0].text, u"text") << c.what;
    }
  }
}

TEST(ScriptedMessageBoxesTest, ClearForgetsEverything) {
  ScriptedMessageBoxes boxes;
  boxes.Answer(MsgAnswer::kYes);
  // This box takes the queued kYes, so the next one finds the queue empty and is noted as
  // unexpected. With the kNo queued after that, all three lists hold something before Clear is
  // called.
  boxes.Show(MsgKind::kConfirmCancel, u"a", u"b");
  boxes.Show(MsgKind::kConfirm, u"c", u"d");
  boxes.Answer(MsgAnswer::kNo);
  boxes.Clear();
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_TRUE(boxes.unexpected().empty());
  EXPECT_EQ(boxes.pendingAnswers(), 0u);
}

// ---- Recording launcher ---------------------------------------------------

TEST(RecordingLauncherTest, OverlayEndsTheRunUnlessToldToFail) {
  RecordingLauncher launcher;
  // Launches go through the Launcher interface; the settings and the records are reached through
  // the recorder.
  Launcher& l = launcher;
  l.RunAndWait(u"kv41branchenv.exe", {u"18", u"1"});
  EXPECT_FALSE(launcher.EndingOverlay());
  // The recorder cannot end the test process, so a successful overlay returns kOverlayEndsNow
  // instead. The earlier RunAndWait did not count as ending the run.
  EXPECT_EQ(l.Overlay(u"kv41order.exe", {u"37", u"zt"}), kOverlayEndsNow);
  ASSERT_TRUE(launcher.EndingOverlay());
  EXPECT_EQ(launcher.EndingOverlay()->program, u"kv41order.exe");
  EXPECT_EQ(launcher.EndingOverlay()->args, (std::vector<std::u16string>{u"37", u"zt"}));
  launcher.FailNextOverlay();
  EXPECT_EQ(l.Overlay(u"X:\\KV41\\Bin\\kv41autoupdate.exe", {u"6", u"1/19"}), -1);
  // Only the next one fails; the first launch that ended the run stays the
  // ending one.
  EXPECT_EQ(l.Overlay(u"kv41overdue.exe", {u"31", u"zt"}), kOverlayEndsNow);
  EXPECT_EQ(launcher.EndingOverlay()->program, u"kv41order.exe");

  // The overlay told to fail is recorded too: one waited launch and three overlays make four.
  ASSERT_EQ(launcher.launches().size(), 4u);
  EXPECT_EQ(launcher.launches()[0].kind, RecordingLauncher::Kind::kWait);
  EXPECT_EQ(launcher.launches()[1].kind, RecordingLauncher::Kind::kOverlay);
  EXPECT_EQ(launcher.launches()[2].program, u"X:\\KV41\\Bin\\kv41autoupdate.exe");
  EXPECT_EQ(launcher.launches()[3].args, (std::vector<std::u16string>{u"31", u"zt"}));
}

// A program named to fail fails at every launch, by its whole text or its
// file name in any letter case; the launch is still recorded.
TEST(RecordingLauncherTest, NamedProgramsOrAllLaunchesFail) {
  RecordingLauncher launcher;
  Launcher& l = launcher;
  launcher.FailLaunchesOf(u"KV41School.exe");
  launcher.FailLaunchesOf(u"kv41order.exe");
  // The folder and the letter case differ from the name given to FailLaunchesOf, yet the launch
  // fails because the file names match.
  EXPECT_EQ(l.Overlay(u"D:\\KV41\\Bin\\kv41school.exe", {u"14", u"4"}), -1);
  EXPECT_EQ(l.Overlay(u"kv41order.exe", {u"37", u"zt"}), -1);
  // The repeat shows that a failure set by name lasts, unlike FailNextOverlay, which is used up by
  // one launch.
  EXPECT_EQ(l.Overlay(u"kv41order.exe", {u"37", u"zt"}), -1);
  EXPECT_EQ(l.RunAndWait(u"kv41school.exe", {}), -1);
  // A name that only ends like a failing one starts.
  EXPECT_EQ(l.Overlay(u"D:\\KV41\\Bin\\xkv41order.exe", {}), kOverlayEndsNow);
  EXPECT_EQ(l.RunAndWait(u"kv41branchenv.exe", {}), 0);
  EXPECT_EQ(launcher.launches().size(), 6u);

  // From here on documents and web pages fail as well as programs. The four refused calls are
  // still recorded, taking the count from 6 to 10.
  launcher.FailAllLaunches();
  EXPECT_EQ(l.Overlay(u"D:\\KV41\\Bin\\kv41autoupdate.exe", {u"6", u"1/19"}), -1);
  EXPECT_EQ(l.RunAndWait(u"kv41branchenv.exe", {}), -1);
  EXPECT_EQ(l.OpenDocument(u"X:\\KV41\\manual.pdf"), -1);
  EXPECT_EQ(l.OpenUrl(u"https://example.org/"), -1);
  EXPECT_EQ(launcher.launches().size(), 10u);
}

TEST(RecordingLauncherTest, WaitDocumentsAndPages) {
  RecordingLauncher launcher;
  // The exit code set here applies to RunAndWait only; opening a document or a page still returns
  // 0.
  launcher.SetWaitExitCode(3);
  EXPECT_EQ(launcher.RunAndWait(u"kv41branchenv.exe", {u"18", u"5"}), 3);
  EXPECT_EQ(launcher.OpenDocument(u"X:\\KV41\\マニュアル\\Kuravelの分類記号について.pdf"), 0);
  EXPECT_EQ(launcher.OpenUrl(u"https://example.org/Manual41/kv41bibentry.pdf"), 0);
  EXPECT_EQ(launcher.OpenUrl(u"file:///etc/passwd"), -1);
  ASSERT_EQ(launcher.launches().size(), 3u);  // the refused address is no launch
  EXPECT_EQ(launcher.launches()[1].kind, RecordingLauncher::Kind::kDocument);
  EXPECT_EQ(launcher.launches()[2].kind, RecordingLauncher::Kind::kUrl);
  EXPECT_EQ(launcher.launches()[2].program, u"https://example.org/Manual41/kv41bibentry.pdf");
}

// ---- Launch arguments and web addresses -----------------------------------

TEST(LauncherArgsTest, ArgumentTextSplitsAtBlanks) {
  // Blanks and tabs separate arguments, and runs of them, also at either end, produce no empty
  // ones. A slash does not split: "6 1/19/0/0/0" gives two arguments.
  struct Case {
    std::u16string text;
    std::vector<std::u16string> args;
  } cases[] = {
      {u"37 zt", {u"37", u"zt"}},
      {u"6 1/19/0/0/0", {u"6", u"1/19/0/0/0"}},
      {u"55", {u"55"}},
      {u"", {}},
      {u"   ", {}},
      {u"  28   14 ", {u"28", u"14"}},
      {u"18\t3", {u"18", u"3"}},
      {u"\"a b\"", {u"\"a", u"b\""}},  // no quoting: the suite's texts use none
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLaunchArgs(c.text), c.args) << ToUtf8(c.text);
}

TEST(LauncherUrlTest, OnlyAbsoluteHttpAddressesOpen) {
  // The scheme may be in any letter case, a port is allowed, and a query may follow the host
  // without a slash between them.
  const char16_t* accepted[] = {
      u"https://example.org/Manual41/kv41bibentry.pdf",
      u"http://127.0.0.1:8080/books/R100000002-I000001?x=%E6%9B%B8&y=1#top",
      u"HTTPS://EXAMPLE.ORG",
      u"https://example.org?q=1",
  };
  const char16_t* refused[] = {
      u"file:///etc/passwd",
      u"javascript:alert(1)",
      u"ftp://example.org/data/",
      u"",
      u"https://",
      u"https:///etc/passwd",
      u"http://:80/",
      u"http:example.org",
      u"//example.org/",
      u"mailto:someone@example.org",
      u"https://exa mple.org/",
      u"https://example.org/\n",
      u"https://example.org/\x7f",
      u"https://例え.jp/",
      u" https://example.org/",
      u"-https://example.org/",
  };
  for (auto url : accepted) EXPECT_TRUE(IsOpenableWebUrl(url)) << ToUtf8(url);
  for (auto url : refused) EXPECT_FALSE(IsOpenableWebUrl(url)) << ToUtf8(url);
}

// ---- System names ---------------------------------------------------------

TEST(SystemInfoTest, NamesAndFolderComeFromTheSystem) {
  PosixSystemInfo info;
  char host[HOST_NAME_MAX + 1] = {};
  // One byte less than the buffer is offered, so the last zero stays in place even if the system
  // cuts the name without terminating it.
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(info.ComputerName(), host[0] ? FromUtf8(host) : std::u16string(u"----"));
  // A user id may have no entry in the user database, for example in a container. The exact name
  // is then not compared, but UserName must still return something.
  passwd* pw = ::getpwuid(::geteuid());
  if (pw != nullptr) {
    EXPECT_EQ(info.UserName(), FromUtf8(pw->pw_name));
  }
  EXPECT_FALSE(info.UserName().empty());
  EXPECT_EQ(info.WorkingFolder(), fs::current_path().string());
}

// ---- Single instance ------------------------------------------------------

constexpr char kGuardName[] = "kv41bibentry";

// Tries the lock from a separate process and hands the result back as the exit code. Exit codes
// carry eight bits, so the Result values must stay between 0 and 255. The lock is gone again once
// the child has ended.
KV_CHILD("instance-acquire", args) {
  FlockInstanceGuard guard(args.at(0));
  return static_cast<int>(guard.Acquire(kGuardName));
}

KV_CHILD("instance-acquire-and-die", args) {
  FlockInstanceGuard guard(args.at(0));
  // The codes 3 and 4 differ from the 137 the parent expects, so a child that failed to get the
  // lock, or outlived the signal, is not taken for one that was killed.
  if (guard.Acquire(kGuardName) != InstanceGuard::Result::kFirst) return 3;
  ::kill(::getpid(), SIGKILL);  // ends without any cleanup of ours
  return 4;
}

constexpr int kFirst = static_cast<int>(InstanceGuard::Result::kFirst);
constexpr int kAlreadyRunning = static_cast<int>(InstanceGuard::Result::kAlreadyRunning);

TEST(InstanceGuardTest, SecondCopyIsRefusedWhileTheFirstRuns) {
  TempDir dir;
  {
    // The inner scope sets the lifetime of the lock: when it closes, the guard is destroyed and
    // the lock is released, which the last check of this test relies on.
    FlockInstanceGuard first(dir.path());
    ASSERT_EQ(first.Acquire(kGuardName), InstanceGuard::Result::kFirst);
    EXPECT_EQ(first.Acquire(kGuardName), InstanceGuard::Result::kFirst);  // already ours
    EXPECT_EQ(kvtest::WaitChild(kvtest::StartChild("instance-acquire", {dir.path()})),
              kAlreadyRunning);
    // A second guard object is refused even within the same process. A flock lock belongs to the
    // open file description, not to the process, so a separate open of the file conflicts with the
    // first.
    FlockInstanceGuard again(dir.path());
    EXPECT_EQ(again.Acquire(kGuardName), InstanceGuard::Result::kAlreadyRunning);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "kv41bibentry.lock").c_str(), &st), 0);
    // The mask keeps every permission bit except read and write for the owner. A file with mode
    // 0644 would leave 044 here and fail.
    EXPECT_EQ(st.st_mode & 0777 & ~0600, 0u);
  }
  EXPECT_EQ(kvtest::WaitChild(kvtest::StartChild("instance-acquire", {dir.path()})), kFirst);
}

TEST(InstanceGuardTest, KernelReleasesTheLockOfADeadProcess) {
  TempDir dir;
  // Waiting for the child first makes sure it is dead, so its descriptors are closed before this
  // process tries the lock.
  EXPECT_EQ(kvtest::WaitChild(kvtest::StartChild("instance-acquire-and-die", {dir.path()})),
            128 + SIGKILL);
  FlockInstanceGuard guard(dir.path());
  EXPECT_EQ(guard.Acquire(kGuardName), InstanceGuard::Result::kFirst);
}

// kNoGuard is a result of its own, so a caller can tell a lock file that cannot be used from a
// copy that is already running.
TEST(InstanceGuardTest, UnusableLockFileMeansNoGuard) {
  TempDir dir;
  EXPECT_EQ(FlockInstanceGuard(dir / "missing").Acquire(kGuardName),
            InstanceGuard::Result::kNoGuard);
  // The name must be a plain file name: a slash, "." or ".." would point at a folder or away from
  // the intended place.
  for (const char* name : {"", ".", "..", "a/b"})
    EXPECT_EQ(FlockInstanceGuard(dir.path()).Acquire(name), InstanceGuard::Result::kNoGuard)
        << name;

  // A symbolic link at the lock path is not followed: its target is neither
  // created nor touched.
  TempDir link;
  fs::create_symlink(link / "target", link / "kv41bibentry.lock");
  EXPECT_EQ(FlockInstanceGuard(link.path()).Acquire(kGuardName), InstanceGuard::Result::kNoGuard);
  EXPECT_FALSE(fs::exists(link / "target"));
  { std::ofstream(link / "target") << "keep"; }
  // The same link is tried again now that its target exists, since opening a dangling link and
  // opening a valid one can behave differently. The text "keep" must survive, which rules out
  // truncation or writing through the link.
  EXPECT_EQ(FlockInstanceGuard(link.path()).Acquire(kGuardName), InstanceGuard::Result::kNoGuard);
  std::ifstream in(link / "target");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");

  TempDir folder;
  fs::create_directory(folder / "kv41bibentry.lock");
  EXPECT_EQ(FlockInstanceGuard(folder.path()).Acquire(kGuardName),
            InstanceGuard::Result::kNoGuard);

  // Opening a FIFO can block until another process opens its other end, so this also shows that
  // Acquire returns instead of hanging.
  TempDir fifo;
  ASSERT_EQ(::mkfifo((fifo / "kv41bibentry.lock").c_str(), 0600), 0);
  EXPECT_EQ(FlockInstanceGuard(fifo.path()).Acquire(kGuardName), InstanceGuard::Result::kNoGuard);
}

TEST(InstanceGuardTest, LockPathIsPerUserInTheRuntimeFolder) {
  // Built without a folder, the guard works out the path at each LockPath call. That is why one
  // object can give different answers as the environment changes below.
  FlockInstanceGuard guard;
  {
    ScopedEnv env("XDG_RUNTIME_DIR", "/run/user/1234");
    EXPECT_EQ(guard.LockPath(kGuardName), "/run/user/1234/kv41bibentry.lock");
  }
  // The folder /tmp is shared by all users, so the user id is part of the file name. For user 1000
  // the path is /tmp/kv41bibentry-1000.lock.
  const std::string fallback = "/tmp/kv41bibentry-" + std::to_string(::geteuid()) + ".lock";
  {
    ScopedEnv env("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(guard.LockPath(kGuardName), fallback);
  }
  {
    // A relative folder is ignored. It would depend on the working folder, and two copies started
    // from different places would lock different files.
    ScopedEnv env("XDG_RUNTIME_DIR", "relative/dir");
    EXPECT_EQ(guard.LockPath(kGuardName), fallback);
  }
}

TEST(InstanceGuardTest, LaunchedProgramsDoNotInheritTheLock) {
  TempDir dir;
  FlockInstanceGuard guard(dir.path());
  ASSERT_EQ(guard.Acquire(kGuardName), InstanceGuard::Result::kFirst);
  {
    // The scope closes the script before it is launched; Linux refuses to execute a file that is
    // still open for writing.
    std::ofstream script(dir / "listfds");
    // In the script $$ is the shell's own process id, so the listing shows the descriptors the
    // launched program received. The long format prints the file each one points to, which the
    // searches below need.
    script << "#!/bin/sh\nls -l /proc/$$/fd > \"$1\"\n";
  }
  fs::permissions(dir / "listfds", fs::perms::owner_all);
  // A descriptor opened without close-on-exec shows that the listing would
  // reveal an inherited one.
  int inherited = ::open((dir / "inherited.txt").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(inherited, 0);

  // No drive map is needed, because a bare program name is looked up in the working folder.
  PosixLauncher launcher(dir.path(), nullptr);
  EXPECT_EQ(launcher.RunAndWait(u"listfds", {FromUtf8(dir / "fds.txt")}), 0);
  ::close(inherited);
  std::ifstream in(dir / "fds.txt");
  std::string listing(std::istreambuf_iterator<char>(in), {});
  // This check gives the next one its meaning: an empty or failed listing would not contain the
  // lock file either.
  EXPECT_NE(listing.find("inherited.txt"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("kv41bibentry.lock"), std::string::npos) << listing;
}

}  // namespace
}  // namespace kv
