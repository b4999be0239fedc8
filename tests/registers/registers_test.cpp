// The side registers on a real drive tree: the new-arrivals file byte for
// byte, the queue with another terminal's lines, two terminals founding a
// group at once, shared-drive and FTP buckets (a real loopback FTP server
// that refuses passive mode and injects faults), the pending list across a
// close and a start and its flush, and no trace of the FTP password in any
// file the tests leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "formats/operation_log.h"
#include "formats/sintyaku_record.h"
#include "formats/store_fixture.h"
#include "formats/touroku_status.h"
#include "formats/websyozou_line.h"
#include "platform/cp932.h"
#include "platform/ftp_client.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "program/program.h"
#include "registers/hukuhon.h"
#include "registers/registers_steps.h"
#include "registers/saitouroku.h"
#include "registers/sintyaku.h"
#include "registers/websyozou.h"
#include "store/save_transaction.h"
#include "support/loopback_servers.h"
#include "testing/test_services.h"

namespace kv {
namespace {

// Holds a digit and letters of both cases, so Scrambled() draws on all three rows of kTables.
// ExpectNoPasswordAnywhere() looks for it byte for byte, so it must stay a text that nothing else
// in the tree contains.
constexpr char kPassword[] = "s3cretPw";
// Made-up tables for the tests only.
constexpr char kTables[] = "!#$%&()*+=\nzyxwvutsrqponmlkjihgfedcba\nMNBVCXZLKJHGFDSAPOIUYTREWQ\n";
// Tests decode this file from CP932 before searching it, because the entries they look for are
// Japanese text.
constexpr std::u16string_view kLogFile = u"C:\\KURAVELGYO\\KVLGS41\\20260401.log";

// Fixture for one simulated drive tree with one program on it. Services holds plain pointers to
// the tree, clock, boxes, system and settings, so those are declared before program: members are
// destroyed in reverse order, and the program goes while what it points at still exists.
class RegistersTest : public ::testing::Test {
 protected:
  // The services are filled and the folders made before Make(), which reads the log settings from
  // C:. The path for the tables lies inside the tree, but no file is put there until a test writes
  // one.
  RegistersTest() {
    services.files = &tree.Files();
    services.clock = &clock;
    services.messages = &boxes;
    services.system = &system;
    settings = DefaultProgramSettings();
    settings.ftpDescrambleFile = tree.Root() + "/tables.txt";
    services.settings = &settings;
    tree.Files().MakeFolders(u"C:\\KURAVELGYO\\KVLGS41");
    tree.Files().MakeFolders(u"C:\\KURAVELGYO\\KVI");
    tree.Files().MakeFolders(u"C:\\KV41TMP");
    tree.Files().MakeFolders(u"D:\\KURAVELDAT\\複本41");
    program = Make();
  }

  // Builds a program on the shared services but with its own form and registers. A second call
  // therefore acts as a second terminal on the same drives, or as the next start after a close.
  // Tests that swap a service do so before calling it.
  std::unique_ptr<Program> Make() {
    auto p = std::make_unique<Program>(services);
    p->store.dataDrive = u"D:";
    p->store.gyoumuDrive = u"C:";
    p->school.schoolNumberText = u"001";
    LoadLogSettings(p->services(), p->log, u"C:", 19);
    // Set after LoadLogSettings(), so that the level the load puts there does not replace it.
    p->log.logLevel = 9;
    InstallRegistersSteps(*p);
    return p;
  }

  TMainForm& form() { return program->form(); }
  std::string Read(std::u16string_view path) { return tree.ReadHost(path); }
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (const auto& s : boxes.shown()) out.push_back(ToUtf8(s.text));
    return out;
  }

