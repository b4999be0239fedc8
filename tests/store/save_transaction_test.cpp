// The save of one registration on a real drive tree: every file it writes,
// byte for byte; the question that declines it; a bibliographic slot that
// cannot be written; the failures after it, which never stop it; the cut of
// a text longer than its slot; the order of the side-register steps.
#include "store/save_transaction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/ebase_counters.h"
#include "formats/operation_log.h"
#include "formats/store_fixture.h"
#include "platform/cp932.h"
#include "platform/text.h"
#include "platform/worklist.h"
#include "program/program.h"
#include "testing/test_services.h"

namespace kv {
namespace {

using kvtest::Utf16Le;

// The 2 at the end of these names is the block, (2005 - 1) / 1000. A block file holds 1000
// records, so block 2 covers 2001 to 3000.
constexpr std::u16string_view kBsyosi2 = u"D:\\KURAVELDAT\\ZBDATA41\\BSYOSIn2";
constexpr std::u16string_view kLsyosi2 = u"D:\\KURAVELDAT\\ZLDATA41\\LSYOSIn2";
constexpr std::u16string_view kKzflag2 = u"D:\\KURAVELDAT\\KZFLAG41\\KZFLAGn2";
constexpr std::u16string_view kEbase = u"D:\\KURAVELDAT\\Ebase41";
constexpr std::u16string_view kLogFile = u"C:\\KURAVELGYO\\KVLGS41\\20260401.log";
constexpr std::u16string_view kHaitaFolder = u"C:\\KURAVELGYO\\HAITA41";

// The record the tests type: accession 2005 (block 2, slot 4).
constexpr std::u16string_view kSyosiText =
    u",$v2005,$T1ぐりとぐら,$A1なかがわ　りえこ,$P福音館書店,$b913,$C900,$$";

// ---- Expected bytes, written out here rather than taken from the store ----

std::string PutLe(int64_t value, int bytes) {
  // The lowest byte comes first, as in the store's files: 2005 is 0x07D5, so four bytes give D5 07
  // 00 00.
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// "00," + number + TEXT + CR LF, zero units, CR LF in the last two units.
std::string RecordSlot(size_t slotUnits, int n, std::u16string_view text) {
  // The slot has a CR LF right after the text and another in its last two units, with zeros
  // between. The text must fit, since a longer one is not cut here.
  std::u16string units = u"00," + AccessionText(n) + std::u16string(text) + u"\r\n";
  if (units.size() < slotUnits) units.resize(slotUnits, u'\0');
  units[slotUnits - 2] = u'\r';
  units[slotUnits - 1] = u'\n';
  return Utf16Le(units);
}

// An unused slot is padded with spaces, not zeros, and has just the one CR LF at its end. A test
// that mixed up the two paddings would fail on the first byte after the number.
std::string BlankSlot(size_t slotUnits, int n) {
  std::u16string units = u"00," + AccessionText(n);
  units.resize(slotUnits - 2, u' ');
  return Utf16Le(units + u"\r\n");
}

// A block file of BLOCK with TEXT in the slot of N and blanks elsewhere.
std::string BlockWith(size_t slotUnits, int block, int n, std::u16string_view text) {
  // Slot i holds number block * 1000 + i + 1, so 2005 lies in slot 4 of block 2. Passing 0 for the
  // number matches no slot and gives a wholly blank block, which the failure tests use.
  std::string bytes;
  for (int i = 0; i < 1000; ++i) {
    const int number = block * 1000 + i + 1;
    bytes += number == n ? RecordSlot(slotUnits, n, text) : BlankSlot(slotUnits, number);
  }
  return bytes;
}

// Holds the values a test cares about; StatusRecord puts them at their offsets and writes zeros
// for the rest.
struct StatusBytes {
  int accession = 0;
  int ukeireDate = 0;
  int bunruiNumber = 0;
  int schoolYear = 0;
  int himoku = 0;
  int syubetu = 0;
  int siryou = 0;
  int status = 0;
  int flags = 0;
  int bunruiDigit = 0;
  int webLevel = 0;
  int webSent = 0;
};

std::string StatusRecord(const StatusBytes& s) {
  // The first part fills bytes 0 to 25. The single bytes follow, with siryou at 27, status at 28,
  // flags at 29, the classification digit at 30 and the two web values at 33 and 34. Five zeros
  // bring the record to 40 bytes.
  std::string b = PutLe(s.accession, 4) + PutLe(s.ukeireDate, 4) + PutLe(s.bunruiNumber, 2) +
                  PutLe(0, 2) + PutLe(0, 2) + PutLe(s.schoolYear, 2) + PutLe(s.himoku, 2) +
                  PutLe(s.syubetu, 2) + PutLe(0, 2) + PutLe(0, 2) + PutLe(0, 2);
  b += PutLe(0, 1) + PutLe(s.siryou, 1) + PutLe(s.status, 1) + PutLe(s.flags, 1) +
       PutLe(s.bunruiDigit, 1) + PutLe(0, 1) + PutLe(0, 1) + PutLe(s.webLevel, 1) +
       PutLe(s.webSent, 1) + std::string(5, '\0');
  return b;
}

std::string StatusBlockWith(int block, const StatusBytes& record) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) {
    const int number = block * 1000 + i + 1;
    // A record that is not in use still carries its number, followed by 36 zero bytes.
    bytes += number == record.accession ? StatusRecord(record)
                                        : PutLe(number, 4) + std::string(36, '\0');
  }
  return bytes;
}

std::string Counters(int total, int highest, int block, char rest = '\0') {
  // Three numbers of four bytes and 116 further bytes make 128. A filler other than zero shows
  // whether an update leaves those further bytes alone.
  return PutLe(total, 4) + PutLe(highest, 4) + PutLe(block, 4) + std::string(116, rest);
}

// ---- The fixture: one Program over a fresh drive tree ----

// Files whose writes into paths containing PART fail (the write reaches
// nothing, as a full or read-only share answers).
class FailingWrites final : public kvtest::ForwardingFiles {
 public:
  FailingWrites(Files& inner, std::u16string part) : ForwardingFiles(inner), part_(part) {}
  FileStatus WriteAt(std::u16string_view p, int64_t o, std::string_view b) override {
    // Only WriteAt is intercepted and the other calls pass through. That is why a new block file
    // can still appear, filled with blank slots, while the write into its slot fails.
    if (p.find(part_) != std::u16string_view::npos) return FileStatus::kError;
    return inner_.WriteAt(p, o, b);
  }

