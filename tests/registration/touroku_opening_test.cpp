// The opening of an accession number: a program over a real drive tree
// (data drive "D:", lock folder and log on "C:", lock level 3, terminal 7),
// the accession field's handlers wired, records made with the builders and
// the slot writers.
#include "registration/touroku_opening.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formats/block_file.h"
#include "formats/haita_lock.h"
#include "formats/material_barcode.h"
#include "formats/operation_log.h"
#include "formats/record_slot.h"
#include "formats/store_fixture.h"
#include "formats/touroku_status.h"
#include "platform/cp932.h"
#include "platform/text.h"
#include "program/program.h"
#include "program/registration_state.h"
#include "store/entry_form_reset.h"
#include "store/kobetu_record.h"
#include "store/store_form.h"
#include "store/syosi_record.h"

namespace kv {
namespace {

// Plays a user at the accession field and at the ▲ and ▼ buttons, then checks how the opening
// ended: form state, message boxes, lock file, log lines and the remembered number. The fixture
// builds the program over the drive tree; Register and PlaceStatusBlock put records on disk
// beforehand, and Scan starts an opening. A successful opening switches the number controls off
// and leaves a lock file behind, so a test that opens a second number must first release or
// sidestep that lock and enable the controls again. Expected boxes are compared as whole lists,
// and TearDown fails on an unexpected one.
constexpr char16_t kLogFile[] = u"C:\\KURAVELGYO\\KVLGS41\\20260401.log";
// Shown when another terminal's lock file is found: first an information box with this warning,
// then a confirm box with the question and caption below. Tests must queue an answer for both, in
// that order.
constexpr std::u16string_view kLockWarning =
    u"この資料は、他の端末で登録・修正中の可能性があります。\n"
    u"他の端末を確認して作業の重複があれば、\n登録（修正）を中止して下さい。";
constexpr std::u16string_view kContinueQuestion = u"作業を継続しますか?";
constexpr std::u16string_view kContinueCaption = u"登録（修正）の継続確認";
// The texts as the librarian reads them (not the program's constants).
const std::u16string kFormatText = u"資料バーコードのフォーマットが不正です!";
// A wrong identifier gives this message first and the general format message after it, so one bad
// scan can show two boxes.
const std::u16string kIdMismatchText = u"資料の識別番号が不一致です!";
const std::u16string kOtherSchoolText =
    u"他校の資料です！\n他校検査が不要の場合は、\n学校番号検査の設定を変更して下さい。";
// Belongs to an opening that stops: the status record in the number's position names a different
// number.
const std::u16string kStatusErrorText =
    u"書誌登録管理ファイルにアクセス出来ません！この資料の登録を中止して、｛蔵書統計｝メニュー"
    u"から、「蔵書統計の再集計」を実行して、蔵書管理データを再構成して下さい。";
// Belongs to an opening that goes on: the number is registered but its holdings slot was not
// written.
const std::u16string kKobetuMissingText =
    u"個別館書誌データファイルにアクセス出来ません！この資料の個別館書誌データファイルが未作成と"
    u"思われますが、この資料を登録することで再作成されます。";
const std::u16string kOverwriteText = u"既登録の蔵書です。上書き修正が可能です。";

class TourokuOpeningTest : public kvtest::StoreFixture {
 protected:
  TourokuOpeningTest() : system(u"KVTERM01", u"librarian", "/") {
    services.system = &system;
    program = std::make_unique<Program>(services);
    StoreContext& s = program->store;
    s.dataDrive = u"D:";
    s.gyoumuDrive = u"C:";
    s.lockLevel = 3;
    s.lockRetryCount = 5;
    s.terminalNumber = 7;
    program->barcode.schoolNumber = 5;
    program->barcode.schoolNumberCaption = u"005";
    tree.Files().MakeFolders(u"C:\\KURAVELGYO\\KVLGS41");
    LoadLogSettings(program->services(), program->log, u"C:", 19);
    WireTourokuOpening(*program);
    f().Show();
    program->application().UserActivateWindow();
    f().Eznum->SetFocus();
  }