  kvtest::DriveTree tree;
  ManualClock clock;
  ScriptedMessageBoxes boxes;
  FixedSystemInfo system{u"PC-07", u"librarian", "/"};
  ProgramSettings settings;
  Services services;
  std::unique_ptr<Program> program;
};

// The low n bytes of v, lowest byte first: Le(2005, 4) gives D5 07 00 00, as 2005 is 0x7D5. Used
// to spell out expected binary records without going through the code under test.
std::string Le(int64_t v, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// ---- New arrivals ----

TEST_F(RegistersTest, NewArrivalsRecordsAppendedByteForByte) {
  const std::u16string path = SintyakuFilePath(u"D:");
  EXPECT_EQ(AppendSintyakuRecord(*program, {2005, 10, 3, 1, 2024, 2023}), 0);
  EXPECT_EQ(AppendSintyakuRecord(*program, {2005, 9, 0, 2, 0, 0}), 0);
  // The file order differs from the order of the initialiser: its last two values, 2024 and 2023,
  // come straight after the number, and 10, 3 and 1 follow them. With 18 zero bytes at the end a
  // record is 4 + 5 * 2 + 18 = 32 bytes.
  const std::string first = Le(2005, 4) + Le(2024, 2) + Le(2023, 2) + Le(10, 2) + Le(3, 2) +
                            Le(1, 2) + std::string(18, '\0');
  // Years of 0 are stored as plain zeros, and the record goes behind the first one, so the file
  // must be exactly 64 bytes.
  const std::string second = Le(2005, 4) + Le(0, 2) + Le(0, 2) + Le(9, 2) + Le(0, 2) +
                             Le(2, 2) + std::string(18, '\0');
  EXPECT_EQ(Read(path), first + second);
}

TEST_F(RegistersTest, NewArrivalsFailureIsLogged) {
  // Takes away the folder of the arrivals file on D:. The log is on C: and can still record the
  // failure.
  std::filesystem::remove_all(tree.Host(u"D:\\KURAVELDAT"));
  EXPECT_EQ(AppendSintyakuRecord(*program, {12, 10, 0, 0, 0, 0}), 1);
  EXPECT_NE(DecodeCp932(Read(kLogFile)).find(u"新着記録失敗"), std::u16string::npos);
}

// ---- Re-registration queue ----

TEST_F(RegistersTest, QueueWriteKeepsLinesAnotherTerminalAddedMeanwhile) {
  const std::u16string path = u"D:\\KURAVELDAT\\再登録41n.kvi";
  tree.WriteHost(path, EncodeCp932(u"000003,1,0,,0,/分類不明/\r\n"));
  ASSERT_EQ(LoadSaitourokuList(*program), 1);
  // Another terminal appends while this one runs.
  tree.WriteHost(path, EncodeCp932(u"000003,1,0,,0,/分類不明/\r\n8,10,0,,0\r\n") +
                           "000009,1,0,\x81,0,/x/\r\n");
  form().Etokki->SetText(u"近刊図書");
  form().Ejan->SetText(u"978-4-8340-0011-1");
  EXPECT_EQ(AppendSaitourokuLine(*program, 5, 11, 0), 0);
  // Lines read back are rewritten in normal form: 8 becomes 000008 and gains the reason text for
  // code 10. The undecodable line keeps its bytes. The new line goes last, still without padding,
  // and its ISBN has lost the hyphens.
  EXPECT_EQ(Read(path),
            EncodeCp932(u"000003,1,0,,0,/分類不明/\r\n000008,10,0,,0,/費目不明/\r\n") +
                "000009,1,0,\x81,0,/x/\r\n" + EncodeCp932(u"5,11,100,9784834000111,0\r\n"));
  // The list on screen takes in the other terminal's lines too: one loaded at first, two found in
  // the file and one appended.
  EXPECT_EQ(form().LBsai->Items().Count(), 4);
}

TEST_F(RegistersTest, DoneMarkOnlyForTheLineOfTheSavedNumber) {
  const std::u16string path = u"D:\\KURAVELDAT\\再登録41n.kvi";
  tree.WriteHost(path, EncodeCp932(u"3,1,0,,0\r\n4,1,0,,0\r\n"));
  ASSERT_EQ(LoadSaitourokuList(*program), 2);
  program->registers.saitourokuMode = 1;
  // The tag is the zero-based index of the line taken from the queue, and -1 means that none is
  // taken.
  form().BsaiOK->SetTag(1);  // the line of 4
  // The taken line belongs to 4 but 3 was saved, so nothing is marked: the result is 0, the tag is
  // cleared and the file is not even brought into normal form.
  EXPECT_EQ(MarkSaitourokuDone(*program, 3), 0);
  EXPECT_EQ(form().BsaiOK->Tag(), -1);
  EXPECT_EQ(Read(path), EncodeCp932(u"3,1,0,,0\r\n4,1,0,,0\r\n"));
  // Has to be set again, because the mismatch above cleared it.
  form().BsaiOK->SetTag(1);
  EXPECT_EQ(MarkSaitourokuDone(*program, 4), 1);
  // The fifth field of 4 goes from 0 to 1 and its text to the done mark. The line of 3 stays open,
  // but is padded and given its reason text, since the whole file is written anew.
  EXPECT_EQ(Read(path), EncodeCp932(u"000003,1,0,,0,/分類不明/\r\n000004,1,0,,1,再登録済み\r\n"));
  EXPECT_EQ(program->registers.saitourokuMode, 0);
  // Mode 2 removes the taken line.
  program->registers.saitourokuMode = 2;
  // The index of the line of 3. Removing it must leave the finished line of 4 in place.
  form().BsaiOK->SetTag(0);
  EXPECT_EQ(MarkSaitourokuDone(*program, 3), 1);
  EXPECT_EQ(Read(path), EncodeCp932(u"000004,1,0,,1,再登録済み\r\n"));
}

TEST_F(RegistersTest, TakingWithoutSelectionIsRefused) {
  tree.WriteHost(u"D:\\KURAVELDAT\\再登録41n.kvi", EncodeCp932(u"3,1,0,,0\r\n"));
  LoadSaitourokuList(*program);
  // An index of -1 is an empty selection. The click has to stop with a message before it sets a
  // mode, or a later save would look for a line that was not taken.
  form().LBsai->SetItemIndex(-1);
  BsaiOKClick(*program);
  EXPECT_EQ(Shown(), std::vector<std::string>{"選択したデータが不正です！"});
  EXPECT_EQ(program->registers.saitourokuMode, 0);
}

// ---- Duplicate copies ----

TEST_F(RegistersTest, TwoTerminalsFoundingAGroupAtOnce) {
  auto other = Make();
  for (Program* p : {program.get(), other.get()}) {
    // Entry 0 founds a new group. Both terminals click it before either has saved, so both are
    // offered number 1.
    p->form().Lznum->SetCaption(p == program.get() ? u"57" : u"58");
    p->form().Eisbn->SetText(u"9784834000111");
    p->form().CBhukuref->SetItemIndex(0);
    CBhukurefClick(*p);
    ASSERT_EQ(p->form().Ehukuref->Text(), u"1");
  }
  // Saves the base file first and the copy file second, and returns both results, so a test can
  // see whether a refused group also holds back its member line.
  auto save = [](Program& p) {
    TMainForm& f = p.form();
    int a = SaveHukuFile(p, f.LBhukubase->Items().List(), f.Lhukubasefnm->Caption());
    int b = SaveHukuFile(p, f.LBhukuhon->Items().List(), f.Lhukuhonfnm->Caption());
    return std::make_pair(a, b);
  };
  EXPECT_EQ(save(*program), std::make_pair(0, 0));
  // The second terminal loses the race for group 1. Its copy file is refused along with the base
  // file; otherwise item 58 would land in a group founded by someone else.
  EXPECT_EQ(save(*other), std::make_pair(-1, -1));
  // The ISBN stands once, in the line of copy 1, and the remaining lines are empty.
  EXPECT_EQ(Read(u"D:\\KURAVELDAT\\複本41\\HUKUBASE1.txt"), "0,1\r\n1,9784834000111\r\n2,\r\n3,\r\n4,\r\n");
  // The founding item's member line is in the copy file.
  EXPECT_EQ(Read(u"D:\\KURAVELDAT\\複本41\\HUKU1.txt"), "a,1\r\nb,0\r\nc,0\r\nd,0\r\ne,0\r\n1,57,0\r\n");
  EXPECT_EQ(Shown().back(),
            "この複本グループ番号は他の端末で使用されました。グループを選び直してください。");
}

TEST_F(RegistersTest, CopyFileSaveKeepsOtherMembersAndBadGroupTextsAreRefused) {
  tree.WriteHost(u"D:\\KURAVELDAT\\複本41\\HUKUBASE4.txt", "0,4\r\n");
  tree.WriteHost(u"D:\\KURAVELDAT\\複本41\\HUKU4.txt", "a,4\r\nd,0\r\n1,10,0\r\n");
  EXPECT_EQ(ListHukuhonGroups(*program), 1);
  form().Lznum->SetCaption(u"11");
  // Entry 0 is for founding a group, so the one group found on disk is entry 1.
  form().CBhukuref->SetItemIndex(1);
  CBhukurefClick(*program);
  // Copy 1 is already taken by item 10, so the form offers 2.
  EXPECT_EQ(form().Ehukuhon->Text(), u"2");
  // Another terminal adds copy 3 meanwhile.
  tree.WriteHost(u"D:\\KURAVELDAT\\複本41\\HUKU4.txt", "a,4\r\nd,0\r\n1,10,0\r\n3,12,0\r\n");
  EXPECT_EQ(SaveHukuFile(*program, form().LBhukuhon->Items().List(), form().Lhukuhonfnm->Caption()), 0);
  // The save reads the file again and merges: copy 3, added after this form was filled, is kept.
  // The own line goes at the end, so the lines are not sorted by copy number.
  EXPECT_EQ(Read(u"D:\\KURAVELDAT\\複本41\\HUKU4.txt"), "a,4\r\nd,0\r\n1,10,0\r\n3,12,0\r\n2,11,0\r\n");

  boxes.Clear();
  // The group text becomes part of names such as HUKU4.txt, so text that is not a group number
  // must be refused before a path is built from it.
  form().Ehukuref->SetText(u"..\\..\\x");
  char16_t enter = u'\r';
  EhukurefKeyPress(*program, enter);
  EXPECT_EQ(Shown(), std::vector<std::string>{"複本参照番号が不正です！"});
}

// ---- Web holdings on the shared drive ----

class WebDriveTest : public RegistersTest {
 protected:
  WebDriveTest() {
    std::filesystem::create_directories(tree.Root() + "/dosdevices/z:/DATA/gh/ef");
    tree.WriteHost(u"C:\\KURAVELGYO\\KVI\\web_kyouyuu_env.txt",
                   "1,0\r\n2,Z\r\n3,1\r\n4,20\r\n5,12,north\r\n");
    EXPECT_EQ(LoadWebShareSettings(*program), 0);
    form().Eisbn->SetText(u"9784abcdefghz");
    form().RBeturan->SetChecked(true);
  }
};

TEST_F(WebDriveTest, RealTimeMergeIntoTheBucketByteForByte) {
  tree.WriteHost(u"Z:\\DATA\\gh\\ef\\0d", "abcdefgh,002005,001,0012,30\r\nother\x81\r\n");
  EXPECT_EQ(RegisterWebsyozou(*program, 2005, 1), 0);
  EXPECT_EQ(form().Lwebsyozou->Tag(), 1);
  EXPECT_EQ(program->app.webDisplayLevel, 20);
  // A line is matched by its first three fields, so the level 30 becomes 20 in place. The other
  // line keeps its stray 0x81 byte, because lines that do not match are not converted.
  EXPECT_EQ(Read(u"Z:\\DATA\\gh\\ef\\0d"), "abcdefgh,002005,001,0012,20\r\nother\x81\r\n");
  // No line has 002006 yet, so this one is appended and the two already there stay as they are.
  EXPECT_EQ(RegisterWebsyozou(*program, 2006, 1), 0);
  EXPECT_EQ(Read(u"Z:\\DATA\\gh\\ef\\0d"),
            "abcdefgh,002005,001,0012,20\r\nother\x81\r\nabcdefgh,002006,001,0012,20\r\n");
  EXPECT_EQ(form().LBwebikkatu->Items().Count(), 0);
}

TEST_F(WebDriveTest, MissingFolderQueuesTheLine) {
  form().Eisbn->SetText(u"9784abcdefzzz");  // bucket zz\ef is missing
  // The folder zz\ef is not created. The result -3 says that the line was not delivered and has
  // gone to the pending list, and the tag stays 0 where a delivered line sets 1.
  EXPECT_EQ(RegisterWebsyozou(*program, 2005, 1), -3);
  EXPECT_EQ(form().Lwebsyozou->Tag(), 0);
  // A pending entry is the destination path, a comma and then the whole bucket line, so a later
  // flush needs nothing from the form.
  EXPECT_EQ(form().LBwebikkatu->Items().Items(),
            std::vector<std::u16string>{u"Z:\\DATA\\zz\\ef\\0d,abcdefzz,002005,001,0012,20"});
}

TEST_F(WebDriveTest, PendingListAcrossACloseAndAStartAndItsFlush) {
  // A start-up that stopped before the list was loaded leaves the file alone.
  tree.WriteHost(kWebsyozouPendingPath, "old entry\r\n");
  // pendingListLoaded is still 0, so the save does nothing and returns 0. Without that check the
  // empty list on screen would be written over entries nobody has read yet.
  EXPECT_EQ(SaveWebsyozouPendingList(*program), 0);
  EXPECT_EQ(Read(kWebsyozouPendingPath), "old entry\r\n");

  tree.WriteHost(kWebsyozouPendingPath,
                 "Z:\\DATA\\gh\\ef\\0d,abcdefgh,002005,001,0012,10\r\n"
                 "Z:\\DATA\\..\\ef\\0d,abcdefgh,002006,001,0012,10\x81\r\n"
                 "five,fields,only,x,y\r\n");
  program->websyozou.websyozouMode = 2;
  // Applying a mode above 0 loads the pending file. The lines are taken in unchecked, so the two
  // bad ones count here too and are sorted out by the flush.
  ApplyWebsyozouMode(*program, 0);
  EXPECT_EQ(form().LBwebikkatu->Items().Count(), 3);
  // The status block of 2005 exists: the flush marks byte 33 and 34.
  std::string block;
  // One status block: 1000 records of 40 bytes, each starting with its number, from 2001 to 3000.
  // Record 2005 has index 4 and so begins at byte 160.
  for (int i = 0; i < 1000; ++i) block += Le(2000 + i + 1, 4) + std::string(36, '\0');
  tree.WriteHost(u"D:\\KURAVELDAT\\KZFLAG41\\KZFLAGn2", block);
  // The result is 0 although an entry stays behind: a bad destination is not a failure of the
  // flush.
  EXPECT_EQ(FlushWebsyozouQueue(*program), 0);
  EXPECT_EQ(Read(u"Z:\\DATA\\gh\\ef\\0d"), "abcdefgh,002005,001,0012,10\r\n");
  const std::string status = Read(u"D:\\KURAVELDAT\\KZFLAG41\\KZFLAGn2").substr(4 * 40, 40);
  // Four bytes of number and 29 zeros lead up to byte 33, which takes the level 10 (0x0a). Byte 34
  // becomes 1 for sent, and five zeros fill the 40 bytes.
  EXPECT_EQ(status, Le(2005, 4) + std::string(29, '\0') + "\x0a\x01" + std::string(5, '\0'));
  // One pause for the one entry sent; the entries that were not sent cause none.
  EXPECT_EQ(clock.SleepCalls(), 1);
  // The entry with the bad path is kept, while the line that is no path plus five fields is gone.
  // The 0x81 at the end must come back unchanged, although it cannot be decoded.
  EXPECT_EQ(SaveWebsyozouPendingList(*program), 0);
  // What stays goes back with its own bytes.
  EXPECT_EQ(Read(kWebsyozouPendingPath), "Z:\\DATA\\..\\ef\\0d,abcdefgh,002006,001,0012,10\x81\r\n");

  // The next start loads what is left.
  auto next = Make();
  // The manual-batch mode loads the list as well, so entries left over from a run in mode 2 are
  // not lost when the mode changes.
  next->websyozou.websyozouMode = 3;
  ApplyWebsyozouMode(*next, 0);
  EXPECT_EQ(next->form().LBwebikkatu->Items().Count(), 1);
}

TEST_F(WebDriveTest, ModeMenuButtonAndSavedMode) {
  ApplyWebsyozouMode(*program, 0);
  EXPECT_TRUE(form().Pweb->Visible());
  std::vector<std::u16string> captions;
  for (int i = 0; i < 4; ++i) {
    // From mode 1 the button steps through 2, 3 and 0 and back to 1, so four clicks end where they
    // began.
    BwebcloseClick(*program);
    captions.push_back(form().Bwebclose->Caption());
  }
  EXPECT_EQ(captions, (std::vector<std::u16string>{u"自一括", u"手一括", u"×", u"ﾘｱﾙ"}));
  N16Click(*program);
  EXPECT_EQ(program->websyozou.websyozouMode, 2);
  N19Click(*program);
  EXPECT_EQ(Read(u"C:\\KURAVELGYO\\KVI\\web_kyouyuu_env.txt"),
            "1,0\r\n2,Z\r\n3,2\r\n4,20\r\n5,12,north\r\n");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"更新しました。", "WEB設定を更新しました。"}));
}