 private:
  std::u16string part_;
};

class SaveTourokuTest : public ::testing::Test {
 protected:
  SaveTourokuTest() {
    services.files = &tree.Files();
    services.clock = &clock;
    services.messages = &boxes;
    services.system = &system;
    Start();
  }

  // A new program over SERVICES as they are now.
  void Start() {
    // The old program is replaced, but the drive tree, the message boxes and the steps carry over.
    // Tests that call this in a loop therefore find the files of earlier passes and have to clear
    // the boxes themselves.
    program = std::make_unique<Program>(services);
    Program& p = *program;
    p.store.dataDrive = u"D:";
    p.store.gyoumuDrive = u"C:";
    p.store.lockLevel = 3;
    p.store.lockRetryCount = 2;
    p.store.terminalNumber = 7;
    tree.Files().MakeFolders(u"C:\\KURAVELGYO\\KVLGS41");
    LoadLogSettings(p.services(), p.log, u"C:", 19);
    p.log.logLevel = 9;  // every level
    for (ComboBox* combo : {form().CBsiryou, form().CBhimoku, form().CBsyubetu}) {
      // All three lists get the same two entries. An empty himoku code is later expected to be
      // completed with the first one, 1:図書.
      combo->Items().Add(u"1:図書");
      combo->Items().Add(u"2:図書費");
    }
  }

  TMainForm& form() { return program->form(); }

  // The record as a librarian leaves it after the lookup: a title and the
  // holdings fields, the commit commands enabled, the record modified.
  void TypeRecord(std::u16string_view number = u"2005") {
    TMainForm& f = form();
    f.Eznum->SetText(std::u16string(number));
    f.EbookN->SetText(u"ぐりとぐら");
    // The name is typed with a half-width space, while the saved text has a wide one, so the save
    // is also seen to normalise what was typed.
    f.EwriterN->SetText(u"なかがわ りえこ");
    f.EpubN->SetText(u"福音館書店");
    f.Ebunrui->SetText(u"913");
    f.Eteika->SetText(u"900");
    f.CBsiryou->SetText(u"1:図書");
    f.CBhimoku->SetText(u"2:図書費");
    f.CBsyubetu->SetText(u"1:購入");
    f.Eszei->SetText(u"10");
    f.Eukey->SetText(u"2024/3/15");
    // The commands start enabled so that a test can see the save disable them and, when it gives
    // up, put them back.
    for (Control* c : CommitControls()) c->SetEnabled(true);
    f.Bwebtouroku->SetEnabled(true);
    f.Bndlsai->Show();
    program->record.recordModified = 1;
  }

  std::vector<Control*> CommitControls() {
    TMainForm& f = form();
    return {f.N3, f.N4, f.N10, f.N30, f.N5, f.Bjanenter, f.Bopaccan, f.Ejan};
  }

  int Save(int accession = 2005, int mode = kSaveResetForm) {
    // The accession is passed separately from the number typed in the form. A test that types
    // another number has to pass the same one here, or the text and the slot would disagree.
    return SaveTourokuRecord(*program, accession, mode, steps);
  }

  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    // The log is stored in code page 932, so it is decoded before its lines are compared as UTF-8.
    for (const auto& line : SplitLines(DecodeCp932(tree.ReadHost(kLogFile)))) {
      lines.push_back(ToUtf8(line));
    }
    return lines;
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const auto& shown : boxes.shown()) texts.push_back(ToUtf8(shown.text));
    return texts;
  }
  bool NoLockLeft() {
    // is_empty throws for a folder that does not exist, so the tree must already contain the lock
    // folder.
    return std::filesystem::is_empty(tree.Host(kHaitaFolder));
  }
  bool NoRecordFile() {
    for (auto folder : {u"D:\\KURAVELDAT\\ZBDATA41", u"D:\\KURAVELDAT\\ZLDATA41",
                        u"D:\\KURAVELDAT\\KZFLAG41"}) {
      if (!std::filesystem::is_empty(tree.Host(folder))) return false;
    }
    return !tree.HostExists(kEbase);
  }

  // The status record of the typed record.
  static StatusBytes TypedStatus() {
    // These values follow from TypeRecord. 2024/3/15 becomes 20240315 and belongs to school year
    // 2023, which runs until the end of March. Classification 913 gives the digit 9, and the codes
    // are the numbers before the colons.
    StatusBytes s;
    s.accession = 2005;
    s.ukeireDate = 20240315;
    s.bunruiNumber = 913;
    s.schoolYear = 2023;
    s.himoku = 2;
    s.syubetu = 1;
    s.siryou = 1;
    s.status = 1;
    s.bunruiDigit = 9;
    return s;
  }

  // Members are destroyed in reverse order, so the program goes before the tree, clock and boxes
  // that its services point to. Keep it declared after them.
  kvtest::DriveTree tree;
  ManualClock clock;
  ScriptedMessageBoxes boxes;
  FixedSystemInfo system{u"PC-07", u"librarian", "/"};
  Services services;
  std::unique_ptr<Program> program;
  SaveSteps steps;
};

// ---- A whole save ----

