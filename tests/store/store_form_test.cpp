/*
 * Checks the functions that carry data between the store's files and the main form: slot texts
 * into memos, status records into labels and caller variables, counters into captions, and the
 * sign shown while a lock is waited for. The fixture builds a program over a temporary drive tree;
 * a test puts data there through the store's own writers or as encoded bytes, calls one function,
 * and compares its result with what the controls show. Because lock calls block until they succeed
 * or give up, a clock with a hook and an observer of the form record what happens in between. The
 * wait sign must be wired to the store before such a call.
 */
#include "store/store_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "form/main_form.h"
#include "formats/block_file.h"
#include "formats/ebase_counters.h"
#include "formats/haita_lock.h"
#include "formats/store_fixture.h"
#include "formats/touroku_status.h"
#include "program/program.h"

namespace {

constexpr char16_t kEbase[] = u"D:\\KURAVELDAT\\Ebase41";
// The last digit is the block: numbers 1 to 1000 are in block 0 and 1001 to 2000 in block 1, so
// 123 lands in BSYOSIn0 and 1500 in KZFLAGn1.
constexpr char16_t kBsyosi0[] = u"D:\\KURAVELDAT\\ZBDATA41\\BSYOSIn0";
constexpr char16_t kKzflag1[] = u"D:\\KURAVELDAT\\KZFLAG41\\KZFLAGn1";

// A manual clock that lets a test look at the form inside every lock wait.
class WatchingClock final : public kv::Clock {
 public:
  kv::DateTime Now() override { return inner.Now(); }
  void SleepMs(int64_t ms) override {
    // Time moves on before the hook runs, so the hook acts at the end of the wait. A lock file it
    // deletes is gone when the store looks again.
    inner.SleepMs(ms);
    if (onSleep) onSleep();
  }
  kv::ManualClock inner;
  std::function<void()> onSleep;
};

// Every visibility change of one control, in order.
class VisibilityLog final : public kv::ControlObserver {
 public:
  explicit VisibilityLog(kv::Control& watched) : watched_(watched) {}
  void OnChanged(kv::Control& control, kv::ControlProperty property) override {
    // The form reports changes of its other controls too, so the control is compared by address
    // and the property is checked before anything is recorded.
    if (&control == &watched_ && property == kv::ControlProperty::kVisible) {
      changes.push_back(control.Visible());
    }
  }
  std::vector<bool> changes;

 private:
  kv::Control& watched_;
};

// A program over the drive tree: data drive "D:", lock folder on "C:", lock
// level 3, retry count 5, terminal 7, and the watching clock.
class StoreFormTest : public kvtest::StoreFixture {
 protected:
  StoreFormTest() {
    // The clock must be exchanged before the program is built over the services.
    services.clock = &watch;
    program = std::make_unique<kv::Program>(services);
    kv::StoreContext& s = program->store;
    s.dataDrive = u"D:";
    s.gyoumuDrive = u"C:";
    s.lockLevel = 3;
    s.lockRetryCount = 5;
    s.terminalNumber = 7;
  }

  kv::StoreContext& store() { return program->store; }
  kv::StoreState& storeState() { return program->storeState; }
  kv::TMainForm& form() { return program->form(); }

  // A status block 1 (numbers 1001 to 2000) holding RECORD at its place.
  void PlaceStatus(const kv::TourokuStatusRecord& record) {
    std::string block = kv::BuildBlankStatusBlock(1);
    // The record must be for 1001 to 2000 and encode to 40 bytes. 1500 goes to (1500 - 1001) * 40
    // = 19960; a smaller number would wrap to a huge offset and make replace throw.
    block.replace(static_cast<size_t>(record.accession - 1001) * 40, 40, record.Encode());
    tree.WriteHost(kKzflag1, block);
  }