// ---- Writes that fail are never reported as done ----

// Files whose whole-file replacements fail (a full or read-only share).
class FailingReplace final : public kvtest::ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  // Fails the whole-file replacement alone. Reads and the other calls are forwarded to the real
  // tree, which is why the tests can still find their entries in the log.
  FileStatus ReplaceWhole(std::u16string_view, std::string_view) override {
    return FileStatus::kError;
  }
};

TEST_F(WebDriveTest, FailedWritesShowNoSuccess) {
  FailingReplace failing(tree.Files());
  services.files = &failing;
  auto p = Make();
  // The fixture loaded these settings into its own program, and p starts without them.
  LoadWebShareSettings(*p);
  TMainForm& f = p->form();
  boxes.Clear();

  // A bucket that cannot be rewritten: the line is queued, not marked sent.
  tree.WriteHost(u"Z:\\DATA\\gh\\ef\\0d", "abcdefgh,002005,001,0012,30\r\n");
  f.Eisbn->SetText(u"9784abcdefghz");
  // The folder exists and the bucket can be read, but the rewrite fails. That must end like a
  // missing folder: -3, the tag at 0 and the line in the pending list.
  EXPECT_EQ(RegisterWebsyozou(*p, 2005, 1), -3);
  EXPECT_EQ(f.Lwebsyozou->Tag(), 0);
  EXPECT_EQ(f.LBwebikkatu->Items().Count(), 1);

  // The saved mode.
  N19Click(*p);
  EXPECT_EQ(Shown(), std::vector<std::string>{"更新できませんでした。"});

  // The pending list at close.
  boxes.Clear();
  // Set by hand, since no mode was applied to load the list. At 0 the save would return early and
  // the failing write would not be reached.
  p->websyozou.pendingListLoaded = 1;
  EXPECT_EQ(SaveWebsyozouPendingList(*p), -1);
  EXPECT_EQ(Shown(), std::vector<std::string>{"WEB所蔵の未送信データを保存できませんでした！"});
  EXPECT_NE(DecodeCp932(Read(kLogFile)).find(u"WEB所蔵未送信データ保存失敗"), std::u16string::npos);

  // A member line removed from a copy file that cannot be rewritten.
  boxes.Clear();
  tree.WriteHost(u"D:\\KURAVELDAT\\複本41\\HUKU4.txt", "a,4\r\n1,12,0\r\n");
  p->record.indexAccessionText = u"12";
  f.Ehukuref->SetText(u"4");
  f.Ehukuhon->SetText(u"1");
  BdelhukuhonClick(*p);
  EXPECT_EQ(p->log.lastResult, -1);
  EXPECT_EQ(Shown(), std::vector<std::string>{"複本データを更新できませんでした！"});
  EXPECT_EQ(Read(u"D:\\KURAVELDAT\\複本41\\HUKU4.txt"), "a,4\r\n1,12,0\r\n");

  // The queue's "変更を保存".
  boxes.Clear();
  BsaiKOUSINClick(*p);
  EXPECT_EQ(Shown(), std::vector<std::string>{"更新できませんでした。"});
  // failing is a local of this test, while the fixture's services live on until teardown. They
  // must not keep a pointer to it.
  services.files = &tree.Files();
}