  // Every box shown was one a test expected (a question was answered).
  void TearDown() override { EXPECT_TRUE(boxes.unexpected().empty()); }

  TMainForm& f() { return program->form(); }
  AppState& app() { return program->app; }
  OpenRecord& record() { return program->record; }
  RegistrationState& reg() { return program->registration; }

  // Types TEXT into the accession field and presses Enter there.
  void Scan(std::u16string_view text) {
    // The text is set directly; the Enter key is what starts the opening. The field must be
    // enabled to take the focus. If it is refused, the ASSERT leaves this helper alone: no Enter
    // is sent and the calling test carries on.
    f().Eznum->SetText(std::u16string(text));
    ASSERT_TRUE(f().Eznum->SetFocus());
    f().Eznum->UserKey(u'\r');
  }

  // Texts of the boxes shown since the last boxes.Clear(), in order. Comparing the whole list
  // catches an extra box as well as a missing one.
  std::vector<std::u16string> Messages() const {
    std::vector<std::u16string> texts;
    for (const auto& shown : boxes.shown()) texts.push_back(shown.text);
    return texts;
  }

  // Decodes the log from CP932 and cuts it at CR LF, so "a\r\nb\r\n" gives "a" and "b". Text after
  // the last CR LF is dropped, so an unterminated line would not be seen.
  std::vector<std::u16string> LogLines() const {
    std::vector<std::u16string> lines;
    // A log that was never created counts as no lines, which lets a test check that nothing was
    // logged.
    if (!tree.HostExists(kLogFile)) return lines;
    std::u16string text = DecodeCp932(tree.ReadHost(kLogFile));
    size_t start = 0;
    for (size_t end; (end = text.find(u"\r\n", start)) != std::u16string::npos; start = end + 2) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }

  // Builds the path with the program's own functions, so it follows the drive set in the
  // constructor. For 5 it is the file that PlaceLock(u"ZN5", ...) writes.
  bool LockFileExists(int n) const {
    return tree.HostExists(HaitaLockPath(program->store, TourokuNumberLockName(n)));
  }
  std::string LockFileContent(int n) const {
    return tree.ReadHost(HaitaLockPath(program->store, TourokuNumberLockName(n)));
  }

  // Status block BLOCK with the numbers of REGISTERED in use (others free).
  void PlaceStatusBlock(int block, const std::set<int>& registered) {
    // The numbers must belong to BLOCK, as nothing here checks it: block 0 holds 1 to 1000 and
    // block 2 starts at 2001. A number from another block would mark the wrong position in this
    // file.
    std::string bytes = BuildBlankStatusBlock(block);
    for (int n : registered) {
      TourokuStatusRecord record;
      record.accession = n;
      record.statusCode = kStatusRegistered;
      // Records are 40 bytes long and lie at their index within the block: number 5 has index 4,
      // so its record starts at byte 160.
      bytes.replace(static_cast<size_t>(IndexInBlock(n)) * 40, 40, record.Encode());
    }
    tree.WriteHost(StatusBlockFilePath(u"D:", block), bytes);
  }

  // Registers N as a save would write it: both record texts built from the
  // form, both slots and the status record; then the form is reset.
  void Register(int n, bool withHoldings = true) {
    TMainForm& form = f();
    form.Eznum->SetText(AccessionText(n));
    BuildSyosiRecord(form, program->syosi, program->lookup.fetchedSyosi,
                     program->storeState.kobetu, program->bunrui, boxes);
    ASSERT_EQ(WriteBsyosiRecord(program->store, program->storeState, n,
                                program->syosi.syosiRecordText),
              0);
    BuildKobetuRecord(form, program->storeState.kobetu, program->bunrui);
    if (withHoldings) {
      ASSERT_EQ(WriteLsyosiRecord(program->store, n,
                                  program->storeState.kobetu.kobetuRecordText),
                0);
    }
    ASSERT_EQ(WriteTourokuStatusFromForm(program->store, program->storeState, form, n, 0), 0);
    ResetEntryForm(form, program->storeState.kobetu,
                   EntryFormFlags{record().recordModified, app().zyosekiMode}, kResetAll);
    boxes.Clear();
  }

