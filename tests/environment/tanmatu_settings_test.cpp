/*
 * Exercises the loading and saving of two comma-separated settings files, the terminal file and
 * the option file, on a host directory tree supplied by the fixture. A load takes file bytes into
 * the settings grid and from there into the form's controls and the flags in the state object; a
 * save goes the other way, from grid rows to bytes, under a lock file. Tests place bytes or a lock
 * first, run one load or save, then compare controls, grid cells, messages and the files left
 * behind. The order of setup matters: handlers have to be attached before a load, because checking
 * a box from code runs its click.
 */
#include "environment/tanmatu_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tanmatu_fixture.h"

namespace {

using kvtest::TanmatuFixture;

// Counts the writes of the option-file lock.
class LockWatchFiles : public kvtest::ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  // Counts attempts, not successes: the increment comes before the call is forwarded, so a refused
  // write would count as well.
  int lockWrites = 0;
  kv::FileStatus CreateLockFile(std::u16string_view p, std::string_view b) override {
    // The match is on the end of the path, so the directory does not matter and locks with other
    // file names pass through uncounted.
    if (p.ends_with(u"kztanmatu_H.txt")) ++lockWrites;
    return inner_.CreateLockFile(p, b);
  }
  kv::FileStatus ReplaceLockFile(std::u16string_view p, std::string_view b) override {
    if (p.ends_with(u"kztanmatu_H.txt")) ++lockWrites;
    return inner_.ReplaceLockFile(p, b);
  }
};

// What the rest of the program reads of the twelve options.
struct Options {
  int autoload;
  bool autoKobetuLoad;
  int autoKobetuLoadTag;
  int ndlken;
  bool popacVisible;
  int popacTag;
  int school;
  int sintyaku;
  bool sintyakuN;
  int sintyakuFlag;
  int kobetuminyuu;
  int kobetukanhokan;
  int hurigana;
  int autoYomiFlag;
  bool bunAL;
  int webdatahani;
  int tosyoauto;
  bool chuwagaki;
  bool tienindex;
  int tienIndexFlag;
  // The comparison covers every member, so a field added here is checked by each test that
  // compares Options, provided Read fills it too.
  bool operator==(const Options&) const = default;
};

// The initializer is positional and must follow the member order of Options. Many neighbours are
// both int, so two swapped entries would still compile. Three values come from the state object
// instead of the form: sintyakuFlag, autoYomiFlag and tienIndexFlag.
Options Read(const kv::TMainForm& f, const kv::TanmatuState& s) {
  return {f.CBautoload->ItemIndex(),     f.CBautokobetuload->Checked(),
          f.CBautokobetuload->Tag(),     f.CBndlken->ItemIndex(),
          f.Popac->Visible(),            f.Popac->Tag(),
          f.CBschool->ItemIndex(),       f.CBsintyaku->ItemIndex(),
          f.CBsintyakuN->Checked(),      s.sintyakuFlag,
          f.CBkobetuminyuu->ItemIndex(), f.CBkobetukanhokan->ItemIndex(),
          f.CBhurigana->ItemIndex(),     s.autoYomiFlag,
          f.CBbunAL->Checked(),          f.CBwebdatahani->ItemIndex(),
          f.CBtosyoauto->ItemIndex(),    f.CBchuwagaki->Checked(),
          f.CBtienindex->Checked(),      s.tienIndexFlag};
}

class TanmatuSettingsTest : public TanmatuFixture {
 protected:
  // The base fixture is built before watch, so tree is ready when its file layer is wrapped;
  // UseFiles runs in the body, once watch itself exists.
  TanmatuSettingsTest() : watch(tree.Files()) { UseFiles(watch); }

  // Stand-ins for the click handlers of the holdings page and the index
  // queue, which record the clicks the loader causes.
  void RecordForeignClicks() {
    // Assigning OnClick replaces the handler a box had, so this belongs after any wiring. The
    // state is read when the click runs, which is why the recorded text shows the box after its
    // change.
    for (kv::CheckBox* box : {form.CBautokobetuload, form.CBsintyakuN, form.CBtienindex}) {
      box->OnClick = [this, box] {
        clicks.push_back(box->Name() + (box->Checked() ? ":on" : ":off"));
      };
    }
  }