// ---- One whole save with the side registers wired in ----

TEST_F(WebDriveTest, OneSaveWritesEverySideRegister) {
  TMainForm& f = form();
  for (ComboBox* combo : {f.CBsiryou, f.CBhimoku, f.CBsyubetu}) combo->Items().Add(u"1:図書");
  // The same number is put in the entry field, the caption and the record, as the save is driven
  // without the steps that would normally fill them.
  f.Eznum->SetText(u"2005");
  f.Lznum->SetCaption(u"2005");
  program->record.indexAccessionText = u"2005";
  f.EbookN->SetText(u"ぐりとぐら");
  f.CBsiryou->SetText(u"1:図書");
  f.CBsyubetu->SetText(u"1:図書");
  f.Eszei->SetText(u"10");
  f.Eukey->SetText(u"2024/3/15");
  f.Etokki->SetText(u"近刊図書");
  program->tanmatu.sintyakuFlag = 1;
  program->websyozou.websyozouMode = 1;
  // Founds a group, so this one save also has to write a base file and a copy file.
  f.CBhukuref->SetItemIndex(0);
  CBhukurefClick(*program);
  program->record.recordModified = 1;
  boxes.Clear();
  // Empty expense item: confirmed, so the queue gets the missing-holdings reason too.
  boxes.Answer(MsgAnswer::kYes);
  ASSERT_EQ(SaveTourokuRecord(*program, 2005, kSaveResetForm), kSaveDone);

  EXPECT_EQ(Read(u"Z:\\DATA\\gh\\ef\\0d"), "abcdefgh,002005,001,0012,20\r\n");
  const std::string status = Read(u"D:\\KURAVELDAT\\KZFLAG41\\KZFLAGn2").substr(4 * 40, 40);
  EXPECT_EQ(static_cast<int>(status[33]), 20);
  EXPECT_EQ(static_cast<int>(status[34]), 1);
  const std::string arrivals = Read(SintyakuFilePath(u"D:"));
  // Exactly one 32-byte record, so the save added the arrival once.
  ASSERT_EQ(arrivals.size(), 32u);
  EXPECT_EQ(arrivals.substr(0, 4), Le(2005, 4));
  // A line just appended has no leading zeros yet; it would read 002005 after the queue had been
  // read and rewritten.
  EXPECT_EQ(DecodeCp932(Read(u"D:\\KURAVELDAT\\再登録41n.kvi")).substr(0, 5), u"2005,");
  EXPECT_EQ(Read(u"D:\\KURAVELDAT\\複本41\\HUKU1.txt"),
            "a,1\r\nb,0\r\nc,0\r\nd,0\r\ne,0\r\n1,2005,0\r\n");
  EXPECT_TRUE(tree.HostExists(u"D:\\KURAVELDAT\\複本41\\HUKUBASE1.txt"));
}