TEST_F(SaveTourokuTest, SaveTourokuWritesEveryFileOfAFirstRegistration) {
  TypeRecord();
  ASSERT_EQ(Save(), kSaveDone);

  // The text is read from the program but checked against a literal before it serves as the
  // expected content of the holdings slot.
  const std::u16string kobetuText = program->storeState.kobetu.kobetuRecordText;
  EXPECT_EQ(program->syosi.syosiRecordText, kSyosiText);
  // $c900 is the price and $d990 the same with tax: the 10 typed in Eszei is a percentage, so 900
  // + 90.
  EXPECT_EQ(kobetuText,
            u",$v2005,$q1:図書,$b913,$E10,$c900,$d990,$Y2:図書費,$u2024/3/15,$y1:購入,"
            u"$C900,$Tぐりとぐら,$$");

  // A bibliographic slot has 2048 units, a holdings slot 512. Comparing the whole block also
  // proves that the neighbouring slots stayed blank.
  EXPECT_EQ(tree.ReadHost(kBsyosi2), BlockWith(2048, 2, 2005, kSyosiText));
  EXPECT_EQ(tree.ReadHost(kLsyosi2), BlockWith(512, 2, 2005, kobetuText));
  EXPECT_EQ(tree.ReadHost(kKzflag2), StatusBlockWith(2, TypedStatus()));
  // There was no counter file before, so the first save gives one registration, highest number
  // 2005 and block 2.
  EXPECT_EQ(tree.ReadHost(kEbase), Counters(1, 2005, 2));
  EXPECT_TRUE(NoLockLeft());
  EXPECT_EQ(LogLines(),
            std::vector<std::string>{"09:00:00,19,001,063,書誌登録,2005/0,PC-07,librarian"});
  EXPECT_TRUE(boxes.shown().empty());

  // Mode 0 leaves an empty form, the counters shown, nothing modified.
  EXPECT_EQ(form().Eznum->Text(), u"");
  EXPECT_EQ(form().EbookN->Text(), u"");
  EXPECT_EQ(form().Mbsyosi->Text(), u"");
  EXPECT_EQ(form().Llastzn->Caption(), u"2005");
  EXPECT_EQ(form().Ltotalzn->Caption(), u"1");
  EXPECT_EQ(program->record.recordModified, 0);
  EXPECT_EQ(form().Lwebsyozou->Tag(), 0);
  // The commands stay disabled and the hourglass shown: the caller decides.
  for (Control* c : CommitControls()) EXPECT_FALSE(c->Enabled()) << c->Name();
  EXPECT_FALSE(form().Bndlsai->Visible());
  EXPECT_FALSE(form().Bwebtouroku->Enabled());
  EXPECT_EQ(program->application().Cursor(), CursorShape::kHourglass);
}

TEST_F(SaveTourokuTest, SaveTourokuKeepModeLeavesTheRecordInTheForm) {
  TypeRecord();
  // The form keeps its contents and Mbsyosi shows the text that was saved, yet the modified flag
  // is cleared, because the form and the store now agree.
  ASSERT_EQ(Save(2005, kSaveKeepForm), kSaveDone);
  EXPECT_EQ(form().EbookN->Text(), u"ぐりとぐら");
  EXPECT_EQ(form().Mbsyosi->Text(), kSyosiText);
  EXPECT_EQ(program->record.recordModified, 0);
  EXPECT_EQ(tree.ReadHost(kBsyosi2), BlockWith(2048, 2, 2005, kSyosiText));
}

TEST_F(SaveTourokuTest, SaveTourokuCountsOnlyANumberNotRegisteredWhenOpened) {
  struct Case {
    int existing;
    int accession;
    std::string expected;
  };
  // Counters before: 10 registrations, highest 3000, block 2, other bytes 0x5A.
  const std::vector<Case> cases = {
      {0, 5005, Counters(11, 5005, 5, 'Z')},
      {0, 2005, Counters(11, 3000, 2, 'Z')},
      {1, 5005, Counters(10, 3000, 2, 'Z')},
  };
  for (const Case& c : cases) {
    // 5005 is above 3000, so it raises the total to 11, the highest number to 5005 and the block
    // to (5005 - 1) / 1000 = 5. 2005 raises the total alone. A record that existed when opened
    // changes nothing, even with a number above the highest.
    tree.WriteHost(kEbase, Counters(10, 3000, 2, 'Z'));
    Start();
    program->storeState.highestBlockNumber = 2;
    TypeRecord(IntText(c.accession));
    program->record.existingRecordFlag = c.existing;
    ASSERT_EQ(Save(c.accession), kSaveDone);
    EXPECT_EQ(tree.ReadHost(kEbase), c.expected) << c.existing << " " << c.accession;
  }
}

TEST_F(SaveTourokuTest, SaveTourokuRefusesANumberOutsideTheStoreAtOnce) {
  for (int accession : {0, -1, 1000000}) {
    TypeRecord();
    // This setting turns on the question about missing holdings input. That no box appears shows
    // the number is refused before the input is looked at; no log line is written either.
    form().CBkobetuminyuu->SetItemIndex(1);
    form().Eukey->SetText(u"");  // would ask
    EXPECT_EQ(Save(accession), kSaveNothing) << accession;
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(form().N3->Enabled());
    EXPECT_EQ(program->record.recordModified, 1);
  }
  EXPECT_FALSE(tree.HostExists(kLogFile));
  EXPECT_TRUE(NoRecordFile());
}