  void ExpectWaitingForNumber() {
    EXPECT_TRUE(f().Eznum->Enabled());
    EXPECT_EQ(program->application().Focused(), f().Eznum);
    EXPECT_FALSE(f().Bcancel->Enabled());
  }

  void ExpectOpenForEditing() {
    // The controls that choose a number are off while one is open, so a second cannot be picked
    // before the first is finished. The casts give the braced list one element type, which the
    // loop needs because the controls have different classes.
    for (Control* c : {static_cast<Control*>(f().Bzup), static_cast<Control*>(f().Bzdown),
                       static_cast<Control*>(f().Eznum), static_cast<Control*>(f().Bznumenter)}) {
      EXPECT_FALSE(c->Enabled()) << c->Name();
    }
    EXPECT_TRUE(f().Psyosi->Enabled());
    EXPECT_TRUE(f().PbaseData->Enabled());
    EXPECT_TRUE(f().Bcancel->Enabled());
    EXPECT_TRUE(f().N5->Enabled());
  }

  FixedSystemInfo system;
  std::unique_ptr<Program> program;
};

// ---- What happens before anything is opened ----

TEST_F(TourokuOpeningTest, EmptyFieldOnlyTakesTheFocusBack) {
  ASSERT_TRUE(f().Bzup->SetFocus());
  ASSERT_TRUE(f().Bznumenter->UserClick());

  EXPECT_EQ(program->application().Focused(), f().Eznum);
  EXPECT_FALSE(f().Psyosi->Enabled());
  EXPECT_EQ(record().tourokuNumber, 0);
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_FALSE(LockFileExists(5));
}

TEST_F(TourokuOpeningTest, EnterDuringACancelIsSwallowedAndClearsTheFlag) {
  reg().cancelPending = 1;
  f().Eznum->SetText(u"5");
  f().Eznum->UserKey(u'\r');

  EXPECT_EQ(reg().cancelPending, 0);
  EXPECT_EQ(record().tourokuNumber, 0);
  EXPECT_EQ(f().Eznum->Text(), u"5");
  EXPECT_FALSE(f().Psyosi->Enabled());
  EXPECT_FALSE(LockFileExists(5));
  EXPECT_TRUE(boxes.shown().empty());

  // The next Enter opens the number.
  f().Eznum->UserKey(u'\r');
  EXPECT_EQ(record().tourokuNumber, 5);
}

TEST_F(TourokuOpeningTest, FocusOnTheFieldEndsTheCancel) {
  ASSERT_TRUE(f().Bzup->SetFocus());
  reg().cancelPending = 1;
  ASSERT_TRUE(f().Eznum->UserFocus());
  EXPECT_EQ(reg().cancelPending, 0);
}

TEST_F(TourokuOpeningTest, UnreadableTextsAreRefusedWithTheirMessages) {
  Scan(u"abc");
  EXPECT_EQ(Messages(), std::vector<std::u16string>{kFormatText});
  EXPECT_EQ(f().Eznum->Text(), u"");
  EXPECT_EQ(program->application().Focused(), f().Eznum);
  EXPECT_EQ(record().tourokuNumber, 0);
  // The entry panels stay enabled after a format stop.
  EXPECT_TRUE(f().Psyosi->Enabled());

  // A custom barcode with the wrong identifier: its own message first.
  boxes.Clear();
  BarcodeFormat& b = program->barcode;
  b.barcodeMode = kBarcodeCustom;
  b.barcodeLength = 8;
  b.barcodeIdStart = 1;
  b.barcodeIdLength = 1;
  b.barcodeIdText = u"K";
  b.barcodeSchoolStart = 2;
  b.barcodeSchoolLength = 3;
  b.barcodeNumberStart = 5;
  b.barcodeNumberLength = 4;
  Scan(u"X0050123");
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{kIdMismatchText, kFormatText}));
  EXPECT_FALSE(LockFileExists(123));
}