// ---- Web holdings on a loopback FTP server ----

class WebFtpTest : public RegistersTest {
 protected:
  // PERM: pyftpdlib's letters for the user (f allows renames).
  void StartServer(const std::vector<std::string>& extra = {},
                   const std::string& perm = "elradfmw") {
    // With passive mode refused, a transfer works only if the client opens it in active mode.
    std::vector<std::string> options = {"--no-passive"};
    options.insert(options.end(), extra.begin(), extra.end());
    ASSERT_TRUE(server.Start({{"kv", kPassword, perm}}, nullptr, options))
        << server.ErrorOutput();
    std::filesystem::create_directories(server.root() + "/data/gh/ef");
    FtpClientOptions o;
    o.security = FtpSecurity::kOff;
    o.timeoutSec = 5;
    client = std::make_unique<CurlFtpClient>(o);
    services.ftp = client.get();
    // The program is made anew once services.ftp is set, and the port and settings are then put
    // into this new one. What the fixture's first program held is gone.
    program = Make();
    program->registers.ftpPort = server.port();
    // The password is stored scrambled with the test tables.
    std::ofstream(settings.ftpDescrambleFile) << kTables;
    // Owner-only rights are a condition: a tables file that others may read is ignored, and the
    // password would stay scrambled.
    std::filesystem::permissions(settings.ftpDescrambleFile, std::filesystem::perms::owner_read |
                                                                 std::filesystem::perms::owner_write);
    tree.WriteHost(u"C:\\KURAVELGYO\\KVI\\web_kyouyuu_env.txt",
                   std::string("1,1\r\n3,1\r\n5,12,north\r\n11,127.0.0.1\r\n12,kv\r\n13,") +
                       Scrambled(kPassword) + "\r\n");
    ASSERT_EQ(LoadWebShareSettings(*program), 0);
    // Checks that the load undoes Scrambled(), so that a login refused later in a test has another
    // cause than the tables.
    ASSERT_EQ(ToUtf8(program->registers.web.ftpPassword), kPassword);
    form().Eisbn->SetText(u"9784abcdefghz");
  }

