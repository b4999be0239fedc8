/*
 * Exercises the lock on an accession number with real lock files in a temporary drive tree, where
 * the bytes of a lock file name the terminal holding it. The scripted message boxes supply the
 * answers and record what was shown.
 */
#include "store/record_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formats/haita_lock.h"
#include "formats/store_fixture.h"
#include "program/program.h"
#include "testing/test_services.h"

namespace {

class RecordLockTest : public kvtest::StoreFixture {
 protected:
  std::string LockBytes(std::u16string_view name) { return tree.ReadHost(LockPath(name)); }
};

TEST_F(RecordLockTest, StaleRecordLockTakenOverAfterTheQuestion) {
  // Terminal 12 holds the number, while the tests run as terminal 7. After a No the call returns 0
  // and the file still names 12; after a Yes it returns 1 and the file names 7.
  PlaceLock(u"ZN123", "12\r\n");
  boxes.Answer(kv::MsgAnswer::kNo);
  EXPECT_EQ(kv::TakeTourokuNumberLock(*ctx, 123), 0);
  EXPECT_EQ(LockBytes(u"ZN123"), "12\r\n");
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].kind, kv::MsgKind::kInfo);
  EXPECT_EQ(boxes.shown()[0].text,
            u"この資料は、他の端末で登録・修正中の可能性があります。\n"
            u"他の端末を確認して作業の重複があれば、\n登録（修正）を中止して下さい。");
  EXPECT_EQ(boxes.shown()[1].kind, kv::MsgKind::kConfirm);
  EXPECT_EQ(boxes.shown()[1].text, u"作業を継続しますか?");
  EXPECT_EQ(boxes.shown()[1].caption, u"登録（修正）の継続確認");
  EXPECT_EQ(clock.SleepCalls(), 6);

  boxes.Clear();
  boxes.Answer(kv::MsgAnswer::kYes);
  EXPECT_EQ(kv::TakeTourokuNumberLock(*ctx, 123), 1);
  EXPECT_EQ(LockBytes(u"ZN123"), "7\r\n");
  EXPECT_TRUE(boxes.unexpected().empty());

  // Our own lock: no question. Below level 3: no lock file at all.
  boxes.Clear();
  EXPECT_EQ(kv::TakeTourokuNumberLock(*ctx, 123), 1);
  // Below level 3 the call still returns 1, so callers go on as if they held the lock.
  ctx->lockLevel = 2;
  EXPECT_EQ(kv::TakeTourokuNumberLock(*ctx, 124), 1);
  EXPECT_FALSE(tree.HostExists(LockPath(u"ZN124")));
  EXPECT_TRUE(boxes.shown().empty());
}

// A program reports a lock file it cannot write through its message boxes
// from the start, before the form's own display is wired.
TEST_F(RecordLockTest, AProgramShowsLockFileErrorsInAnErrorBox) {
  kv::Program program(services);
  kv::StoreContext& store = program.store;
  store.gyoumuDrive = u"C:";
  store.lockLevel = 3;
  store.terminalNumber = 7;
  // With the lock folder gone the file cannot be created, which gives -1.
  std::filesystem::remove_all(tree.Host(u"C:\\KURAVELGYO\\HAITA41"));
  EXPECT_EQ(kv::LockTourokuNumber(store, 1, 7, kv::kHaitaTake), -1);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].kind, kv::MsgKind::kError);
  EXPECT_NE(boxes.shown()[0].text.find(u"ZN1_H.txt"), std::u16string::npos);
}

}  // namespace