TEST_F(SaveTourokuTest, SaveTourokuWithoutARecordWritesNothing) {
  TypeRecord(u"");  // no accession: the text is ",$v,$$"
  form().EbookN->SetText(u"");
  form().EwriterN->SetText(u"");
  form().EpubN->SetText(u"");
  form().Ebunrui->SetText(u"");
  form().Eteika->SetText(u"");
  // The result is the same as for a refused number, but the save gets further here: the modified
  // flag is cleared and the commands stay disabled.
  EXPECT_EQ(Save(), kSaveNothing);
  EXPECT_TRUE(NoRecordFile());
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(program->record.recordModified, 0);
  EXPECT_FALSE(form().N3->Enabled());
}

// ---- The missing-input question ----

TEST_F(SaveTourokuTest, SaveTourokuDeclinedChangesNothing) {
  struct Case {
    const char* what;
    // Index chosen in CBkobetukanhokan; 1 has empty codes filled in before the question is asked.
    int completion;
    std::u16string himokuAfter;
  };
  const std::vector<Case> cases = {
      {"warning only", 0, u""},
      // The completion runs before the question: the code stays completed.
      {"with completion", 1, u"1:図書"},
  };
  for (const Case& c : cases) {
    Start();
    boxes.Clear();
    TypeRecord();
    form().CBkobetuminyuu->SetItemIndex(1);
    form().CBkobetukanhokan->SetItemIndex(c.completion);
    form().Eukey->SetText(u"");
    form().CBhimoku->SetText(u"");
    // One command is disabled beforehand. After a No it must be disabled still, so the save has to
    // restore the earlier states and not simply enable everything.
    form().N30->SetEnabled(false);
    boxes.Answer(MsgAnswer::kNo);

    EXPECT_EQ(Save(), kSaveDeclined) << c.what;
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::kConfirm);
    EXPECT_EQ(boxes.shown()[0].text, kMissingKobetuQuestion);
    EXPECT_EQ(boxes.shown()[0].caption, kMissingKobetuCaption);

    EXPECT_EQ(form().CBhimoku->Text(), c.himokuAfter) << c.what;
    EXPECT_EQ(form().EbookN->Text(), u"ぐりとぐら");
    EXPECT_EQ(form().Mbsyosi->Text(), u"");
    EXPECT_EQ(program->record.recordModified, 1);
    EXPECT_TRUE(form().Bndlsai->Visible());
    EXPECT_TRUE(form().Bwebtouroku->Enabled());
    EXPECT_TRUE(form().N3->Enabled());
    EXPECT_FALSE(form().N30->Enabled());
    EXPECT_EQ(program->application().Cursor(), CursorShape::kNormal);
  }
  EXPECT_TRUE(NoRecordFile());
  EXPECT_TRUE(NoLockLeft());
  // The registration is logged before the question, so each of the two declined saves leaves a
  // line although no record file is written.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "09:00:00,19,001,063,書誌登録,2005/0,PC-07,librarian",
                            "09:00:00,19,001,063,書誌登録,2005/0,PC-07,librarian"}));
}

TEST_F(SaveTourokuTest, SaveTourokuCompletesEmptyCodesAndQueuesAMissingInput) {
  std::vector<int> queued;
  steps.appendSaitourokuLine = [&](Program&, int n, int code1, int flag) {
    queued = {n, code1, flag};
    return 0;
  };
  TypeRecord();
  form().CBkobetuminyuu->SetItemIndex(1);
  form().CBkobetukanhokan->SetItemIndex(1);
  form().CBhimoku->SetText(u"");
  // Of the two fields emptied here, the himoku code is filled by the completion, while the tax
  // rate stays empty and leads to the question. The Yes answer then queues the record with flag 1;
  // its code is 0, as the acceptance date is present.
  form().Eszei->SetText(u"");
  boxes.Answer(MsgAnswer::kYes);

  ASSERT_EQ(Save(2005, kSaveKeepForm), kSaveDone);
  EXPECT_EQ(form().CBhimoku->Text(), u"1:図書");
  EXPECT_EQ(program->storeState.kobetu.himokuCode, 1);
  EXPECT_EQ(queued, (std::vector<int>{2005, 0, 1}));
}

// ---- The bibliographic slot ----

TEST_F(SaveTourokuTest, SaveTourokuKeepsTheFormWhenTheBibliographicSlotIsLocked) {
  int laterSteps = 0;
  steps.saveHukuFile = [&](Program&, const WorkList&, std::u16string_view) {
    // The comma operator counts the call and then returns 0, the result of a step that succeeded.
    return ++laterSteps, 0;
  };
  steps.indexWordPipeline = [&](Program&, int, std::u16string_view) { return ++laterSteps, 0; };
  steps.appendSaitourokuLine = [&](Program&, int, int, int) { return ++laterSteps, 0; };
  // The file names terminal 3 as the holder of block 2, while the save runs as terminal 7. The
  // lock is refused until the retries are used up.
  tree.WriteHost(u"C:\\KURAVELGYO\\HAITA41\\bsyosi412_H.txt", "3\r\n");
  TypeRecord();
  form().N30->SetEnabled(false);
  form().Lwebsyozou->SetTag(1);
  // With a list entry and a path, the base file of the duplicate copies is ready to be saved. A
  // save that went on past the failed slot would call that step and be counted.
  form().LBhukubase->Items().Add(u"line");
  form().Lhukubasefnm->SetCaption(u"D:\\x.txt");

  EXPECT_EQ(Save(), kSaveSlotFailed);
  EXPECT_EQ(Texts(), std::vector<std::string>{"書誌データを記録できませんでした！"});
  EXPECT_EQ(boxes.shown()[0].kind, MsgKind::kInfo);
  EXPECT_EQ(laterSteps, 0);

  // The typed record, the flag and the controls as they were.
  EXPECT_EQ(form().EbookN->Text(), u"ぐりとぐら");
  EXPECT_EQ(form().Eznum->Text(), u"2005");
  EXPECT_EQ(program->record.recordModified, 1);
  // The web tag is the exception to what is kept: it was 1 before the save and is 0 afterwards.
  EXPECT_EQ(form().Lwebsyozou->Tag(), 0);
  for (Control* c : CommitControls()) {
    if (c != form().N30) {
      EXPECT_TRUE(c->Enabled()) << c->Name();
    }
  }
  EXPECT_FALSE(form().N30->Enabled());
  EXPECT_TRUE(form().Bwebtouroku->Enabled());
  EXPECT_TRUE(form().Bndlsai->Visible());
  EXPECT_EQ(program->application().Cursor(), CursorShape::kNormal);

  // The block file is created before the lock is asked for; its slot stays blank.
  EXPECT_EQ(tree.ReadHost(kBsyosi2), BlockWith(2048, 2, 0, u""));
  EXPECT_FALSE(tree.HostExists(kLsyosi2));
  EXPECT_FALSE(tree.HostExists(kKzflag2));
  EXPECT_FALSE(tree.HostExists(kEbase));
  // The other terminal's lock is left alone.
  EXPECT_EQ(tree.ReadHost(u"C:\\KURAVELGYO\\HAITA41\\bsyosi412_H.txt"), "3\r\n");
}