  WatchingClock watch;
  std::unique_ptr<kv::Program> program;
};

// ---- Slots ----

TEST_F(StoreFormTest, SlotTextLandsOnlyInTheMemoTheCallerChose) {
  ASSERT_EQ(kv::WriteBsyosiRecord(store(), storeState(), 123, u"ABC"), 0);
  ASSERT_EQ(kv::WriteLsyosiRecord(store(), 123, u"$v1,$"), 0);
  // The reference panel left open must not divert an opening's read.
  form().Psansyou->Show();
  form().Mbsansyou->SetText(u"referenced");

  EXPECT_EQ(kv::ReadBsyosiRecordToMemo(store(), 123, *form().Mbsyosi), 1);
  // The slot is filled up with zero units after its first CR LF, and the memo text ends where they
  // begin.
  EXPECT_EQ(form().Mbsyosi->Text(), u"00,000123ABC\r\n");
  EXPECT_EQ(form().Mbsansyou->Text(), u"referenced");

  EXPECT_EQ(kv::ReadLsyosiRecordToMemo(store(), 123, *form().Mlsyosi), 1);
  EXPECT_EQ(form().Mlsyosi->Text(), u"00,000123$v1,$\r\n");

  // Only the reference asks for the reference memo.
  EXPECT_EQ(kv::ReadBsyosiRecordToMemo(store(), 123, *form().Mbsansyou), 1);
  EXPECT_EQ(form().Mbsansyou->Text(), u"00,000123ABC\r\n");
}

TEST_F(StoreFormTest, BlankSlotShowsItsNumberSpacesAndOneCr) {
  ASSERT_EQ(kv::WriteBsyosiRecord(store(), storeState(), 123, u"ABC"), 0);
  EXPECT_EQ(kv::ReadBsyosiRecordToMemo(store(), 124, *form().Mbsyosi), 1);
  // A blank slot has no zero unit to end the text early, so nearly all of it is shown: 9 + 2037 +
  // 1 = 2047 of the 2048 units, without the final LF.
  EXPECT_EQ(form().Mbsyosi->Text(), u"00,000124" + std::u16string(2037, u' ') + u"\r");
}

TEST_F(StoreFormTest, FailedSlotReadLeavesTheMemoUntouched) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    int accession;
    int expected;
  };
  // The order matters: the first case needs the block file to be absent, and the second one
  // creates it.
  const std::vector<Case> cases = {
      {"no block file", [] {}, 11, 0},
      {"truncated block",
       [this] {
         ASSERT_EQ(kv::WriteBsyosiRecord(store(), storeState(), 1, u"A"), 0);
         // A slot is 2048 units or 4096 bytes. Number 11 starts at byte 40960, so the file now
         // ends 100 bytes into its slot and the read must fail with -2 instead of showing a
         // fragment.
         tree.TruncateHost(kBsyosi0, 4096 * 10 + 100);
       },
       11, -2},
      {"number outside the store", [] {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    form().Mbsyosi->SetText(u"kept");
    EXPECT_EQ(kv::ReadBsyosiRecordToMemo(store(), c.accession, *form().Mbsyosi), c.expected);
    EXPECT_EQ(form().Mbsyosi->Text(), u"kept");
  }
}

// ---- Registration status ----

TEST_F(StoreFormTest, StatusReadEffectsOnTheForm) {
  struct Case {
    const char* name;
    uint8_t status, flags, web;
    int result, zyosekiMode, webDisplayLevel;
    bool karitouroku;
  };
  // zyosekiMode and webDisplayLevel start at 5 and -1, which no read gives:
  // a value left alone shows as itself.
  const Case cases[] = {
      {"withdrawn", 2, 0, 20, 1, 1, 20, false},
      {"missing", 3, 0, 0, 1, 2, 0, false},
      {"provisional", 1, 111, 10, 1, 5, 10, true},
      {"free by another program", 4, 111, 30, 0, 5, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::TourokuStatusRecord record;
    record.accession = 1500;
    record.statusCode = c.status;
    record.provisionalFlags = c.flags;
    record.webDisplayLevel = c.web;
    PlaceStatus(record);
    // The form is shared by all cases, so label, hint and flag are put back first. The flag starts
    // at 1 to show that each read clears it, even the one that answers 0.
    form().Lkaritouroku->Hide();
    form().Lkaritouroku->SetHint(u"");
    storeState().kobetu.kariTourokuFlag = 1;
    int zyosekiMode = 5;
    int webDisplayLevel = -1;

    // The last argument refers to the two local variables, and the function writes its answers
    // through it. Status 2 becomes mode 1 and status 3 becomes mode 2; status 4 counts as free, so
    // neither variable is touched and the flags 111 show no label.
    EXPECT_EQ(kv::ReadTourokuStatusToForm(store(), storeState(), form(), 1500,
                                          {zyosekiMode, webDisplayLevel}),
              c.result);
    EXPECT_EQ(zyosekiMode, c.zyosekiMode);
    EXPECT_EQ(webDisplayLevel, c.webDisplayLevel);
    EXPECT_EQ(form().Lkaritouroku->Visible(), c.karitouroku);
    EXPECT_EQ(form().Lkaritouroku->Hint(),
              c.karitouroku ? u"仮登録(受入･費目･分類/9=データなし)：flag=111" : u"");
    EXPECT_EQ(storeState().kobetu.kariTourokuFlag, 0);
    // 1500 splits into block (1500 - 1) / 1000 = 1 and index 499. The labels are set even when the
    // place turns out to be free.
    EXPECT_EQ(form().Lzfni->Caption(), u"Zfni=1");
    EXPECT_EQ(form().Lzdni->Caption(), u"Zdni=499");
  }
}

TEST_F(StoreFormTest, FailedOrFreeStatusReadChangesOnlyTheBlockLabels) {
  int zyosekiMode = 5;
  int webDisplayLevel = -1;
  // 1000 is the last number of block 0, at index 999, and not the first of block 1. No file exists
  // for it, which reads as free and not as an error.
  EXPECT_EQ(kv::ReadTourokuStatusToForm(store(), storeState(), form(), 1000,
                                        {zyosekiMode, webDisplayLevel}),
            0);
  EXPECT_EQ(form().Lzfni->Caption(), u"Zfni=0");
  EXPECT_EQ(form().Lzdni->Caption(), u"Zdni=999");

  kv::TourokuStatusRecord record;
  record.accession = 1001;
  record.statusCode = 2;
  record.provisionalFlags = 1;
  std::string block = kv::BuildBlankStatusBlock(1);
  block.replace(40, 40, record.Encode());  // 1001's record in 1002's place
  tree.WriteHost(kKzflag1, block);
  // The number inside the record is compared with the one asked for. The mismatch gives -3, and
  // the withdrawn state and the flag in that record must not reach the caller or the form.
  EXPECT_EQ(kv::ReadTourokuStatusToForm(store(), storeState(), form(), 1002,
                                        {zyosekiMode, webDisplayLevel}),
            -3);
  EXPECT_EQ(zyosekiMode, 5);
  EXPECT_EQ(webDisplayLevel, -1);
  EXPECT_FALSE(form().Lkaritouroku->Visible());
  EXPECT_EQ(form().Lzdni->Caption(), u"Zdni=1");

  // A number outside the store leaves the labels as they were.
  EXPECT_EQ(kv::ReadTourokuStatusToForm(store(), storeState(), form(), 1000000,
                                        {zyosekiMode, webDisplayLevel}),
            0);
  EXPECT_EQ(form().Lzfni->Caption(), u"Zfni=1");
  EXPECT_EQ(form().Lzdni->Caption(), u"Zdni=1");
}

TEST_F(StoreFormTest, StatusWriteTakesItsValuesFromTheForm) {
  form().CBzyoseki->SetTag(2);
  form().Ebunrui2->SetText(u"K913");
  form().Esize->SetText(u"20x25");
  form().Lwebsyozou->SetTag(1);

  const kv::TourokuStatusFormValues values = kv::TourokuStatusValuesFromForm(form(), 30);
  EXPECT_EQ(values.zyosekiTag, 2);
  EXPECT_EQ(values.bunrui2Text, u"K913");
  EXPECT_EQ(values.sizeText, u"20x25");
  EXPECT_EQ(values.webDisplayLevel, 30);
  EXPECT_EQ(values.websyozouTag, 1);

  ASSERT_EQ(kv::WriteTourokuStatusFromForm(store(), storeState(), form(), 1500, 30), 0);
  // 1500 is at index 499 of block 1. The tag 2 set above is stored one higher, as status 3, and
  // reading it back gives mode 2 again.
  const std::string record = tree.ReadHost(kKzflag1).substr(499 * 40, 40);
  EXPECT_EQ(record[28], 3);   // missing
  EXPECT_EQ(record[31], 2);   // "K"
  EXPECT_EQ(record[32], 4);   // "x" in the size
  EXPECT_EQ(record[33], 30);  // web display level
  EXPECT_EQ(record[34], 1);   // the line went out

  // Opened again, the missing state and the level come back.
  int zyosekiMode = 0;
  int webDisplayLevel = 0;
  EXPECT_EQ(kv::ReadTourokuStatusToForm(store(), storeState(), form(), 1500,
                                        {zyosekiMode, webDisplayLevel}),
            1);
  EXPECT_EQ(zyosekiMode, 2);
  EXPECT_EQ(webDisplayLevel, 30);
}

// ---- Counters ----

TEST_F(StoreFormTest, CountersCaptionsAfterLoadAndUpdates) {
  // No file at start-up: created, both labels "0".
  form().Llastzn->SetCaption(u"?");
  // The question marks show that the labels are really written, even where the value would be the
  // same as before.
  form().Ltotalzn->SetCaption(u"?");
  ASSERT_EQ(kv::LoadEbaseCountersToForm(store(), storeState(), form()), 0);
  EXPECT_EQ(form().Llastzn->Caption(), u"0");
  EXPECT_EQ(form().Ltotalzn->Caption(), u"0");

  kv::EbaseCounters stored;
  stored.totalRegistrations = 41;
  stored.highestAccession = 1234;
  stored.highestBlock = 1;
  tree.WriteHost(kEbase, stored.Encode());
  ASSERT_EQ(kv::LoadEbaseCountersToForm(store(), storeState(), form()), 0);
  EXPECT_EQ(form().Llastzn->Caption(), u"1234");
  EXPECT_EQ(form().Ltotalzn->Caption(), u"41");

  // The false marks a new registration: the total goes from 41 to 42, and 1500 replaces 1234 as
  // the highest number.
  ASSERT_EQ(kv::UpdateEbaseCountersOnForm(store(), storeState(), form(), 1500, false), 0);
  EXPECT_EQ(form().Llastzn->Caption(), u"1500");
  EXPECT_EQ(form().Ltotalzn->Caption(), u"42");

  // A correction is not counted, but the labels are written again.
  form().Llastzn->SetCaption(u"?");
  form().Ltotalzn->SetCaption(u"?");
  ASSERT_EQ(kv::UpdateEbaseCountersOnForm(store(), storeState(), form(), 10, true), 0);
  EXPECT_EQ(form().Llastzn->Caption(), u"1500");
  EXPECT_EQ(form().Ltotalzn->Caption(), u"42");
}

TEST_F(StoreFormTest, RefusedCountersUpdateKeepsTheCaptions) {
  kv::EbaseCounters stored;
  stored.totalRegistrations = 41;
  stored.highestAccession = 1234;
  tree.WriteHost(kEbase, stored.Encode());
  ASSERT_EQ(kv::LoadEbaseCountersToForm(store(), storeState(), form()), 0);
  PlaceLock(u"ebase", "9\r\n");
  // The other terminal's lock is never released, so the update gives up with -3. Captions changed
  // before the lock was obtained would show numbers that are not in the file.
  EXPECT_EQ(kv::UpdateEbaseCountersOnForm(store(), storeState(), form(), 1500, false), -3);
  EXPECT_EQ(form().Llastzn->Caption(), u"1234");
  EXPECT_EQ(form().Ltotalzn->Caption(), u"41");
}

// ---- Lock waits and file errors ----

TEST_F(StoreFormTest, WaitSignShownDuringEveryWaitAndHiddenAfter) {
  struct Case {
    const char* name;
    bool named;         // LockHaita, else the per-record lock
    int releasedAtSleep;  // the other terminal deletes its lock then; 0 never
    int result;
    std::vector<bool> visibleAtSleeps;
  };
  // With a retry count of 5 there are six waits. The sign is still hidden in the first and visible
  // from the second on, so a short wait does not flash it.
  const std::vector<Case> cases = {
      {"named lock never released", true, 0, -1, {false, true, true, true, true, true}},
      {"per-record lock never released", false, 0, -1, {false, true, true, true, true, true}},
      {"named lock released in the third wait", true, 3, 1, {false, true, true}},
  };
  kv::WireHaitaWaitSign(store(), form());
  kv::Label& sign = *form().Lhaitawait;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string name = c.named ? u"ebase" : u"ZN123";
    PlaceLock(name, "9\r\n");
    std::vector<bool> visibleAtSleeps;
    watch.onSleep = [&] {
      visibleAtSleeps.push_back(sign.Visible());
      // The list has at least one entry here, so a releasedAtSleep of 0 never matches. With 3 the
      // lock disappears during the third wait and the next look obtains it.
      if (static_cast<int>(visibleAtSleeps.size()) == c.releasedAtSleep) {
        std::filesystem::remove(tree.Host(LockPath(name)));
      }
    };
    VisibilityLog log(sign);
    form().AddObserver(&log);

    const int result = c.named ? kv::LockHaita(store(), name, 7, kv::kHaitaTake)
                               : kv::LockTourokuNumber(store(), 123, 7, kv::kHaitaTake);
    // The observer and the hook both refer to objects of this round of the loop and have to be
    // detached before it ends.
    form().RemoveObserver(&log);
    watch.onSleep = nullptr;

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(visibleAtSleeps, c.visibleAtSleeps);
    EXPECT_FALSE(sign.Visible());
    // Exactly one show and one hide in a call, whatever the number of waits and whether or not the
    // lock was obtained.
    EXPECT_EQ(log.changes, (std::vector<bool>{true, false}));
    if (c.result == 1) {
      EXPECT_EQ(tree.ReadHost(LockPath(name)), "7\r\n");
    }
    // Clears away the foreign lock, or in the last case the one this terminal took, so that the
    // next round starts without it.
    std::filesystem::remove(tree.Host(LockPath(name)));
  }
}

TEST_F(StoreFormTest, FreeLockShowsNoWaitSign) {
  kv::WireHaitaWaitSign(store(), form());
  VisibilityLog log(*form().Lhaitawait);
  form().AddObserver(&log);
  EXPECT_EQ(kv::LockHaita(store(), u"ebase", 7, kv::kHaitaTake), 1);
  form().RemoveObserver(&log);
  EXPECT_TRUE(log.changes.empty());
  // A free lock is taken at the first look, without any wait in which the sign could appear.
  EXPECT_EQ(watch.inner.SleepCalls(), 0);
}

TEST_F(StoreFormTest, LockFileErrorGoesToTheFormsMessageDisplay) {
  // A form whose application shows its boxes elsewhere than the store's
  // services: the error must reach the application's display.
  kv::Application app;
  kv::ScriptedMessageBoxes appBoxes;
  app.SetMessageBoxes(&appBoxes);
  kv::TMainForm bareForm(&app);
  kv::WireHaitaWaitSign(*ctx, bareForm);
  // Without the folder the lock file cannot be created. That is a file error and not a lock held
  // by someone else, so it is shown in a box, although the result is -1 as for a refused lock.
  std::filesystem::remove_all(tree.Host(u"C:\\KURAVELGYO\\HAITA41"));

  EXPECT_EQ(kv::LockHaita(*ctx, u"ebase", 7, kv::kHaitaTake), -1);
  ASSERT_EQ(appBoxes.shown().size(), 1u);
  EXPECT_EQ(appBoxes.shown()[0].kind, kv::MsgKind::kError);
  EXPECT_NE(appBoxes.shown()[0].text.find(u"ebase_H.txt"), std::u16string::npos);
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_FALSE(bareForm.Lhaitawait->Visible());
}

}  // namespace