  // Works on the fixture's own form and state; tests that need untouched controls for each case
  // call the loader directly with fresh objects.
  int Load() { return kv::LoadZousyoTanmatuSettings(*ctx, form, tanmatu); }

  LockWatchFiles watch;
  std::vector<std::string> clicks;
};

TEST_F(TanmatuSettingsTest, TerminalFile) {
  struct {
    const char* bytes;
    int number;
    bool gesture;
  } cases[] = {
      {"1,12\r\n4,1\r\n", 12, true},
      {"1,12\r\n4,0\r\n", 12, false},
      {"4,1\r\n4,0\r\n", 0, false},                        // the last key-4 line counts
      {"\r\n1\r\n1,3\r\n1,5,x\r\n9,9\r\n 1 , 8\r\n", 8, false},  // short lines skipped
      {"1,99999999999\r\n", 0, false},                     // no int: 0
  };
  for (const auto& c : cases) {
    tree.WriteHost(kv::kTanmatuFile, c.bytes);
    kv::TMainForm f;
    kv::TanmatuState s;
    // No case expects -5, so even the cases that expect 0 prove that the loader wrote the number.
    // The context is shared by all cases, while form and state are new each time.
    ctx->terminalNumber = -5;
    EXPECT_EQ(kv::LoadTanmatuSettings(*ctx, f, s), 0) << c.bytes;
    EXPECT_EQ(s.terminalNumber, c.number) << c.bytes;
    EXPECT_EQ(ctx->terminalNumber, c.number) << c.bytes;
    EXPECT_EQ(f.Pgesture2->Visible(), c.gesture) << c.bytes;
    EXPECT_EQ(f.Image2->Visible(), c.gesture) << c.bytes;
  }

  // Removed after the loop, which leaves its last file behind. The missing file must yield its own
  // result code and leave the number at 0.
  std::filesystem::remove(tree.Host(kv::kTanmatuFile));
  ctx->terminalNumber = 0;
  EXPECT_EQ(kv::LoadTanmatuSettings(*ctx, form, tanmatu), kv::kTanmatuMissing);
  EXPECT_EQ(tanmatu.terminalNumber, 0);
  EXPECT_EQ(ctx->terminalNumber, 0);
  EXPECT_FALSE(form.Pgesture2->Visible());
}

TEST_F(TanmatuSettingsTest, MissingOptionFileIsWrittenWithDefaultsThenLoaded) {
  Wire();
  RecordForeignClicks();
  EXPECT_EQ(Load(), 0);

  EXPECT_EQ(OptionBytes(),
            "1,1\r\n2,1\r\n3,0\r\n4,1\r\n5,1\r\n6,1\r\n7,0\r\n8,9\r\n9,3\r\n10,2\r\n11,0\r\n"
            "12,0\r\n");
  EXPECT_EQ(Shown(), std::vector<std::u16string>{std::u16string(kv::kTanmatuCreatedMessage)});
  // One lock write and no lock file afterwards: creating the defaults took the lock once and gave
  // it back before the load returned.
  EXPECT_EQ(watch.lockWrites, 1);
  EXPECT_FALSE(TanmatuLockExists());

  const Options defaults{1, true, 1, 1, true, 1, 0, 1, true, 1, 1, 1, 0, 0,
                         true, 3, 2, false, false, 0};
  EXPECT_EQ(Read(form, tanmatu), defaults);
  // Checking boxes from code ran their clicks; unchanged boxes ran nothing.
  EXPECT_EQ(clicks, (std::vector<std::string>{"CBautokobetuload:on", "CBsintyakuN:on"}));
  // This box is not among the recorded ones; its single click shows in the state's counter.
  EXPECT_EQ(tanmatu.bunALClicked, 1);
  EXPECT_EQ(Cell(1, 8), u"9");
  EXPECT_EQ(Cell(0, 8), u"8");
  EXPECT_TRUE(boxes.unexpected().empty());
}