// ---- The claim of a founded duplicate-copy group ----

// Taken elsewhere, the group stops the save before its first write, as the
// bibliographic slot does; a claim that met a file error (or raised one) lets
// the save go on, its base file then written by the duplicate-copy step.
TEST_F(SaveTourokuTest, SaveTourokuStopsBeforeAnyWriteWhenTheFoundedGroupIsTaken) {
  struct Case {
    const char* what;
    int claim;  // what the step returns; 1 raises
    int expected;
    int accession;  // each case in a block of its own
  };
  for (const Case& c : {Case{"taken", kHukuGroupTaken, kSaveGroupTaken, 2005},
                        Case{"file error", -1, kSaveDone, 3005},
                        Case{"raised", 1, kSaveDone, 4005}}) {
    // Subtracting 1 before the division keeps the last number of a block in its block: 3000
    // belongs to 2, while 3005 belongs to 3.
    const std::u16string block = IntText((c.accession - 1) / 1000);
    const std::u16string bsyosi = u"D:\\KURAVELDAT\\ZBDATA41\\BSYOSIn" + block;
    const std::u16string kzflag = u"D:\\KURAVELDAT\\KZFLAG41\\KZFLAGn" + block;
    Start();
    boxes.Clear();
    int laterSteps = 0;
    // The lambdas refer to locals of this pass. Each pass assigns them again before its save, so a
    // step never runs with references from an earlier pass.
    steps.claimHukuGroup = [&](Program& p) {
      // Before the bibliographic slot.
      EXPECT_FALSE(tree.HostExists(bsyosi)) << c.what;
      EXPECT_EQ(p.application().Cursor(), CursorShape::kHourglass) << c.what;
      // An exception from the claim is treated like a file error: the save continues and still
      // reaches the later steps.
      if (c.claim == 1) throw std::runtime_error("claim");
      return c.claim;
    };
    steps.saveHukuFile = [&](Program&, const WorkList&, std::u16string_view) {
      return ++laterSteps, 0;
    };
    steps.registerWebsyozou = [&](Program&, int, int) { return ++laterSteps, 0; };
    steps.indexWordPipeline = [&](Program&, int, std::u16string_view) { return ++laterSteps, 0; };
    steps.appendZenbunLines = [&](Program&, const ZenbunLines&) { return ++laterSteps, 0; };
    steps.appendSaitourokuLine = [&](Program&, int, int, int) { return ++laterSteps, 0; };
    // A mode other than 0 makes the web step due, and 近刊図書 in the remarks makes the queue step
    // due. Without these two settings the count of later steps would be lower.
    program->websyozou.websyozouMode = 2;
    TypeRecord(IntText(c.accession));
    form().Etokki->SetText(u"近刊図書");
    form().N30->SetEnabled(false);
    form().LBhukubase->Items().Add(u"0,1");
    form().Lhukubasefnm->SetCaption(u"D:\\x.txt");

    EXPECT_EQ(Save(c.accession), c.expected) << c.what;
    if (c.expected == kSaveDone) {
      // The five calls are the base file, the web step, the index, the full text and the queue.
      // The file step runs once, because only the base file was prepared and not the copy file.
      EXPECT_EQ(laterSteps, 5) << c.what;
      EXPECT_TRUE(tree.HostExists(kzflag)) << c.what;
      continue;
    }
    // The step has told the librarian; the save adds nothing.
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(laterSteps, 0);
    EXPECT_TRUE(NoRecordFile());
    EXPECT_EQ(form().EbookN->Text(), u"ぐりとぐら");
    EXPECT_EQ(program->record.recordModified, 1);
    for (Control* control : CommitControls()) {
      EXPECT_EQ(control->Enabled(), control != form().N30) << control->Name();
    }
    EXPECT_TRUE(form().Bwebtouroku->Enabled());
    EXPECT_TRUE(form().Bndlsai->Visible());
    EXPECT_EQ(program->application().Cursor(), CursorShape::kNormal);
  }
}

// ---- Failures after the bibliographic slot ----

