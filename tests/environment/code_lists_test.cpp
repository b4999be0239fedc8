/*
 * Checks how the code lists on drive E: get into the form's combo boxes, and how the vendor list
 * also fills a table of three values per code. Each test writes a CSV file into a temporary folder
 * that stands for the drive, calls a loader, then compares the result code, the combo items and
 * the stored values. The combo is rebuilt on a reload while the table carries values over, so
 * several tests load twice and the order of their writes matters. The last group runs the settings
 * program through a recording launcher and checks the launch, the log line and the reload that
 * follows.
 */
#include "environment/code_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "form/main_form.h"
#include "formats/operation_log.h"
#include "platform/cp932.h"
#include "platform/posix_files.h"
#include "platform/services.h"
#include "platform/text.h"
#include "support/temp_dir.h"
#include "testing/test_services.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The business-data drive E: in a throw-away dosdevices folder, and the
// designed form.
class ListFixture : public ::testing::Test {
 protected:
  // Services holds plain pointers into this fixture, so the objects it points to must live as long
  // as the fixture does. The test framework builds a new fixture for each test, so the form and
  // the vendor table start fresh every time.
  ListFixture() {
    fs::create_directories(dir_ / "dosdevices/c:");
    fs::create_directories(Kvi());
    files_ = std::make_unique<PosixFiles>(DriveMap(dir_ / "dosdevices"));
    services_.files = files_.get();
    services_.messages = &boxes_;
    services_.launcher = &launcher_;
    services_.clock = &clock_;
    services_.system = &system_;
    form_ = std::make_unique<TMainForm>();
  }

  std::string Kvi() const { return dir_ / "dosdevices/e:/KURAVELGYO/KVI"; }
  // Opening the stream truncates an existing file, so a second write replaces the first instead of
  // appending. Binary mode keeps CR LF and lone LF as given, and the temporary stream closes at
  // the end of the statement, so the bytes are on disk before a loader runs.
  void WriteRaw(const std::string& name, const std::string& bytes) {
    std::ofstream(Kvi() + "/" + name, std::ios::binary) << bytes;
  }
  void Write(const std::string& name, std::u16string_view text) {
    WriteRaw(name, EncodeCp932(text));
  }
  void Remove(const std::string& name) { fs::remove(Kvi() + "/" + name); }

  int LoadMise() { return LoadMiseList(services_, *form_, u"E:", mise_); }
  int LoadList(int type) { return LoadCodeList(services_, *form_, u"E:", type); }

  static std::vector<std::u16string> Items(const ComboBox* combo) {
    return combo->Items().Items();
  }

  // Declared first, so it is built before the members that work below it and destroyed after them.
  kvtest::TempDir dir_{"kv-codelists"};
  std::unique_ptr<PosixFiles> files_;
  ScriptedMessageBoxes boxes_;
  RecordingLauncher launcher_;
  ManualClock clock_;
  // The first two texts return as the last two fields of each expected log line.
  FixedSystemInfo system_{u"PC-07", u"librarian", "/"};
  Services services_;
  std::unique_ptr<TMainForm> form_;
  MiseTable mise_;
};

using MiseListTest = ListFixture;
using CodeListTest = ListFixture;

// The three values are in the order of CSV fields 2 to 4. The code is 64 bits wide so that tests
// can pass values far outside the table, and the trace names the code when a check fails.
void ExpectValues(const MiseTable& mise, int64_t code, int discount, int discountRounding,
                  int taxRounding) {
  SCOPED_TRACE(code);
  EXPECT_EQ(mise.MiseDiscount(code), discount);
  EXPECT_EQ(mise.MiseDiscountRounding(code), discountRounding);
  EXPECT_EQ(mise.MiseTaxRounding(code), taxRounding);
}

// The line for code 2 has an empty fourth field, which is stored as 0: "2,PaperStore,15,,1" gives
// 15, 0, 1. Item 0 is fixed and does not come from the file.
TEST_F(MiseListTest, VendorLinesGiveItemsAndValues) {
  Write("MISE.csv", u"1,BookHall,20,1,0\r\n2,PaperStore,15,,1\r\n");
  EXPECT_EQ(LoadMise(), kCodeListLoaded);
  EXPECT_EQ(Items(form_->CBmise),
            (std::vector<std::u16string>{u"0:書店未設定", u"1:BookHall", u"2:PaperStore"}));
  ExpectValues(mise_, 0, 0, 0, 0);
  ExpectValues(mise_, 1, 20, 1, 0);
  ExpectValues(mise_, 2, 15, 0, 1);
}

