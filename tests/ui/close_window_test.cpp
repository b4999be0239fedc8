// The close in the real window: the flush of the pending web-holdings lines
// runs its merges, status marks (with their lock waits) and pauses off the
// window's thread, so the window keeps painting with the panel
// "サーバーに所蔵を記録中です・・・" up, and the form changes only on the
// window's thread.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QEvent>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "registers/websyozou.h"
#include "startup/spine_fixture.h"
#include "ui/form_view.h"
#include "ui/qt_app.h"
#include "ui/qt_busy_waiter.h"

namespace kv {
namespace {

using namespace std::chrono_literals;

constexpr std::u16string_view kBuckets[] = {u"Z:\\DATA\\gh\\ef\\0d", u"Z:\\DATA\\gh\\ef\\0e"};
constexpr char kOtherSchoolLine[] = "abcdefgh,000900,002,0012,30\r\n";

// Another writer holding the buckets (an advisory lock, as a merge takes)
// until the window has painted the sending panel: a merge waits for it as
// for a slow share. When no paint comes the buckets are let go after a
// while all the same, so that a window that does not paint fails the test
// instead of hanging it.
class BucketsHeldUntilPainted final : public QObject {
 public:
  BucketsHeldUntilPainted(QWidget* panel, const std::vector<std::string>& hostPaths)
      : panel_(panel) {
    for (const std::string& path : hostPaths) {
      const int fd = ::open(path.c_str(), O_RDWR);
      if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) held_.push_back(fd);
    }
    panel_->installEventFilter(this);
    watchdog_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      if (!released_.wait_for(lock, 3s, [this] { return held_.empty(); })) {
        releasedByTimeout = true;
        ReleaseLocked();
      }
    });
  }
  ~BucketsHeldUntilPainted() override {
    {
      std::lock_guard lock(mutex_);
      ReleaseLocked();
    }
    released_.notify_all();
    watchdog_.join();
    panel_->removeEventFilter(this);
  }
  int HeldCount() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(held_.size());
  }

  int paints = 0;                  // of the panel while the buckets were held
  bool panelShownAtEachPaint = true;
  bool releasedByTimeout = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == panel_ && event->type() == QEvent::Paint) {
      std::lock_guard lock(mutex_);
      if (!held_.empty()) {
        ++paints;
        panelShownAtEachPaint = panelShownAtEachPaint && panel_->isVisible();
        ReleaseLocked();
        released_.notify_all();
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void ReleaseLocked() {
    for (int fd : held_) ::close(fd);
    held_.clear();
  }

  QWidget* panel_;
  std::mutex mutex_;
  std::condition_variable released_;
  std::vector<int> held_;
  std::thread watchdog_;
};

// Every change of the form and of the application, by the thread it came on.
class ThreadWatch final : public ControlObserver, public ApplicationObserver {
 public:
  void OnChanged(Control& control, ControlProperty property) override {
    Note();
    if (control.Name() == "Lhaitawait" && property == ControlProperty::kVisible &&
        control.Visible()) {
      ++waitSignShown;
    }
  }
  void OnApplicationChanged(AppProperty) override { Note(); }

  const std::thread::id windowThread = std::this_thread::get_id();
  int changes = 0;
  int offThread = 0;
  int waitSignShown = 0;

 private:
  void Note() {
    ++changes;
    if (std::this_thread::get_id() != windowThread) ++offThread;
  }
};

class CloseWindowTest : public kvtest::SpineFixture {
 protected:
  void SetUp() override {
    kvtest::QtApp();
    WriteCleanTree();
    UseLockLevel3();
    for (int n : {5, 6}) RegisterRecord(n, u",$v123,$T1夏の庭,$$", u",$v123,$G原簿7,$$");
    std::filesystem::create_directories(d().Dosdevices() + "/z:/DATA/gh/ef");
    // The automatic batch to the shared drive Z:.
    Setting(u"web_kyouyuu_env.txt", {u"1,0", u"2,Z", u"3,2", u"4,10", u"5,12,north"});
    Folder(u"C:\\KV41TMP");
    for (std::u16string_view bucket : kBuckets) {
      ASSERT_EQ(d().Files().ReplaceWhole(bucket, kOtherSchoolLine), FileStatus::kOk);
    }
    // Another terminal holds the status block's lock: each mark waits.
    Write(u"E:\\KURAVELGYO\\HAITA41\\kzflag410_H.txt", {u"99"});
    ASSERT_TRUE(d().Start({u"19"}));
    ASSERT_EQ(program().websyozou.websyozouMode, 2);
    d().Form().LBwebikkatu->Items().Assign({u"Z:\\DATA\\gh\\ef\\0d,abcdefgh,000005,007,0012,10",
                                            u"Z:\\DATA\\gh\\ef\\0e,abcdefgh,000006,007,0012,30"});
    program().services().waiter = &waiter_;
    view_ = std::make_unique<FormView>(d().Form());
    view_->show();
    view_->ResizeClient(QSize(915, 650));
    kvtest::ProcessEvents();
  }
  void TearDown() override { view_.reset(); }

  std::string Bytes(std::u16string_view path) {
    std::string bytes;
    d().Files().ReadWhole(path, bytes);
    return bytes;
  }

  QtBusyWaiter waiter_;
  std::unique_ptr<FormView> view_;
};

TEST_F(CloseWindowTest, TheWindowPaintsWhileTheFlushWaitsForSlowMerges) {
  std::vector<std::string> hostPaths;
  for (std::u16string_view bucket : kBuckets) hostPaths.push_back(*d().Files().HostPath(bucket));
  QWidget* panel = view_->WidgetOf("Pwebsousin");
  ASSERT_NE(panel, nullptr);
  ASSERT_FALSE(panel->isVisible());
  BucketsHeldUntilPainted held(panel, hostPaths);
  ASSERT_EQ(held.HeldCount(), 2);
  ThreadWatch watch;
  d().Form().AddObserver(&watch);
  d().App().AddObserver(&watch);

  ASSERT_TRUE(d().Close());
  d().Form().RemoveObserver(&watch);
  d().App().RemoveObserver(&watch);

  // The merges waited until the window had painted the panel.
  EXPECT_FALSE(held.releasedByTimeout);
  EXPECT_GE(held.paints, 1);
  EXPECT_TRUE(held.panelShownAtEachPaint);
  // The lock waits of the marks showed the waiting sign, and the form
  // changed on the window's thread only.
  EXPECT_GE(watch.waitSignShown, 2);
  EXPECT_GT(watch.changes, 0);
  EXPECT_EQ(watch.offThread, 0);
  // The flush did what it does without a window.
  EXPECT_EQ(Bytes(kBuckets[0]),
            std::string(kOtherSchoolLine) + "abcdefgh,000005,007,0012,10\r\n");
  EXPECT_EQ(Bytes(kBuckets[1]),
            std::string(kOtherSchoolLine) + "abcdefgh,000006,007,0012,30\r\n");
  EXPECT_EQ(Bytes(kWebsyozouPendingPath), "");
}

}  // namespace
}  // namespace kv