TEST_F(SaveTourokuTest, SaveTourokuReportsAHoldingsSlotNotWritten) {
  // The block file of the holdings can be created, but the write into its slot fails. The new
  // program has to be started after the exchange so that it works over these files.
  FailingWrites failing(tree.Files(), u"LSYOSIn");
  services.files = &failing;
  Start();
  std::vector<std::string> called;
  steps.appendZenbunLines = [&](Program&, const ZenbunLines&) {
    called.push_back("zenbun");
    return 0;
  };
  TypeRecord();
  ASSERT_EQ(Save(), kSaveDone);

  EXPECT_EQ(Texts(), std::vector<std::string>{"個別館データを記録できませんでした！"});
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  // This failure is both shown in a box and logged, and the last number of 2005/-3 is the result
  // of the failed write.
  EXPECT_EQ(lines[1], "09:00:00,19,963,962,個別館データ記録失敗,2005/-3,PC-07,librarian");
  // Everything else is written.
  EXPECT_EQ(tree.ReadHost(kBsyosi2), BlockWith(2048, 2, 2005, kSyosiText));
  EXPECT_EQ(tree.ReadHost(kLsyosi2), BlockWith(512, 2, 0, u""));
  EXPECT_EQ(tree.ReadHost(kKzflag2), StatusBlockWith(2, TypedStatus()));
  EXPECT_EQ(tree.ReadHost(kEbase), Counters(1, 2005, 2));
  // The full text is still appended, since it is built from the texts in memory and does not need
  // the holdings slot.
  EXPECT_EQ(called, std::vector<std::string>{"zenbun"});
  EXPECT_TRUE(NoLockLeft());
}

TEST_F(SaveTourokuTest, SaveTourokuGoesOnWithoutFullTextWhenTheStatusIsLocked) {
  int zenbunCalls = 0;
  steps.appendZenbunLines = [&](Program&, const ZenbunLines&) { return ++zenbunCalls, 0; };
  tree.WriteHost(u"C:\\KURAVELGYO\\HAITA41\\kzflag412_H.txt", "3\r\n");
  TypeRecord();
  ASSERT_EQ(Save(), kSaveDone);
  EXPECT_EQ(Texts(), std::vector<std::string>{"蔵書登録管理データを記録できませんでした！"});
  // The full text depends on the status record: with that record locked the step is skipped, while
  // the counters are still updated.
  EXPECT_EQ(zenbunCalls, 0);
  EXPECT_EQ(tree.ReadHost(kBsyosi2), BlockWith(2048, 2, 2005, kSyosiText));
  EXPECT_EQ(tree.ReadHost(kEbase), Counters(1, 2005, 2));
  // The one line is the registration itself. The failed status record is reported in the box and
  // leaves no log line.
  EXPECT_EQ(LogLines().size(), 1u);
}

TEST_F(SaveTourokuTest, SaveTourokuLogsEachLaterStepThatFails) {
  tree.WriteHost(kEbase, Counters(4, 10, 0));
  tree.WriteHost(u"C:\\KURAVELGYO\\HAITA41\\ebase_H.txt", "3\r\n");
  // The new-arrivals step and the web step run only when their settings are on; both must run here
  // to be able to fail.
  program->tanmatu.sintyakuFlag = 1;
  program->websyozou.websyozouMode = 1;
  // The log line of the web step shows -1 although the step returns -5. The lines of the other
  // replaced steps carry the step's own result, such as -2 for the index.
  steps.registerWebsyozou = [](Program&, int, int) { return -5; };
  steps.indexWordPipeline = [](Program&, int, std::u16string_view) { return -2; };
  steps.appendZenbunLines = [](Program&, const ZenbunLines&) { return -1; };
  steps.appendSintyakuRecord = [](Program&, const SintyakuValues&) { return -1; };
  steps.appendSaitourokuLine = [](Program&, int, int, int) { return -3; };
  TypeRecord();
  form().Etokki->SetText(u"近刊図書");

  EXPECT_EQ(Save(), kSaveDone);
  EXPECT_TRUE(boxes.shown().empty());
  // The refused "ebase" lock was looked at three times, a second apart.
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{
                "09:00:00,19,001,063,書誌登録,2005/0,PC-07,librarian",
                "09:00:00,19,157,805,Web所蔵登録失敗,2005/-1,PC-07,librarian",
                "09:00:03,19,965,963,登録数更新失敗,2005/-3,PC-07,librarian",
                "09:00:03,19,966,963,索引語登録失敗,2005/-2,PC-07,librarian",
                "09:00:03,19,967,963,全文データ追加失敗,2005/-1,PC-07,librarian",
                "09:00:03,19,968,963,新着登録失敗,2005/-1,PC-07,librarian",
                "09:00:03,19,969,963,再登録データ記録失敗,2005/-3,PC-07,librarian"}));
  // The queue step is the last to fail, and its -3 is the result that remains.
  EXPECT_EQ(program->log.lastResult, -3);
  EXPECT_EQ(tree.ReadHost(kEbase), Counters(4, 10, 0));
  EXPECT_EQ(form().Eznum->Text(), u"");  // reset all the same
}

TEST_F(SaveTourokuTest, SaveTourokuContainsARaisedErrorAndFinishes) {
  std::vector<std::string> called;
  // The return type is spelled out because the body only throws; it would otherwise be deduced as
  // void and not fit the step.
  steps.indexWordPipeline = [&](Program&, int, std::u16string_view) -> int {
    called.push_back("index");
    throw std::runtime_error("ファイル \"D:\\KURAVELIDX\\1\\2\\3\" を開けません。");
  };
  steps.appendZenbunLines = [&](Program&, const ZenbunLines&) {
    called.push_back("zenbun");
    return 0;
  };
  TypeRecord();
  ASSERT_EQ(Save(), kSaveDone);
  EXPECT_EQ(called, (std::vector<std::string>{"index", "zenbun"}));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].kind, MsgKind::kError);
  EXPECT_EQ(ToUtf8(boxes.shown()[0].text), "ファイル \"D:\\KURAVELIDX\\1\\2\\3\" を開けません。");
  // A step that throws has no result of its own, so it is logged with -1. The exception text goes
  // to the error box, and the full text step runs afterwards.
  EXPECT_EQ(LogLines().back(), "09:00:00,19,966,963,索引語登録失敗,2005/-1,PC-07,librarian");
  EXPECT_EQ(form().Eznum->Text(), u"");
}

// ---- The side-register and index steps ----