TEST_F(TourokuOpeningTest, AnotherSchoolsBarcodeIsRefusedWhenTheOptionChecks) {
  f().CBschool->SetItemIndex(kSchoolCheck);
  Scan(u"0123004567");

  EXPECT_EQ(Messages(), std::vector<std::u16string>{kOtherSchoolText});
  EXPECT_EQ(reg().scanSchoolNumber, 0);
  EXPECT_EQ(f().Eznum->Text(), u"");
  EXPECT_EQ(program->application().Focused(), f().Eznum);
  EXPECT_FALSE(f().Psyosi->Enabled());
  EXPECT_FALSE(f().PbaseData->Enabled());
  EXPECT_EQ(record().tourokuNumber, 0);
  EXPECT_FALSE(LockFileExists(4567));

  // The own school's barcode opens its number.
  boxes.Clear();
  Scan(u"0005004567");
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(reg().scanSchoolNumber, 5);
  EXPECT_EQ(record().tourokuNumber, 4567);
  EXPECT_EQ(f().Eznum->Text(), u"004567");
}

// ---- A free number ----

TEST_F(TourokuOpeningTest, FreeNumberOpensUnderItsLockAndKeepsTheForm) {
  f().EbookN->SetText(u"夏の庭");
  f().Mbsyosi->SetText(u"");
  f().Bszeisave->SetTag(8);
  program->record.existingRecordFlag = 1;  // left by the number opened before
  Scan(u"5");

  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(record().tourokuNumber, 5);
  EXPECT_EQ(record().tourokuNumberText, u"000005");
  EXPECT_EQ(record().indexAccessionText, u"5");
  EXPECT_EQ(f().Lznum->Caption(), u"5");
  EXPECT_EQ(f().Eznum->Text(), u"000005");
  EXPECT_EQ(reg().lastTourokuNumber, 5);
  EXPECT_EQ(record().recordLockHeld, 1);
  EXPECT_EQ(LockFileContent(5), "7\r\n");
  EXPECT_EQ(program->record.existingRecordFlag, 0);
  EXPECT_EQ(f().EbookN->Text(), u"夏の庭");
  EXPECT_EQ(f().Eszei->Text(), u"8");  // the saved tax rate
  ExpectOpenForEditing();
  // The lookup panel is shown: the lookup field takes the focus, and the
  // commit commands wait for it to be left.
  EXPECT_TRUE(f().Ejan->Enabled());
  EXPECT_TRUE(f().Bjanenter->Enabled());
  EXPECT_TRUE(f().Bopaccan->Enabled());
  EXPECT_EQ(program->application().Focused(), f().Ejan);
  EXPECT_FALSE(f().N3->Enabled());
  EXPECT_FALSE(f().Btouroku->Enabled());
}

TEST_F(TourokuOpeningTest, AutoLoadAppliesTheDefaultsInsteadOfTheSavedTaxRate) {
  // The defaults as the start-up read them; no defaults file is there, so
  // only an application of the loaded lines (mode 2) can put them.
  f().LBkobetu1->Items().Assign({u"$E,10", u"$O,追加"});
  f().LBkobetu1->SetTag(1);
  f().CBautokobetuload->SetTag(1);
  f().Bszeisave->SetTag(8);
  Scan(u"5");
  EXPECT_EQ(f().Eszei->Text(), u"10");
  EXPECT_EQ(f().Etuika->Text(), u"追加");

  // Auto-load set while no defaults could be loaded: neither is applied.
  ResetEntryForm(f(), program->storeState.kobetu,
                 EntryFormFlags{record().recordModified, app().zyosekiMode}, kResetAll);
  LockTourokuNumber(program->store, 5, 7, kHaitaRelease);
  f().Eznum->SetEnabled(true);
  f().LBkobetu1->SetTag(0);
  Scan(u"6");
  EXPECT_EQ(record().tourokuNumber, 6);
  EXPECT_EQ(f().Eszei->Text(), u"");
  EXPECT_EQ(f().Etuika->Text(), u"");
}

// One row: the AppState member that switches the mode on (null for ordinary work), its value, and
// whether the commit commands must be enabled after the opening.
struct ModeCase {
  const char* name;
  int AppState::*mode;
  int value;
  bool commitEnabled;
};