TEST_F(TanmatuSettingsTest, MissingOptionFileWithTheLockRefused) {
  Wire();
  PlaceLock(kv::kZousyoTanmatuLockName, "3\r\n");
  EXPECT_EQ(Load(), kv::kTanmatuMissing);

  // No file, so no word of one having been made.
  EXPECT_EQ(Shown(), std::vector<std::u16string>{std::u16string(kv::kTanmatuSaveFailedMessage)});
  EXPECT_FALSE(OptionFileExists());
  // The lock still holds the bytes placed above, so the loader neither overwrote nor removed a
  // lock it did not get.
  EXPECT_EQ(tree.ReadHost(LockPath(kv::kZousyoTanmatuLockName)), "3\r\n");
  EXPECT_EQ(clock.SleepCalls(), 6);
  // The controls keep their form states; the grid holds the defaults.
  EXPECT_EQ(form.CBautoload->ItemIndex(), -1);
  EXPECT_FALSE(form.CBbunAL->Checked());
  EXPECT_FALSE(form.CBautokobetuload->Checked());
  EXPECT_EQ(tanmatu.sintyakuFlag, 0);
  EXPECT_EQ(Cell(1, 8), u"9");
}

TEST_F(TanmatuSettingsTest, MissingOptionFileThatCannotBeWritten) {
  // Without this directory the option file cannot be written although the lock can still be taken,
  // which leads into the failure path after locking.
  std::filesystem::remove_all(tree.Host(u"C:\\KV41LENV"));
  EXPECT_EQ(Load(), kv::kTanmatuMissing);
  EXPECT_EQ(Shown(), std::vector<std::u16string>{std::u16string(kv::kTanmatuSaveFailedMessage)});
  EXPECT_FALSE(OptionFileExists());
  EXPECT_FALSE(TanmatuLockExists());  // taken, and released on the failure
  EXPECT_EQ(watch.lockWrites, 1);
}

// The two cases set nearly every option to opposite values, so a control stuck at one value fails
// one of them. CBwebdatahani is the exception: row 9 holds 1 and then 0, yet the control shows 3
// both times.
TEST_F(TanmatuSettingsTest, EveryOptionReachesItsControlAndFlag) {
  struct {
    const char* name;
    const char* bytes;
    Options expected;
    std::vector<std::string> clicks;
  } cases[] = {
      {"on",
       "1,1\r\n2,1\r\n3,2\r\n4,1\r\n5,1\r\n6,1\r\n7,1\r\n8,9\r\n9,1\r\n10,4\r\n11,1\r\n12,1\r\n",
       {1, true, 1, 1, true, 1, 2, 1, true, 1, 1, 1, 1, 1, true, 3, 4, true, true, 1},
       {"CBautokobetuload:on", "CBsintyakuN:on", "CBtienindex:on"}},
      {"off",
       "1,0\r\n2,0\r\n3,1\r\n4,0\r\n5,0\r\n6,0\r\n7,0\r\n8,1111\r\n9,0\r\n10,0\r\n11,0\r\n"
       "12,0\r\n",
       {0, false, 0, 0, false, 0, 1, 0, false, 0, 0, 0, 0, 0, false, 3, 0, false, false, 0},
       {}},
  };
  for (const auto& c : cases) {
    WriteOptions(c.bytes);
    kv::TMainForm f;
    kv::TanmatuState s;
    // Wiring precedes the load so that the panel's handlers can rewrite rows 8 and 11, and
    // precedes the recorders below so that it cannot replace them.
    kv::WireTanmatuPanel(f, kv::TanmatuPanel{*ctx, s, log});
    std::vector<std::string> seen;
    for (kv::CheckBox* box : {f.CBautokobetuload, f.CBsintyakuN, f.CBtienindex}) {
      box->OnClick = [&seen, box] {
        seen.push_back(box->Name() + (box->Checked() ? ":on" : ":off"));
      };
    }
    EXPECT_EQ(kv::LoadZousyoTanmatuSettings(*ctx, f, s), 0) << c.name;
    EXPECT_EQ(Read(f, s), c.expected) << c.name;
    EXPECT_EQ(seen, c.clicks) << c.name;
    // The panel's own check boxes rewrote their rows with what they show.
    EXPECT_EQ(f.SGtanmatu->Cell(1, 11), c.expected.chuwagaki ? u"1" : u"0") << c.name;
    // Row 8 stores 9 for on and 1111 for off, unlike the 1 and 0 of row 11.
    EXPECT_EQ(f.SGtanmatu->Cell(1, 8), c.expected.bunAL ? u"9" : u"1111") << c.name;
  }
  EXPECT_TRUE(Shown().empty());
}