TEST_F(SaveTourokuTest, SaveTourokuCallsItsStepsInOrderWithWhatEachNeeds) {
  std::vector<std::string> calls;
  std::vector<std::u16string> hukuPaths;
  ZenbunLines zenbun;
  SintyakuValues sintyaku;
  std::u16string indexSource;
  std::vector<std::u16string> hitKeys;
  steps.claimHukuGroup = [&](Program&) {
    calls.push_back("claim");
    // The group has to be claimed before the first write, so that a refusal leaves no file behind.
    EXPECT_FALSE(tree.HostExists(kBsyosi2));
    return 0;
  };
  steps.saveHukuFile = [&](Program&, const WorkList& lines, std::u16string_view path) {
    calls.push_back("huku");
    // Joining the path and the first line into one text shows that each list went to its own file,
    // not just that two calls were made.
    hukuPaths.push_back(std::u16string(path) + u"=" + lines.Get(0));
    // After the holdings slot, before the status record.
    EXPECT_TRUE(tree.HostExists(kLsyosi2));
    EXPECT_FALSE(tree.HostExists(kKzflag2));
    return 0;
  };
  steps.registerWebsyozou = [&](Program& p, int n, int mode) {
    calls.push_back("websyozou " + std::to_string(n) + "/" + std::to_string(mode));
    // The step leaves its outcome in the program and the form. The save has to run it before it
    // builds the status record, or the level and the tag would be missing there.
    p.app.webDisplayLevel = 20;
    p.form().Lwebsyozou->SetTag(1);
    return 0;
  };
  steps.indexWordPipeline = [&](Program& p, int, std::u16string_view text) {
    calls.push_back("index");
    indexSource = text;
    // The list is copied during the call, because the save resets the form afterwards. It is
    // sorted as text, so 20240315 comes before 913.
    hitKeys = p.form().LBhitKey->Items().Items();
    EXPECT_EQ(p.form().LBhitKey2->Items().Count(), 0);
    EXPECT_TRUE(tree.HostExists(kEbase));  // after the counters
    return 0;
  };
  steps.appendZenbunLines = [&](Program&, const ZenbunLines& lines) {
    calls.push_back("zenbun");
    zenbun = lines;
    return 0;
  };
  steps.appendSintyakuRecord = [&](Program&, const SintyakuValues& values) {
    calls.push_back("sintyaku");
    sintyaku = values;
    return 0;
  };
  steps.saitourokuMode = [&](Program&) {
    calls.push_back("saitourokuMode");
    // With 0 the record counts as an ordinary registration, so markSaitourokuDone is not called
    // and "done" must not appear among the calls.
    return 0;
  };
  steps.appendSaitourokuLine = [&](Program&, int n, int code1, int flag) {
    calls.push_back("saitouroku " + std::to_string(n) + "/" + std::to_string(code1) + "/" +
                    std::to_string(flag));
    return 0;
  };
  steps.markSaitourokuDone = [&](Program&, int) {
    calls.push_back("done");
    return 1;
  };
  program->tanmatu.sintyakuFlag = 1;
  program->websyozou.websyozouMode = 2;
  TypeRecord();
  form().EpubY->SetText(u"1967");
  // This text in the remarks is a reason to queue the record. The code stays 0 because none of the
  // holdings fields behind the code is empty.
  form().Etokki->SetText(u"OPAC再検索");
  form().LBhukubase->Items().Add(u"base line");
  form().Lhukubasefnm->SetCaption(u"D:\\複本41\\HUKUBASE7.txt");
  form().LBhukuhon->Items().Add(u"1,2005,0");
  form().Lhukuhonfnm->SetCaption(u"D:\\複本41\\HUKU7.txt");
  // The copy file needs this member line besides its list and its path; without it the second file
  // call would be missing.
  form().Lhukuhondata->SetCaption(u"1,2005,0");

  ASSERT_EQ(Save(), kSaveDone);
  EXPECT_EQ(calls, (std::vector<std::string>{"claim", "huku", "huku", "websyozou 2005/2",
                                             "index", "zenbun", "sintyaku", "saitourokuMode",
                                             "saitouroku 2005/0/0"}));
  EXPECT_EQ(hukuPaths, (std::vector<std::u16string>{u"D:\\複本41\\HUKUBASE7.txt=base line",
                                                    u"D:\\複本41\\HUKU7.txt=1,2005,0"}));

  // The web-holdings step's level and flag reach the status record.
  StatusBytes status = TypedStatus();
  status.webLevel = 20;
  status.webSent = 1;
  EXPECT_EQ(tree.ReadHost(kKzflag2), StatusBlockWith(2, status));

  const std::u16string syosi = program->syosi.syosiRecordText;
  const std::u16string kobetu = program->storeState.kobetu.kobetuRecordText;
  EXPECT_EQ(indexSource, syosi);
  // The number is written with six digits at both ends of the line, and /// separates the parts.
  EXPECT_EQ(zenbun.zenbunBaseLine, u"002005///" + syosi + u",$$002005");
  EXPECT_EQ(zenbun.zenbunKobetuLine, u"002005///" + syosi + u"///" + kobetu + u",$$002005");
  EXPECT_EQ(zenbun.zenbunToukeiLine, u"002005///" + kobetu + u",$$002005");
  EXPECT_EQ(sintyaku.accession, 2005);
  EXPECT_EQ(sintyaku.recordBunruiDigit, 9);
  EXPECT_EQ(sintyaku.siryouCode, 1);
  EXPECT_EQ(sintyaku.pubYear, 1967);
  EXPECT_EQ(sintyaku.ukeireSchoolYear, 2023);
  // The holdings keys, in the sorted list's order.
  EXPECT_EQ(hitKeys, (std::vector<std::u16string>{u"20240315", u"913"}));
}