  // KPASSWORD through the test tables backwards.
  static std::string Scrambled(const std::string& plain) {
    const std::string digits = "!#$%&()*+=", lower = "zyxwvutsrqponmlkjihgfedcba",
                      upper = "MNBVCXZLKJHGFDSAPOIUYTREWQ";
    std::string out;
    for (char c : plain) {
      if (c >= '0' && c <= '9') out += digits[c - '0'];
      else if (c >= 'a' && c <= 'z') out += lower[c - 'a'];
      else if (c >= 'A' && c <= 'Z') out += upper[c - 'A'];
      else out += c;
    }
    return out;
  }

  // Reads the server's folder directly and not through the client, so a wrong transfer cannot hide
  // itself.
  std::string Bucket() { return kvtest::ReadWholeFile(server.root() + "/data/gh/ef/0d"); }
  // The names in the bucket's folder on the server.
  std::vector<std::string> BucketFolder() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(server.root() + "/data/gh/ef")) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // The logins and the commands that touch files, in order, with the random
  // part of a temporary name shown as "*".
  std::vector<std::string> FileCommands() {
    // Matches .0d. plus 16 hex digits and .tmp at the end of a command. The random part differs
    // with each upload, so it has to be masked before whole command lists can be compared.
    static const std::regex temporary(R"(\.0d\.[0-9a-f]{16}\.tmp$)");
    std::vector<std::string> out;
    for (const std::string& c : server.Commands()) {
      for (const char* verb : {"USER ", "RETR ", "STOR ", "RNFR ", "RNTO ", "DELE "}) {
        if (c.rfind(verb, 0) == 0) out.push_back(std::regex_replace(c, temporary, ".0d.*.tmp"));
      }
    }
    return out;
  }
  // Counts commands by prefix, so "STOR" covers uploads to any name and a prefix with a path
  // narrows the count to one target.
  int Count(const std::string& prefix) {
    int n = 0;
    for (const std::string& c : server.Commands()) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  // No file the test leaves (the drive tree with the operation log, the
  // pending file and the work folder; the server's command log and its
  // stderr) and no message holds the password.
  void ExpectNoPasswordAnywhere() {
    // Searches raw bytes, so encoding plays no part. The settings file is in the tree too and
    // passes, because it holds the scrambled form.
    for (const std::string& root : {tree.Root(), server.root()}) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string bytes = kvtest::ReadWholeFile(entry.path().string());
        EXPECT_EQ(bytes.find(kPassword), std::string::npos) << entry.path();
      }
    }
    for (const std::string& c : server.Commands()) EXPECT_EQ(c.find(kPassword), std::string::npos);
    EXPECT_EQ(server.ErrorOutput().find(kPassword), std::string::npos);
    for (const auto& s : boxes.shown()) EXPECT_EQ(ToUtf8(s.text).find(kPassword), std::string::npos);
  }

  kvtest::LoopbackFtpServer server;
  std::unique_ptr<CurlFtpClient> client;
};

TEST_F(WebFtpTest, MergeDownloadsMergesAndUploadsInActiveMode) {
  StartServer();
  kvtest::WriteWholeFile(server.root() + "/data/gh/ef/0d", "keep\x81\r\nabcdefgh,002005,001,0012,00\r\n");
  // The connection test logs in and transfers nothing, which is why the command list below starts
  // with a USER that has no RETR after it.
  EXPECT_EQ(TestWebsyozouFtp(*program), 0);
  EXPECT_EQ(RegisterWebsyozou(*program, 2005, 1), 0);
  EXPECT_EQ(Bucket(), "keep\x81\r\nabcdefgh,002005,001,0012,30\r\n");
  // Paths are given in full, so there is no change of folder, and no size is asked for.
  EXPECT_EQ(Count("PASV") + Count("EPSV") + Count("CWD") + Count("SIZE"), 0);
  // One data connection for the download and one for the upload.
  EXPECT_EQ(Count("PORT "), 2);
  // The test's login, then one login for the merged line, whose upload
  // replaces the bucket by a rename.
  EXPECT_EQ(FileCommands(),
            (std::vector<std::string>{"USER kv", "USER kv", "RETR data/gh/ef/0d",
                                      "STOR data/gh/ef/.0d.*.tmp", "RNFR data/gh/ef/.0d.*.tmp",
                                      "RNTO data/gh/ef/0d"}));
  // The server's log masks the password, so this compares the number of logins without showing
  // what was sent.
  EXPECT_EQ(Count("PASS ****"), Count("USER kv"));
  EXPECT_EQ(BucketFolder(), std::vector<std::string>{"0d"});
  EXPECT_FALSE(tree.HostExists(kFtpWorkFilePath));
  ExpectNoPasswordAnywhere();
}

TEST_F(WebFtpTest, AMissingBucketIsCreatedWithTheOneLine) {
  StartServer();
  // A bucket that does not exist counts as empty and not as an error. The next test has the
  // opposite case, a bucket that exists but cannot be read.
  EXPECT_EQ(RegisterWebsyozou(*program, 2005, 1), 0);
  EXPECT_EQ(Bucket(), "abcdefgh,002005,001,0012,30\r\n");
}