TEST_F(MiseListTest, ShortLinesAddAndStoreNothing) {
  // This load gives code 3 the values 10, 2, 1, so that the short line for code 3 in the next file
  // has something it could wrongly overwrite.
  Write("MISE.csv", u"3,Old,10,2,1\r\n");
  ASSERT_EQ(LoadMise(), kCodeListLoaded);
  Write("MISE.csv",
        u"3,Short,5,1\r\n"  // four fields: no item, nothing stored
        u"\r\n"
        u"8\r\n"
        u"5,\"Quoted Store\",8,2,0,extra\r\n"  // quotes keep the blank; extra ignored
        u"6,Empty,,,\r\n"                      // empty values store 0
        u"7,Text,abc,x,99999999999\r\n");      // unreadable values store 0
  EXPECT_EQ(LoadMise(), kCodeListLoaded);
  EXPECT_EQ(Items(form_->CBmise), (std::vector<std::u16string>{
                                      u"0:書店未設定", u"5:Quoted Store", u"6:Empty", u"7:Text"}));
  // The four-field line "3,Short,5,1" would have changed these values if it had been stored; the
  // first load's values remain.
  ExpectValues(mise_, 3, 10, 2, 1);
  ExpectValues(mise_, 5, 8, 2, 0);
  ExpectValues(mise_, 6, 0, 0, 0);
  ExpectValues(mise_, 7, 0, 0, 0);
  ExpectValues(mise_, 8, 0, 0, 0);

  // An empty value overwrites what an earlier load stored.
  Write("MISE.csv", u"5,Again,,1,\r\n");
  EXPECT_EQ(LoadMise(), kCodeListLoaded);
  ExpectValues(mise_, 5, 0, 1, 0);
}

TEST_F(MiseListTest, BlankInNameSplitsTheField) {
  // The comma-text split makes "Named Store" two fields, so the values move
  // one place; the file is read exactly as the list box reads it.
  Write("MISE.csv", u"4,Named Store,7,1,1\r\n");
  EXPECT_EQ(LoadMise(), kCodeListLoaded);
  EXPECT_EQ(Items(form_->CBmise), (std::vector<std::u16string>{u"0:書店未設定", u"4:Named"}));
  ExpectValues(mise_, 4, 0, 7, 1);  // fields 2 to 4 are "Store", "7", "1"
}

// The table takes codes 0 to 500. A line with another code still gives a combo item, with the code
// shown as written, even when it is too long for 64 bits.
TEST_F(MiseListTest, CodesOutsideTheArraysAddItemsOnly) {
  Write("MISE.csv",
        u"1,One,10,1,1\r\n"
        u"501,Far,30,2,1\r\n"
        u"-1,Negative,40,2,1\r\n"
        u"99999999999999999999,Huge,50,2,1\r\n"
        u"500,Last,60,2,0\r\n");
  EXPECT_EQ(LoadMise(), kCodeListLoaded);
  EXPECT_EQ(Items(form_->CBmise),
            (std::vector<std::u16string>{u"0:書店未設定", u"1:One", u"501:Far", u"-1:Negative",
                                         u"99999999999999999999:Huge", u"500:Last"}));
  ExpectValues(mise_, 1, 10, 1, 1);
  ExpectValues(mise_, 500, 60, 2, 0);
  ExpectValues(mise_, 501, 0, 0, 0);
  ExpectValues(mise_, -1, 0, 0, 0);
  // Reading outside the table yields zeros, also at the two ends of the 64-bit range.
  ExpectValues(mise_, INT64_MAX, 0, 0, 0);
  ExpectValues(mise_, INT64_MIN, 0, 0, 0);
  // The item index 2 ("501:Far") reads the values of code 2: none.
  ExpectValues(mise_, 2, 0, 0, 0);
  EXPECT_FALSE(mise_.Store(501, {1, 1, 1}));
  // Code 0 can be stored although it belongs to the fixed item; 500 above and 501 here mark the
  // upper edge.
  EXPECT_TRUE(mise_.Store(0, {1, 1, 1}));
}