TEST_F(TourokuOpeningTest, WithoutTheLookupPanelCommitCommandsFollowTheMode) {
  int AppState::*none = nullptr;
  const ModeCase cases[] = {
      {"ordinary", none, 0, true},
      {"order receipt", &AppState::hatMode, 1, false},
      {"web search", &AppState::webKensakuMode, 1, false},
      {"loan list", &AppState::kasiMode, 1, false},
      {"correction", &AppState::callerSubMode, 1, false},
  };
  int n = 10;
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    app() = AppState{};
    if (c.mode != nullptr) app().*c.mode = c.value;
    f().Popac->Hide();
    for (Control* cmd : {static_cast<Control*>(f().N3), static_cast<Control*>(f().N4),
                         static_cast<Control*>(f().N10), static_cast<Control*>(f().N30),
                         static_cast<Control*>(f().Btouroku),
                         static_cast<Control*>(f().Bwebtouroku)}) {
      cmd->SetEnabled(false);
    }
    f().Eznum->SetEnabled(true);
    f().Bcancel->SetEnabled(false);
    f().N5->SetEnabled(false);
    f().Bwktouroku->SetEnabled(false);
    Scan(IntText(++n));
    ASSERT_EQ(record().tourokuNumber, n);

    ExpectOpenForEditing();
    EXPECT_EQ(f().N3->Enabled(), c.commitEnabled);
    EXPECT_EQ(f().N4->Enabled(), c.commitEnabled);
    EXPECT_EQ(f().N10->Enabled(), c.commitEnabled);
    EXPECT_EQ(f().N30->Enabled(), c.commitEnabled);
    EXPECT_EQ(f().Btouroku->Enabled(), c.commitEnabled);
    EXPECT_TRUE(f().Bwebtouroku->Enabled());
    EXPECT_FALSE(f().Ejan->Enabled());
    EXPECT_EQ(f().Bwktouroku->Enabled(), c.mode == &AppState::webKensakuMode);
    if (c.mode != &AppState::webKensakuMode) {
      EXPECT_EQ(program->application().Focused(), f().EbookN);
    }
  }
}

// ---- A registered number ----