TEST_F(WebFtpTest, ABucketTheServerRefusesToSendIsNeverReplaced) {
  StartServer({"--deny-retr", "data/gh/ef/0d"});
  kvtest::WriteWholeFile(server.root() + "/data/gh/ef/0d", "theirs\r\n");
  // The refused download must stop the merge. Taken for an empty bucket, it would lead to an
  // upload of one line in place of everything already stored there.
  EXPECT_EQ(RegisterWebsyozou(*program, 2005, 1), -3);
  EXPECT_EQ(Bucket(), "theirs\r\n");
  EXPECT_EQ(Count("STOR"), 0);
  EXPECT_EQ(form().LBwebikkatu->Items().Items(),
            std::vector<std::u16string>{u"data/gh/ef/0d,abcdefgh,002005,001,0012,30"});
  ExpectNoPasswordAnywhere();
}

TEST_F(WebFtpTest, FailedUploadDroppedConnectionAndRefusedLogin) {
  StartServer({"--fail-stor"});
  // Calls the merge directly to see its own codes: -4 for an upload that failed, and -2 below for
  // a login that was refused.
  EXPECT_EQ(MergeWebsyozouFtp(*program, u"data/gh/ef/0d", u"abcdefgh,002005,001,0012,30",
                              u"abcdefgh,002005,001"),
            -4);
  program->registers.web.ftpPassword = u"wrong";
  EXPECT_EQ(MergeWebsyozouFtp(*program, u"data/gh/ef/0d", u"abcdefgh,002005,001,0012,30",
                              u"abcdefgh,002005,001"),
            -2);
  // The activation's test fails: the run goes on in the manual-batch mode.
  EXPECT_EQ(TestWebsyozouFtp(*program), -1);
  EXPECT_EQ(program->websyozou.websyozouMode, 3);
  EXPECT_EQ(form().Lwebmode->Caption(), u"FTPサーバーに接続できませんでした。");
  ExpectNoPasswordAnywhere();
}

TEST_F(WebFtpTest, DroppedConnectionDuringTheDownload) {
  StartServer({"--drop-retr"});
  kvtest::WriteWholeFile(server.root() + "/data/gh/ef/0d", "theirs\r\n");
  const int r = MergeWebsyozouFtp(*program, u"data/gh/ef/0d", u"abcdefgh,002005,001,0012,30",
                                  u"abcdefgh,002005,001");
  // Either code is accepted, as a dropped connection may show up as a failed transfer or as a lost
  // connection. What counts is that nothing is uploaded and the bucket stays whole.
  EXPECT_TRUE(r == -3 || r == -2) << r;
  EXPECT_EQ(Bucket(), "theirs\r\n");
  EXPECT_EQ(Count("STOR"), 0);
}

// The server ends, or its disk fills, once half of the first bytes of the
// upload are written.
class WebFtpCutUploadTest : public WebFtpTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WebFtpCutUploadTest, KeepsTheOldBucketWhole) {
  const std::string fault = GetParam();
  StartServer({fault});
  std::string theirs;
  // Sixty lines of 29 bytes make 1740 bytes, so an upload cut off halfway would visibly lose lines
  // if it were written straight to the bucket.
  for (int school = 100; school < 160; ++school) {
    theirs += "abcdefgh,00" + std::to_string(school + 4000) + "," + std::to_string(school) +
              ",0012,30\r\n";
  }
  kvtest::WriteWholeFile(server.root() + "/data/gh/ef/0d", theirs);
  EXPECT_EQ(RegisterWebsyozou(*program, 2005, 1), -3);
  // The upload goes to a temporary name and the rename comes last, so a cut-off upload cannot
  // touch the old content.
  EXPECT_EQ(Bucket(), theirs);
  EXPECT_EQ(form().LBwebikkatu->Items().Items(),
            std::vector<std::u16string>{u"data/gh/ef/0d,abcdefgh,002005,001,0012,30"});
  EXPECT_FALSE(tree.HostExists(kFtpWorkFilePath));
  // A server still answering drops the piece it holds; what one that ended
  // leaves is never taken for a bucket.
  const std::vector<std::string> names = BucketFolder();
  // A server that has ended can no longer delete the partial file, which stays next to 0d. One
  // that only ran out of space still answers, and its folder is clean again.
  EXPECT_EQ(names.size(), fault == "--kill-stor" ? 2u : 1u);
  for (const std::string& name : names) {
    if (name == "0d") continue;
    const WebsyozouRoot ftpRoot{true, u"", u""};
    // The leftover name must not pass as a bucket path, or a pending entry could be sent to it.
    EXPECT_FALSE(IsWebsyozouBucketPath(u"data/gh/ef/" + FromUtf8(name), ftpRoot)) << name;
  }
  ExpectNoPasswordAnywhere();
}

INSTANTIATE_TEST_SUITE_P(Faults, WebFtpCutUploadTest,
                         ::testing::Values("--kill-stor", "--full-stor"));

// A user without the right to rename, and a server that renames nothing
// over an existing file.
struct RenameRefusal {
  std::vector<std::string> extra;
  std::string perm;
  // The command the server turns down. It decides which commands are expected and also names the
  // test case, so it has to be a valid test name.
  std::string refused;
};

class WebFtpNoRenameTest : public WebFtpTest,
                           public ::testing::WithParamInterface<RenameRefusal> {};