TEST_F(MiseListTest, MoreThan500Vendors) {
  std::u16string file;
  for (int code = 1; code <= 700; ++code) {
    // The discount is the code modulo 50, so neighbouring codes differ: code 51 gets 1, code 99
    // gets 49, code 100 gets 0 again.
    file += IntText(code) + u",V" + IntText(code) + u"," + IntText(code % 50) + u",1,1\r\n";
  }
  Write("MISE.csv", file);
  EXPECT_EQ(LoadMise(), kCodeListLoaded);
  // The fixed item plus 700 vendors. This must hold before item 700 is read in the next check.
  ASSERT_EQ(form_->CBmise->Items().Count(), 701);
  EXPECT_EQ(form_->CBmise->Items()[700], u"700:V700");
  // The price routines read at the item index: every index can be read.
  for (int index = 0; index < form_->CBmise->Items().Count(); ++index) {
    const MiseValues v = mise_.At(index);
    // Codes run from 1 without gaps, so here the item index equals the vendor code. Index 0 is the
    // fixed item, and from 501 on the vendors have an item but no stored values.
    if (index == 0 || index > 500) {
      EXPECT_EQ(v.discount + v.discountRounding + v.taxRounding, 0) << index;
    } else {
      EXPECT_EQ(v.discount, index % 50) << index;
      EXPECT_EQ(v.taxRounding, 1) << index;
    }
  }
}

TEST_F(MiseListTest, ReloadKeepsValuesOfVanishedCodes) {
  Write("MISE.csv", u"0,Zero,9,9,9\r\n1,BookHall,20,1,0\r\n7,Seven,12,2,1\r\n");
  ASSERT_EQ(LoadMise(), kCodeListLoaded);
  ExpectValues(mise_, 0, 9, 9, 9);
  // The file's own line for code 0 adds an item after the fixed one, so the items are 0 fixed, 1
  // "0:Zero", 2 "1:BookHall", 3 "7:Seven".
  form_->CBmise->SetItemIndex(2);
  ASSERT_EQ(form_->CBmise->Text(), u"1:BookHall");

  Write("MISE.csv", u"1,BookHall,25,,1\r\n2,PaperStore,15,0,1\r\n");
  EXPECT_EQ(LoadMise(), kCodeListLoaded);
  EXPECT_EQ(Items(form_->CBmise),
            (std::vector<std::u16string>{u"0:書店未設定", u"1:BookHall", u"2:PaperStore"}));
  // The same vendor is still in the new file, yet the selection is not carried over; index and
  // text are both cleared.
  EXPECT_EQ(form_->CBmise->ItemIndex(), -1);
  EXPECT_EQ(form_->CBmise->Text(), u"");
  ExpectValues(mise_, 0, 0, 0, 0);  // code 0 is reset before each load
  ExpectValues(mise_, 1, 25, 0, 1);
  ExpectValues(mise_, 2, 15, 0, 1);
  ExpectValues(mise_, 7, 12, 2, 1);  // no longer in the file, still stored
}