TEST_F(SaveTourokuTest, SaveTourokuFullTextLinesAreExact) {
  // The three lines hold the bibliographic text, both texts, and the holdings text alone. The
  // texts already end in ,$$ and the line adds another ,$$ before the closing number, so the mark
  // stands there twice.
  const ZenbunLines lines = BuildZenbunLines(7, u",$v7,$T1本,$$", u",$v7,$c0,$$");
  EXPECT_EQ(lines.zenbunBaseLine, u"000007///,$v7,$T1本,$$,$$000007");
  EXPECT_EQ(lines.zenbunKobetuLine, u"000007///,$v7,$T1本,$$///,$v7,$c0,$$,$$000007");
  EXPECT_EQ(lines.zenbunToukeiLine, u"000007///,$v7,$c0,$$,$$000007");
}

TEST_F(SaveTourokuTest, SaveTourokuSkipsTheDuplicateCopyFilesNotPrepared) {
  struct Case {
    const char* what;
    // The flags say which parts are prepared. The base file takes two of them, lines and path; the
    // copy file takes three, as the row without its member line expects no call.
    bool baseLines, basePath, copyLines, copyPath, copyData;
    int expectedCalls;
  };
  const std::vector<Case> cases = {
      {"nothing prepared", false, false, false, false, false, 0},
      {"base list without a path", true, false, false, false, false, 0},
      {"base file only", true, true, false, false, false, 1},
      {"copy file without its member line", false, false, true, true, false, 0},
      {"copy file only", false, false, true, true, true, 1},
      {"both", true, true, true, true, true, 2},
  };
  for (const Case& c : cases) {
    Start();
    int calls = 0;
    steps.saveHukuFile = [&](Program&, const WorkList&, std::u16string_view) {
      return ++calls, 0;
    };
    TypeRecord();
    if (c.baseLines) form().LBhukubase->Items().Add(u"b");
    if (c.basePath) form().Lhukubasefnm->SetCaption(u"D:\\b.txt");
    if (c.copyLines) form().LBhukuhon->Items().Add(u"h");
    if (c.copyPath) form().Lhukuhonfnm->SetCaption(u"D:\\h.txt");
    if (c.copyData) form().Lhukuhondata->SetCaption(u"1,2005,0");
    ASSERT_EQ(Save(), kSaveDone) << c.what;
    EXPECT_EQ(calls, c.expectedCalls) << c.what;
  }
}

TEST_F(SaveTourokuTest, SaveTourokuQueueStepByReasonAndReRegistration) {
  struct Case {
    const char* what;
    // Together with the tag this decides between the two paths. Only a mode of 1 and a tag other
    // than -1 lead to markSaitourokuDone; mode 1 with the tag at -1 is handled as an ordinary
    // registration.
    int saitourokuMode;
    int saiTag;
    // With 1 the waiting line belonged to this record and the step ends there. With 0 it belonged
    // to another item, so the record is then judged like an ordinary one and queued only if there
    // is a reason.
    int markResult;
    std::u16string tokki;
    // An empty acceptance date is a reason by itself and gives code 100, whereas a word in the
    // remarks gives code 0.
    bool noUkeireDate;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"ordinary, no reason", 0, -1, 1, u"", false, {}},
      {"ordinary, no acceptance date", 0, -1, 1, u"", true, {"append 100"}},
      {"ordinary, 近刊図書 in the remarks", 0, -1, 1, u"近刊図書です", false, {"append 0"}},
      {"mode set but no line taken", 1, -1, 1, u"", true, {"append 100"}},
      {"re-registration", 1, 3, 1, u"", true, {"done"}},
      {"re-registration of another item's line", 1, 3, 0, u"", true,
       {"done", "append 100"}},
      {"another item's line, no reason", 1, 3, 0, u"", false, {"done"}},
  };
  for (const Case& c : cases) {
    Start();
    std::vector<std::string> calls;
    steps.saitourokuMode = [&](Program&) { return c.saitourokuMode; };
    steps.appendSaitourokuLine = [&](Program&, int n, int code1, int flag) {
      EXPECT_EQ(n, 2005);
      EXPECT_EQ(flag, 0);
      calls.push_back("append " + std::to_string(code1));
      return 0;
    };
    steps.markSaitourokuDone = [&](Program&, int n) {
      EXPECT_EQ(n, 2005);
      calls.push_back("done");
      return c.markResult;
    };
    TypeRecord();
    form().BsaiOK->SetTag(c.saiTag);
    form().Etokki->SetText(c.tokki);
    if (c.noUkeireDate) form().Eukey->SetText(u"");
    ASSERT_EQ(Save(), kSaveDone) << c.what;
    EXPECT_EQ(calls, c.expected) << c.what;
  }
}

TEST_F(SaveTourokuTest, SaveTourokuOfABareRecordQueuesCode111) {
  std::vector<int> queued;
  steps.appendSaitourokuLine = [&](Program&, int n, int code1, int flag) {
    queued = {n, code1, flag};
    return 0;
  };
  TypeRecord();
  // The missing date alone gives 100, as in the cases before. With the classification and the
  // himoku code empty as well, the code becomes 111.
  form().Ebunrui->SetText(u"");
  form().CBhimoku->SetText(u"");
  form().Eukey->SetText(u"");
  ASSERT_EQ(Save(), kSaveDone);
  EXPECT_EQ(queued, (std::vector<int>{2005, 111, 0}));
  // 2005 is in slot 4 of its block and a status record has 40 bytes, so the record starts at byte
  // 160.
  const std::string status = tree.ReadHost(kKzflag2).substr(4 * 40, 40);
  // Byte 29 is the flags byte of StatusRecord. The code that was queued is also kept in the status
  // record.
  EXPECT_EQ(static_cast<uint8_t>(status[29]), 111);
}

}  // namespace
}  // namespace kv