TEST_P(WebFtpNoRenameTest, StillReceivesTheBucketAndLogsIt) {
  StartServer(GetParam().extra, GetParam().perm);
  kvtest::WriteWholeFile(server.root() + "/data/gh/ef/0d", "keep\x81\r\n");
  // Without a rename the line is still delivered, so the result is 0 and nothing is queued.
  EXPECT_EQ(RegisterWebsyozou(*program, 2005, 1), 0);
  EXPECT_EQ(Bucket(), "keep\x81\r\nabcdefgh,002005,001,0012,30\r\n");
  EXPECT_EQ(form().LBwebikkatu->Items().Count(), 0);
  std::vector<std::string> expected = {"USER kv", "RETR data/gh/ef/0d",
                                       "STOR data/gh/ef/.0d.*.tmp", "RNFR data/gh/ef/.0d.*.tmp"};
  // RNTO follows only an accepted RNFR. For a user without the rename right the list goes straight
  // on to the clean-up.
  if (GetParam().refused == "RNTO") expected.push_back("RNTO data/gh/ef/0d");
  // The temporary file is deleted first, and then the bucket is overwritten directly.
  expected.insert(expected.end(), {"DELE data/gh/ef/.0d.*.tmp", "STOR data/gh/ef/0d"});
  EXPECT_EQ(FileCommands(), expected);
  EXPECT_EQ(BucketFolder(), std::vector<std::string>{"0d"});
  const std::u16string log = DecodeCp932(Read(kLogFile));
  // The direct transfer lacks the protection of the rename, so the log has to show for which
  // bucket it was used.
  EXPECT_NE(log.find(u",159,833,FTP名前変更不可・直接転送,data/gh/ef/0d,"), std::u16string::npos)
      << ToUtf8(log);
  ExpectNoPasswordAnywhere();
}

INSTANTIATE_TEST_SUITE_P(Servers, WebFtpNoRenameTest,
                         ::testing::Values(RenameRefusal{{}, "elradmw", "RNFR"},
                                           RenameRefusal{{"--refuse-rnto"}, "elradfmw", "RNTO"}),
                         [](const auto& info) { return info.param.refused; });

TEST_F(WebFtpTest, FlushWithAnUnreachableServerKeepsEveryEntry) {
  StartServer();
  program->registers.web.ftpPassword = u"wrong";
  form().LBwebikkatu->Items().Add(u"data/gh/ef/0d,abcdefgh,002005,001,0012,30");
  // The flush tests the login before it takes up an entry. With the login refused it returns -2,
  // and the list is as it was.
  EXPECT_EQ(FlushWebsyozouQueue(*program), -2);
  EXPECT_EQ(form().LBwebikkatu->Items().Count(), 1);
  EXPECT_EQ(Count("RETR"), 0);
}


TEST_F(WebFtpTest, FlushSendsEachEntryAndMarksItsStatusRecord) {
  StartServer();
  std::string block;
  for (int i = 0; i < 1000; ++i) block += Le(2000 + i + 1, 4) + std::string(36, '\0');
  tree.WriteHost(u"D:\\KURAVELDAT\\KZFLAG41\\KZFLAGn2", block);
  ItemList& pending = form().LBwebikkatu->Items();
  pending.Add(u"data/gh/ef/0d,abcdefgh,002005,001,0012,30");
  pending.Add(u"../../etc/x/y,abcdefgh,002006,001,0012,30");  // stays, logged
  // Same record as the first entry. Entries are sent in list order, so the bucket first gets 30
  // and ends with 00; another order would leave the old level standing.
  pending.Add(u"data/gh/ef/0d,abcdefgh,002005,001,0012,00");  // the later level wins
  EXPECT_EQ(FlushWebsyozouQueue(*program), 0);
  EXPECT_EQ(Bucket(), "abcdefgh,002005,001,0012,00\r\n");
  EXPECT_EQ(pending.Items(), std::vector<std::u16string>{u"../../etc/x/y,abcdefgh,002006,001,0012,30"});
  const std::string status = Read(u"D:\\KURAVELDAT\\KZFLAG41\\KZFLAGn2").substr(4 * 40, 40);
  // Level 00 is stored as 0, which the block held from the start, so only byte 34 shows that the
  // record was marked.
  EXPECT_EQ(static_cast<int>(status[33]), 0);
  EXPECT_EQ(static_cast<int>(status[34]), 1);
  // Both entries for the bucket are merged one by one, each with its own upload and rename.
  EXPECT_EQ(Count("RNTO data/gh/ef/0d"), 2);
  EXPECT_EQ(Count("STOR"), 2);
  // The flush's test, then one login per merged entry.
  EXPECT_EQ(Count("USER kv"), 3);
  // One pause per entry sent, and none for the one with the bad destination.
  EXPECT_EQ(clock.SleepCalls(), 2);
  EXPECT_NE(DecodeCp932(Read(kLogFile)).find(u"Web所蔵送信先不正"), std::u16string::npos);
  ExpectNoPasswordAnywhere();
}

TEST_F(WebFtpTest, WithoutTheTablesFileThePasswordStaysScrambledAndNothingIsLost) {
  StartServer();
  std::filesystem::remove(settings.ftpDescrambleFile);
  // Loading without the tables still succeeds; the password is just left as it stands in the file.
  ASSERT_EQ(LoadWebShareSettings(*program), 0);
  EXPECT_NE(ToUtf8(program->registers.web.ftpPassword), kPassword);
  // The login fails with the scrambled password, so the line goes to the pending list, where a
  // later flush can send it.
  EXPECT_EQ(RegisterWebsyozou(*program, 2005, 1), -3);
  EXPECT_EQ(form().LBwebikkatu->Items().Count(), 1);
  EXPECT_NE(DecodeCp932(Read(kLogFile)).find(u"FTPパスワード変換表なし"), std::u16string::npos);
  // A tables file others may read is not used.
  std::ofstream(settings.ftpDescrambleFile) << kTables;
  std::filesystem::permissions(settings.ftpDescrambleFile, std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::group_read);
  // Cleared so that the count of one below covers this load alone.
  boxes.Clear();
  ASSERT_EQ(LoadWebShareSettings(*program), 0);
  EXPECT_NE(ToUtf8(program->registers.web.ftpPassword), kPassword);
  ASSERT_EQ(boxes.shown().size(), 1u);
  // The message names the path of the tables file, so the user can tell whose access rights to
  // change.
  EXPECT_NE(ToUtf8(boxes.shown()[0].text).find(settings.ftpDescrambleFile), std::string::npos);
  ExpectNoPasswordAnywhere();
}

}  // namespace
}  // namespace kv