TEST_F(MiseListTest, MissingEmptyAndUnreadableFiles) {
  // Values for codes 0 and 1 are loaded first, so the later failures can show which of them
  // survive.
  Write("MISE.csv", u"0,Zero,9,9,9\r\n1,BookHall,20,1,0\r\n");
  ASSERT_EQ(LoadMise(), kCodeListLoaded);

  Remove("MISE.csv");
  EXPECT_EQ(LoadMise(), kCodeListMissing);
  EXPECT_EQ(Items(form_->CBmise), std::vector<std::u16string>{u"0:書店未設定"});
  ExpectValues(mise_, 0, 0, 0, 0);
  // A missing file resets code 0 and the items, but the values of code 1 stay from the load
  // before.
  ExpectValues(mise_, 1, 20, 1, 0);

  WriteRaw("MISE.csv", "");
  EXPECT_EQ(LoadMise(), kCodeListEmpty);
  EXPECT_EQ(Items(form_->CBmise), std::vector<std::u16string>{u"0:書店未設定"});

  Remove("MISE.csv");
  fs::create_directories(Kvi() + "/MISE.csv");  // exists, cannot be read as a file
  EXPECT_EQ(LoadMise(), kCodeListMissing);
  EXPECT_EQ(Items(form_->CBmise), std::vector<std::u16string>{u"0:書店未設定"});
  // Neither a missing, an empty nor an unreadable file brings up a message box.
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(MiseListTest, ReadsCp932Bytes) {
  // "1,書店,10,1,0" and a line ended by a lone LF.
  WriteRaw("MISE.csv", "1,\x8f\x91\x93\x58,10,1,0\n2,B,5,2,1");
  EXPECT_EQ(LoadMise(), kCodeListLoaded);
  EXPECT_EQ(Items(form_->CBmise),
            (std::vector<std::u16string>{u"0:書店未設定", u"1:書店", u"2:B"}));
  ExpectValues(mise_, 2, 5, 2, 1);
  // The lines read from the file are left in this list box. Two entries show that a lone LF ends a
  // line and that the last line counts without any line end.
  EXPECT_EQ(form_->LBkari->Items().Count(), 2);
}

// The six types run through one sequence: load, reload, empty file, missing file. The combos
// differ in their fixed items, which must head the list in every state.
TEST_F(CodeListTest, EachListFillsItsCombo) {
  const struct {
    int type;
    std::string file;
    ComboBox* TMainForm::*combo;
    std::vector<std::u16string> fixed;
  } lists[] = {
      {1, "SYUBETU.csv", &TMainForm::CBsyubetu, {u"0:未設定"}},
      {2, "HIMOKU.csv", &TMainForm::CBhimoku, {u"0:未設定"}},
      {3, "BETU.csv", &TMainForm::CBbetu, {u"0:未設定"}},
      {4, "TANA.csv", &TMainForm::CBtana, {u"0:未設定"}},
      {5, "KYOUKA.csv", &TMainForm::CBkyouka, {u"0a:図書館・開架", u"0b:図書館・閉架"}},
      {6, "SIRYOU.csv", &TMainForm::CBsiryou, {u"0:未設定"}},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.file);
    // The table stores a pointer to member, which is resolved against the form of this test.
    ComboBox* combo = (*form_).*(list.combo);
    EXPECT_EQ(CodeListCombo(*form_, list.type), combo);
    EXPECT_EQ(CodeListFile(list.type), FromUtf8(list.file));

    // "11,Mathematics", a one-field line, "13,技術,extra" in code page 932.
    WriteRaw(list.file, "11,Mathematics\r\n12\r\n13,\x8b\x5a\x8f\x70,extra\r\n14, Art \r\n");
    EXPECT_EQ(LoadList(list.type), kCodeListLoaded);
    std::vector<std::u16string> expected = list.fixed;
    expected.insert(expected.end(), {u"11:Mathematics", u"13:技術", u"14:Art"});
    EXPECT_EQ(Items(combo), expected);

    // A reload replaces the items and leaves no selection.
    combo->SetItemIndex(static_cast<int>(list.fixed.size()));
    WriteRaw(list.file, "21,Music\r\n");
    EXPECT_EQ(LoadList(list.type), kCodeListLoaded);
    expected = list.fixed;
    expected.push_back(u"21:Music");
    EXPECT_EQ(Items(combo), expected);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), u"");

    WriteRaw(list.file, "");
    EXPECT_EQ(LoadList(list.type), kCodeListEmpty);
    EXPECT_EQ(Items(combo), list.fixed);

    // Fills the combo again, since after the empty file it already holds just the fixed items and
    // the missing-file check would prove nothing.
    WriteRaw(list.file, "5,Five\r\n");
    ASSERT_EQ(LoadList(list.type), kCodeListLoaded);
    Remove(list.file);
    EXPECT_EQ(LoadList(list.type), kCodeListMissing);
    EXPECT_EQ(Items(combo), list.fixed);
  }
}

TEST_F(CodeListTest, OtherTypesDoNothing) {
  // Taken before the calls, so that the final comparison shows an unknown type does not even reset
  // this combo to its fixed item.
  const std::vector<std::u16string> designed = Items(form_->CBsyubetu);
  for (int type : {0, 7, 8, -1}) {
    EXPECT_EQ(LoadList(type), kCodeListMissing) << type;
    EXPECT_EQ(CodeListCombo(*form_, type), nullptr);
    EXPECT_EQ(CodeListFile(type), u"");
  }
  EXPECT_EQ(Items(form_->CBsyubetu), designed);
}