TEST_F(TourokuOpeningTest, RegisteredRecordFillsTheFormFromItsOwnFieldsOnly) {
  f().EbookN->SetText(u"夏の庭");
  f().EpubN->SetText(u"徳間書店");
  f().EwriterN->SetText(u"湯本香樹実");
  f().EwriterY->SetText(u"ユモト/ユモ");
  f().Egenbo->SetText(u"原簿7");
  f().CBzyoseki->SetChecked(false);
  Register(5);

  // What the form holds before the opening: a kept record and typed notes.
  f().Ekanren->SetText(u"前の関連著作");
  f().EkenmeiN->SetText(u"前の件名");
  f().Ljan->SetCaption(u"4900000000000");
  f().CBchuwagaki->SetChecked(true);
  f().Psansyou->Show();
  Scan(u"5");

  EXPECT_EQ(Messages(), std::vector<std::u16string>{kOverwriteText});
  EXPECT_EQ(f().EbookN->Text(), u"夏の庭");
  EXPECT_EQ(f().EpubN->Text(), u"徳間書店");
  EXPECT_EQ(f().Egenbo->Text(), u"原簿7");
  EXPECT_EQ(f().Ekanren->Text(), u"");
  EXPECT_EQ(f().EkenmeiN->Text(), u"");
  EXPECT_EQ(f().Ljan->Caption(), u"");
  // The record went to the record memo although the reference panel shows.
  EXPECT_EQ(f().Mbsyosi->Text().substr(0, 9), u"00,000005");
  EXPECT_EQ(f().Mbsansyou->Text(), u"");
  // No book mark was stored: it comes from the author reading.
  EXPECT_EQ(f().Etosyo->Text(), u"ユモ");
  EXPECT_EQ(record().recordModified, 1);
  EXPECT_EQ(program->record.existingRecordFlag, 1);
  EXPECT_EQ(LockFileContent(5), "7\r\n");
  ExpectOpenForEditing();
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(TourokuOpeningTest, RemarkMarkerPutsTheIsbnIntoTheLookupField) {
  f().EbookN->SetText(u"近刊の本");
  f().Eisbn->SetText(u"9784198600000");
  f().Etokki->SetText(u"近刊図書");
  Register(5);
  // Emptied so that the value checked below must come from the opening, which copies the ISBN
  // because the remark holds the marker text.
  f().Ejan->SetText(u"");
  Scan(u"5");
  EXPECT_EQ(f().Ejan->Text(), f().Eisbn->Text());
  // Two empty fields would also be equal, so the comparison above needs this check beside it.
  EXPECT_FALSE(f().Ejan->Text().empty());
}

TEST_F(TourokuOpeningTest, MissingHoldingsSlotIsReportedAndTheOpeningGoesOn) {
  f().EbookN->SetText(u"夏の庭");
  Register(5, /*withHoldings=*/false);
  Scan(u"5");

  EXPECT_EQ(Messages(), std::vector<std::u16string>{kKobetuMissingText});
  EXPECT_EQ(LogLines(), std::vector<std::u16string>{
                            u"09:00:00,19,121,004,個別館書誌データ不在！,5/0,KVTERM01,librarian"});
  EXPECT_EQ(f().EbookN->Text(), u"夏の庭");
  EXPECT_EQ(record().recordModified, 0);
  EXPECT_EQ(program->record.existingRecordFlag, 1);
  ExpectOpenForEditing();
}

TEST_F(TourokuOpeningTest, RegisteredNumberWithoutItsBlockFileOpensEmpty) {
  PlaceStatusBlock(0, {5});
  f().EbookN->SetText(u"入力済みの書名");
  Scan(u"5");

  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(program->record.existingRecordFlag, 1);
  EXPECT_EQ(f().EbookN->Text(), u"入力済みの書名");
  EXPECT_EQ(f().Mbsyosi->Text(), u"");
  EXPECT_EQ(record().recordModified, 0);
  ExpectOpenForEditing();
}

// ---- Stops after the lock ----

TEST_F(TourokuOpeningTest, StatusRecordOfAnotherNumberStopsAndLogs) {
  std::string block = BuildBlankStatusBlock(0);
  TourokuStatusRecord wrong;
  wrong.accession = 6;
  wrong.statusCode = kStatusRegistered;
  block.replace(4 * 40, 40, wrong.Encode());
  tree.WriteHost(StatusBlockFilePath(u"D:", 0), block);
  record().recordModified = 1;
  Scan(u"5");

  EXPECT_EQ(Messages(), std::vector<std::u16string>{kStatusErrorText});
  EXPECT_EQ(LogLines(), std::vector<std::u16string>{
                            u"09:00:00,19,121,004,書誌登録管理ファイル参照失敗！,5/-3,KVTERM01,"
                            u"librarian"});
  EXPECT_EQ(program->log.lastResult, -3);
  EXPECT_EQ(record().recordModified, 0);
  EXPECT_FALSE(f().Psyosi->Enabled());
  EXPECT_FALSE(f().PbaseData->Enabled());
  // The field keeps the number and stays usable; the lock is given back.
  EXPECT_TRUE(f().Eznum->Enabled());
  EXPECT_EQ(f().Eznum->Text(), u"000005");
  EXPECT_EQ(record().recordLockHeld, 0);
  EXPECT_FALSE(LockFileExists(5));
  EXPECT_FALSE(f().Bcancel->Enabled());
}

TEST_F(TourokuOpeningTest, UnreadableBibliographicSlotStopsAndGivesTheLockBack) {
  f().EbookN->SetText(u"夏の庭");
  Register(5);
  // A block file cut short: the slot cannot be read whole.
  tree.TruncateHost(BlockFilePath(u"D:", SlotKind::kBsyosi, 0), 100);
  Scan(u"5");

  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(f().Mbsyosi->Text(), u"基本書誌エラー！");
  EXPECT_EQ(program->log.lastResult, -2);
  EXPECT_EQ(record().recordModified, 0);
  EXPECT_FALSE(f().Psyosi->Enabled());
  EXPECT_FALSE(f().PbaseData->Enabled());
  EXPECT_TRUE(f().Eznum->Enabled());
  EXPECT_EQ(record().recordLockHeld, 0);
  EXPECT_FALSE(LockFileExists(5));
  EXPECT_EQ(program->record.existingRecordFlag, 0);
}

// ---- The lock held elsewhere ----

TEST_F(TourokuOpeningTest, LockHeldElsewhereAndNoEmptiesTheField) {
  PlaceLock(u"ZN5", "3\r\n");
  boxes.Answer(MsgAnswer::kOk);
  boxes.Answer(MsgAnswer::kNo);
  Scan(u"5");

  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].kind, MsgKind::kInfo);
  EXPECT_EQ(boxes.shown()[0].text, kLockWarning);
  EXPECT_EQ(boxes.shown()[1].kind, MsgKind::kConfirm);
  EXPECT_EQ(boxes.shown()[1].text, kContinueQuestion);
  EXPECT_EQ(boxes.shown()[1].caption, kContinueCaption);
  EXPECT_EQ(record().recordLockHeld, 0);
  EXPECT_EQ(record().tourokuNumber, 0);
  EXPECT_EQ(f().Eznum->Text(), u"");
  EXPECT_EQ(program->application().Focused(), f().Eznum);
  EXPECT_TRUE(f().Eznum->Enabled());
  // The other terminal's lock is left as it was; no lock of ours was written.
  EXPECT_EQ(LockFileContent(5), "3\r\n");
}