// Forms here are not wired, so the grid cells show what the loader stored, without a panel handler
// rewriting them.
TEST_F(TanmatuSettingsTest, OddLines) {
  using Check = std::function<void(const kv::TMainForm&, const kv::TanmatuState&)>;
  struct {
    const char* bytes;
    Check check;
  } cases[] = {
      {"10,7\r\n", [](auto& f, auto&) { EXPECT_EQ(f.CBtosyoauto->ItemIndex(), 0); }},
      {"10,-1\r\n", [](auto& f, auto&) { EXPECT_EQ(f.CBtosyoauto->ItemIndex(), 0); }},
      {"9,0\r\n",
       [](auto& f, auto&) {
         EXPECT_EQ(f.CBwebdatahani->ItemIndex(), 3);
         EXPECT_EQ(f.SGtanmatu->Cell(1, 9), u"0");
       }},
      // A value that names no item leaves the combo without a selection.
      {"1,5\r\n",
       [](auto& f, auto&) {
         EXPECT_EQ(f.CBautoload->ItemIndex(), -1);
         EXPECT_FALSE(f.CBautokobetuload->Checked());
       }},
      {"3,7\r\n", [](auto& f, auto&) { EXPECT_EQ(f.CBschool->ItemIndex(), -1); }},
      {"4,2\r\n",
       [](auto& f, auto& s) {
         EXPECT_EQ(f.CBsintyaku->ItemIndex(), -1);
         EXPECT_EQ(s.sintyakuFlag, 0);
       }},
      {"2,99999999999\r\n",
       [](auto& f, auto&) {
         // A number too large for int becomes 0, which is a valid item; hence item 0 is selected
         // instead of none.
         EXPECT_EQ(f.CBndlken->ItemIndex(), 0);
         EXPECT_FALSE(f.Popac->Visible());
       }},
      // Rows the grid lacks are passed over whole; the next line still loads.
      {"50,1\r\n-1,1\r\n99999999999,1\r\n1,1\r\n",
       [](auto& f, auto&) {
         // The grid has rows 0 to 49, so 50 is the first one outside; reading a cell there gives
         // an empty string.
         EXPECT_EQ(f.SGtanmatu->Cell(0, 50), u"");
         EXPECT_EQ(f.SGtanmatu->Cell(1, 50), u"");
         EXPECT_EQ(f.CBautoload->ItemIndex(), 1);
       }},
      {"1,1,x\r\n", [](auto& f, auto&) { EXPECT_EQ(f.SGtanmatu->Cell(2, 1), u"x"); }},
      {"1,1,a,b,c,d,e\r\n",
       [](auto& f, auto&) {
         // With five columns, a, b and c land in columns 2, 3 and 4, while d and e are dropped.
         EXPECT_EQ(f.SGtanmatu->Cell(4, 1), u"c");
         EXPECT_EQ(f.SGtanmatu->Cell(5, 1), u"");
       }},
      {"1,1,,z\r\n",
       [](auto& f, auto&) {
         // An empty field ends the line: z would belong in column 3 but is not stored.
         EXPECT_EQ(f.SGtanmatu->Cell(2, 1), u"");
         EXPECT_EQ(f.SGtanmatu->Cell(3, 1), u"");
       }},
      {"0,1\r\n49,1\r\n",
       [](auto& f, auto&) {
         EXPECT_EQ(f.SGtanmatu->Cell(0, 0), u"0");
         EXPECT_EQ(f.SGtanmatu->Cell(1, 49), u"1");
       }},
      // Row numbers are rewritten in decimal.
      {" 007,1\r\n", [](auto& f, auto&) { EXPECT_EQ(f.SGtanmatu->Cell(0, 7), u"7"); }},
      {"1,1\r\n",
       [](auto& f, auto&) {
         EXPECT_FALSE(f.CBbunAL->Checked());
         EXPECT_EQ(f.SGtanmatu->Cell(0, 8), u"8");
         EXPECT_EQ(f.SGtanmatu->Cell(1, 8), u"");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    WriteOptions(c.bytes);
    kv::TMainForm f;
    kv::TanmatuState s;
    EXPECT_EQ(kv::LoadZousyoTanmatuSettings(*ctx, f, s), 0);
    c.check(f, s);
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(TanmatuSettingsTest, SaveWritesRowsOneToNineteenUnderTheLock) {
  // The escapes are the Shift_JIS bytes of the katakana text compared below. Lines are out of
  // order, and x sits in column 2, to show what a save reorders and drops.
  WriteOptions("13,\x83\x65\x83\x58\x83\x67\r\n20,5\r\n1,0,x\r\n19,2\r\n");
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(Cell(1, 13), u"テスト");
  EXPECT_EQ(kv::SaveZousyoTanmatuSettings(*ctx, form), 0);
  // Rows in order, columns 0 and 1 only; row 8 always; row 20 never.
  EXPECT_EQ(OptionBytes(), "1,0\r\n8,\r\n13,\x83\x65\x83\x58\x83\x67\r\n19,2\r\n");
  // The count covers a load and a save, so loading an existing file does not write the lock.
  EXPECT_EQ(watch.lockWrites, 1);
  EXPECT_FALSE(TanmatuLockExists());

  // The empty row-8 value reads back as 0: the free classifications stay off.
  kv::TMainForm f;
  kv::TanmatuState s;
  ASSERT_EQ(kv::LoadZousyoTanmatuSettings(*ctx, f, s), 0);
  EXPECT_FALSE(f.CBbunAL->Checked());
}

TEST_F(TanmatuSettingsTest, SaveWithTheLockRefusedWritesNothing) {
  WriteOptions("1,1\r\n");
  ASSERT_EQ(Load(), 0);
  // Makes the grid differ from the file: had the save written anything, the file would read 1,0.
  form.SGtanmatu->SetCell(1, 1, u"0");
  PlaceLock(kv::kZousyoTanmatuLockName, "3\r\n");
  EXPECT_EQ(kv::SaveZousyoTanmatuSettings(*ctx, form), kv::kTanmatuLockRefused);
  EXPECT_EQ(OptionBytes(), "1,1\r\n");
  EXPECT_EQ(tree.ReadHost(LockPath(kv::kZousyoTanmatuLockName)), "3\r\n");
}

TEST_F(TanmatuSettingsTest, SaveAtLockLevelZeroTakesNoLock) {
  ctx->lockLevel = 0;
  form.SGtanmatu->SetCell(0, 2, u"2");
  form.SGtanmatu->SetCell(1, 2, u"1");
  EXPECT_EQ(kv::SaveZousyoTanmatuSettings(*ctx, form), 0);
  // No row 8 appears because nothing was loaded: its number cell is still empty, and a row without
  // a number is not written.
  EXPECT_EQ(OptionBytes(), "2,1\r\n");
  EXPECT_EQ(watch.lockWrites, 0);
  EXPECT_FALSE(TanmatuLockExists());
}

TEST_F(TanmatuSettingsTest, SaveThatCannotWrite) {
  std::filesystem::remove_all(tree.Host(u"C:\\KV41LENV"));
  // Gives the save a row to write, so that the failure comes from the file and not from an empty
  // grid.
  form.SGtanmatu->SetCell(0, 1, u"1");
  EXPECT_EQ(kv::SaveZousyoTanmatuSettings(*ctx, form), kv::kTanmatuWriteFailed);
  EXPECT_FALSE(TanmatuLockExists());
}

}  // namespace