// The "設定" buttons of the holdings fields.
class CodeListReloadTest : public ListFixture {
 protected:
  // The base constructor has already made the KVI folder and set the services, which the writing
  // and loading here need. The log folder is made as well, so that log lines can be written.
  CodeListReloadTest() {
    fs::create_directories(dir_ / "dosdevices/e:/KURAVELGYO/KVLGS41");
    Write("logenv41.txt", u"19,書誌登録,11111111,2\r\n");
    LoadLogSettings(services_, log_, u"E:", 19);
  }
  // If the log was never created the stream fails to open and the result is an empty string, so
  // "no file" and "empty file" look the same to a test.
  std::string LogBytes() const {
    std::ifstream in(dir_ / "dosdevices/e:/KURAVELGYO/KVLGS41/20260401.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  LogState log_;
};

// Button numbers are not list types: 1 is the vendor list, 2 to 6 are types 1 to 5, and 8 is type
// 6. For example, button 3 reloads HIMOKU.csv, which is type 2.
TEST_F(CodeListReloadTest, RunsTheSettingsProgramAndReloads) {
  const struct {
    int listNumber;
    std::u16string site;
    ComboBox* TMainForm::*combo;
    std::string file;
    std::u16string firstLoaded;  // the first item read from the file
  } buttons[] = {
      {1, u"148", &TMainForm::CBmise, "MISE.csv", u"1:New"},
      {2, u"149", &TMainForm::CBsyubetu, "SYUBETU.csv", u"1:New"},
      {3, u"150", &TMainForm::CBhimoku, "HIMOKU.csv", u"1:New"},
      {4, u"152", &TMainForm::CBbetu, "BETU.csv", u"1:New"},
      {5, u"153", &TMainForm::CBtana, "TANA.csv", u"1:New"},
      {6, u"154", &TMainForm::CBkyouka, "KYOUKA.csv", u"1:New"},
      {8, u"151", &TMainForm::CBsiryou, "SIRYOU.csv", u"1:New"},
  };
  std::string expectedLog;
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.listNumber);
    ComboBox* combo = (*form_).*(b.combo);
    // Leaves text in the combo, so that the empty text checked after the reload is a real change.
    combo->SetText(u"typed");
    // What the settings program leaves behind.
    Write(b.file, u"1,New,12,2,1\r\n");
    // A nonzero exit code does not stop the reload, and the result returned is that of the list,
    // not 3.
    launcher_.SetWaitExitCode(3);
    EXPECT_EQ(RunBranchEnvAndReload(services_, *form_, log_, mise_, u"C:", u"E:", b.listNumber),
              kCodeListLoaded);
    EXPECT_EQ(log_.lastResult, kCodeListLoaded);
    ASSERT_FALSE(launcher_.launches().empty());
    const auto& launch = launcher_.launches().back();
    EXPECT_EQ(launch.kind, RecordingLauncher::Kind::kWait);
    EXPECT_EQ(launch.program, u"C:\\KV41\\Bin\\kv41branchenv.exe");
    EXPECT_EQ(launch.args, (std::vector<std::u16string>{u"18", IntText(b.listNumber)}));
    ASSERT_GE(combo->Items().Count(), 2);
    // Looks at the last item because the number of fixed items before it varies: one for most
    // lists, two for KYOUKA.csv.
    EXPECT_EQ(combo->Items()[combo->Items().Count() - 1], b.firstLoaded);
    EXPECT_EQ(combo->Text(), u"");
    EXPECT_EQ(combo->ItemIndex(), -1);
    // The clock is not advanced in the loop, so every line carries the same time; the site number
    // and the list number tell the buttons apart.
    expectedLog += EncodeCp932(u"09:00:00,19," + b.site +
                               u",201,Kuravelメニューコール,kv41branchenv.exe 18 " +
                               IntText(b.listNumber) + u",PC-07,librarian\r\n");
  }
  // Comparing the whole file proves one line per button, in the order pressed, and nothing else.
  EXPECT_EQ(LogBytes(), expectedLog);
  ExpectValues(mise_, 1, 12, 2, 1);
}

TEST_F(CodeListReloadTest, ReloadsWhenTheProgramCannotStart) {
  // Puts a vendor into the combo, so that its disappearance below proves the reload ran after the
  // failed start.
  Write("MISE.csv", u"1,A,1,1,1\r\n");
  ASSERT_EQ(LoadMise(), kCodeListLoaded);
  Remove("MISE.csv");
  launcher_.SetWaitExitCode(-1);
  // With an empty system drive the program path begins at the root, without a drive letter. The
  // missing result comes from the deleted list file.
  EXPECT_EQ(RunBranchEnvAndReload(services_, *form_, log_, mise_, u"", u"E:", 1),
            kCodeListMissing);
  EXPECT_EQ(launcher_.launches().back().program, u"\\KV41\\Bin\\kv41branchenv.exe");
  EXPECT_EQ(Items(form_->CBmise), std::vector<std::u16string>{u"0:書店未設定"});
  EXPECT_EQ(log_.lastResult, kCodeListMissing);
}

// Unknown numbers return the same code as a missing file, so the test also checks that nothing was
// launched or logged. 7 is the gap between buttons 6 and 8.
TEST_F(CodeListReloadTest, UnknownListNumberRunsNothing) {
  for (int listNumber : {0, 7, 9}) {
    EXPECT_EQ(RunBranchEnvAndReload(services_, *form_, log_, mise_, u"C:", u"E:", listNumber),
              kCodeListMissing);
  }
  EXPECT_TRUE(launcher_.launches().empty());
  EXPECT_EQ(LogBytes(), "");
}

}  // namespace
}  // namespace kv