TEST_F(TourokuOpeningTest, LockHeldElsewhereAndYesTakesItOver) {
  PlaceLock(u"ZN5", "3\r\n");
  boxes.Answer(MsgAnswer::kOk);
  boxes.Answer(MsgAnswer::kYes);
  Scan(u"5");

  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(record().recordLockHeld, 1);
  EXPECT_EQ(LockFileContent(5), "7\r\n");
  EXPECT_EQ(record().tourokuNumber, 5);
  ExpectOpenForEditing();
}

// No opening leaves the lock of a number opened before it behind: a path
// that reaches the opening while this terminal still holds a lock (the
// accession field is off while a number is open, so only a path that skips
// it can) gives that lock back first, whether the new number opens, its
// barcode is bad, or the take-over is declined.
TEST_F(TourokuOpeningTest, AnOpeningGivesBackTheLockStillHeldForAnotherNumber) {
  struct Case {
    const char* name;
    std::u16string second;  // what reaches the accession field next
    bool otherTerminalHoldsIt;
    int openAfter;          // tourokuNumber afterwards
  } cases[] = {
      {"another number opens", u"6", false, 6},
      {"a bad barcode", u"abc", false, 0},
      {"a take-over declined", u"6", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.Clear();
    if (c.otherTerminalHoldsIt) PlaceLock(u"ZN6", "3\r\n");
    Scan(u"5");
    ASSERT_EQ(LockFileContent(5), "7\r\n");
    // As if the accession field were still open for input.
    f().Eznum->SetEnabled(true);
    if (c.otherTerminalHoldsIt) {
      boxes.Answer(MsgAnswer::kOk);
      boxes.Answer(MsgAnswer::kNo);
    }
    Scan(c.second);
    EXPECT_FALSE(LockFileExists(5));
    EXPECT_EQ(record().tourokuNumber, c.openAfter);
    EXPECT_EQ(LockFileExists(6), c.openAfter == 6 || c.otherTerminalHoldsIt);
    if (c.openAfter == 6) {
      EXPECT_EQ(record().recordLockHeld, 1);
    }
    // The close (or the next commit) releases the one lock now held.
    ReleaseRecordLock(*program);
    EXPECT_EQ(LockFileExists(6), c.otherTerminalHoldsIt);
    tree.Files().Delete(HaitaLockPath(program->store, TourokuNumberLockName(6)));
    f().Eznum->SetEnabled(true);
  }
}

// The start-up puts the number of its command line into tourokuNumber
// before it takes the lock; what is given back first is the lock held, not
// the number now open.
TEST_F(TourokuOpeningTest, TheLockGivenBackIsThatOfTheNumberLockedNotTheNumberOpen) {
  Scan(u"5");
  ASSERT_EQ(LockFileContent(5), "7\r\n");
  record().tourokuNumber = 6;
  EXPECT_EQ(TakeRecordLock(*program, 6), kHaitaHeld);
  EXPECT_FALSE(LockFileExists(5));
  EXPECT_EQ(LockFileContent(6), "7\r\n");

  // The commit or the close gives back the lock of 6, wherever the open
  // number has gone meanwhile.
  record().tourokuNumber = 0;
  ReleaseRecordLock(*program);
  EXPECT_FALSE(LockFileExists(6));
  EXPECT_EQ(record().recordLockHeld, 0);
}

TEST_F(TourokuOpeningTest, BelowLockLevel3NoLockIsTaken) {
  program->store.lockLevel = 2;
  Scan(u"5");
  EXPECT_EQ(record().recordLockHeld, 1);
  EXPECT_FALSE(LockFileExists(5));
  ExpectOpenForEditing();
}

// ---- ▲ and ▼ ----

TEST_F(TourokuOpeningTest, UpFromTheStartSearchesFromOne) {
  PlaceStatusBlock(0, {1, 2});
  ASSERT_TRUE(f().Bzup->UserClick());
  EXPECT_EQ(record().tourokuNumber, 3);
  EXPECT_EQ(f().Eznum->Text(), u"000003");
  EXPECT_EQ(reg().lastTourokuNumber, 3);
  EXPECT_EQ(program->record.existingRecordFlag, 0);
  ExpectOpenForEditing();
}

TEST_F(TourokuOpeningTest, DownAtOneOrBelowOnlyFocuses) {
  for (int last : {0, 1}) {
    SCOPED_TRACE(last);
    reg().lastTourokuNumber = last;
    ASSERT_TRUE(f().Bzdown->UserClick());
    EXPECT_EQ(program->application().Focused(), f().Eznum);
    EXPECT_EQ(record().tourokuNumber, 0);
    EXPECT_EQ(f().Eznum->Text(), u"");
    EXPECT_EQ(reg().lastTourokuNumber, last);
  }
}

TEST_F(TourokuOpeningTest, UpAndDownStepAcrossAMissingBlock) {
  // Block 0 full but for nothing above 999, block 1 missing, 2001 taken.
  std::set<int> full;
  for (int n = 1; n <= 1000; ++n) full.insert(n);
  PlaceStatusBlock(0, full);
  PlaceStatusBlock(2, {2001});

  reg().lastTourokuNumber = 999;
  ASSERT_TRUE(f().Bzup->UserClick());
  EXPECT_EQ(record().tourokuNumber, 1001);
  EXPECT_EQ(f().Eznum->Text(), u"001001");

  LockTourokuNumber(program->store, 1001, 7, kHaitaRelease);
  for (Control* c : {static_cast<Control*>(f().Eznum), static_cast<Control*>(f().Bzdown)}) {
    c->SetEnabled(true);
  }
  reg().lastTourokuNumber = 2002;
  ASSERT_TRUE(f().Bzdown->UserClick());
  EXPECT_EQ(record().tourokuNumber, 2000);
  EXPECT_EQ(f().Eznum->Text(), u"002000");
  EXPECT_EQ(reg().lastTourokuNumber, 2000);
}

TEST_F(TourokuOpeningTest, FoundNumberTheConversionReadsOtherwiseIsNotOpened) {
  f().CBschool->SetItemIndex(kSchoolLast5);
  reg().lastTourokuNumber = 100000;
  ASSERT_TRUE(f().Bzup->UserClick());

  EXPECT_EQ(f().Eznum->Text(), u"100001");
  EXPECT_EQ(reg().lastTourokuNumber, 100001);
  EXPECT_EQ(program->application().Focused(), f().Eznum);
  EXPECT_EQ(record().tourokuNumber, 0);
  EXPECT_FALSE(f().Psyosi->Enabled());
  EXPECT_FALSE(LockFileExists(1));
  EXPECT_FALSE(LockFileExists(100001));
  EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
}  // namespace kv
