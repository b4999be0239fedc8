// The work modes through the whole program on copies of the demo tree: the
// order receipt with its acceptance file, the web-search hand-over and the
// loan-list correction, each started with its hand-over file as the sibling
// program leaves it.
#include "registration/work_modes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/haita_lock.h"
#include "formats/touroku_status.h"
#include "platform/cp932.h"
#include "platform/text.h"
#include "program/program.h"
#include "startup/startup.h"
#include "support/temp_dir.h"
#include "testing/headless_driver.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view kHatFile = u"C:\\KV41TMP\\zthatkari.txt";
constexpr std::u16string_view kAcceptFile = u"D:\\KURAVELDAT\\Hat\\hatdate.txt";
constexpr std::u16string_view kKasiFile = u"C:\\KV41TMP\\貸出一覧修正.txt";
constexpr std::u16string_view kDemoLog = u"D:\\KURAVELGYO\\KVLGS41\\20260401.log";

// One terminal of the demo library, the whole program as it runs.
// DOSDEVICES names an existing drive tree; empty: a fresh copy of the demo.
std::unique_ptr<HeadlessDriver> Terminal(std::string dosdevices = {}) {
  DriverOptions options;
  if (dosdevices.empty()) {
    options.fixture = KV_SOURCE_DIR "/demo/dosdevices";
  } else {
    options.dosdevices = std::move(dosdevices);
  }
  options.workingFolder = u"D:\\";
  return std::make_unique<HeadlessDriver>(std::move(options));
}

// The holdings fields the save asks about when they are empty.
void CompleteHoldings(HeadlessDriver& d) {
  d.Do([](Program& p) {
    TMainForm& f = p.form();
    f.CBsyubetu->SetItemIndex(1);
    f.CBhimoku->SetItemIndex(1);
    f.CBsiryou->SetItemIndex(1);
    f.Eszei->SetText(u"10");
    f.Eukey->SetText(u"2024/04/20");
  });
}

std::vector<std::u16string> Texts(const HeadlessDriver& d) {
  std::vector<std::u16string> texts;
  for (const auto& box : d.BoxesShown()) texts.push_back(box.text);
  return texts;
}

// The log's site codes, in order.
std::vector<std::u16string> LogSites(HeadlessDriver& d) {
  std::vector<std::u16string> sites;
  for (const std::u16string& line : d.FileLines(kDemoLog).value_or(std::vector<std::u16string>{})) {
    const std::vector<std::u16string> fields = SplitCommaText(line);
    if (fields.size() > 2) sites.push_back(fields[2]);
  }
  return sites;
}

bool HasSite(HeadlessDriver& d, std::u16string_view site) {
  for (const std::u16string& s : LogSites(d)) {
    if (s == site) return true;
  }
  return false;
}

// An order line of the order book: 15 fields.
std::u16string OrderLine(std::u16string_view number, std::u16string_view title,
                         std::u16string_view vendor) {
  return std::u16string(number) + u",9784000000001," + std::u16string(vendor) + u"," +
         std::u16string(title) + u",文庫,夏目漱石,新潮社,2003,1000,1,1,913.6,20434373,2024/04/01,";
}

// ---- Order receipt ----

TEST(HatModeTest, OrderLinesAreReceivedOneByOneAndAcceptancesRecorded) {
  auto d = Terminal();
  ASSERT_EQ(d->SetupError(), "");
  // The order book's acceptance file already holds a line of its own, the
  // last one without a line end and with bytes that do not decode.
  const std::string earlier = "0009,2024/03/01,2024/03/02,2:\x8e\xf3\x93\xfc\x8d\xcf\x82\xdd,\xff\xfe";
  ASSERT_TRUE(d->WriteFileBytes(kAcceptFile, earlier));
  ASSERT_TRUE(d->WriteFileLines(kHatFile, {OrderLine(u"0011", u"坊っちゃん", u"3"),
                                           OrderLine(u"0012", u"こころ", u"2"),
                                           OrderLine(u"0013", u"三四郎", u"1")}));
  ASSERT_TRUE(d->Start({u"19", u"ha"}));
  TMainForm& f = d->Form();
  EXPECT_TRUE(f.Phat->Visible());
  EXPECT_EQ(f.Lhatnum->Caption(), u"0011");
  EXPECT_EQ(f.EbookN->Text(), u"坊っちゃん");
  EXPECT_EQ(f.Ejan->Text(), u"9784000000001");
  EXPECT_EQ(f.Eisbn->Text(), u"9784000000001");
  // Vendor code 3: the fourth item, after "0:書店未設定".
  EXPECT_EQ(f.CBmise->ItemIndex(), 3);
  EXPECT_EQ(f.CBhimoku->ItemIndex(), 1);
  EXPECT_EQ(f.Ebunrui2->Text(), u"913.6");
  EXPECT_EQ(f.Lhatdate->Caption(), u"2024/04/01");
  EXPECT_EQ(f.Lhatdatacount->Caption(), u"3");
  EXPECT_EQ(Texts(*d), std::vector<std::u16string>{std::u16string(kHatIncompleteMessage)});

  // No number is open yet: the register button only asks for one.
  ASSERT_TRUE(d->Click("Bhatsave"));
  EXPECT_EQ(d->Focused(), f.Eznum);
  EXPECT_FALSE(d->FileExists(u"D:\\KURAVELDAT\\ZBDATA41\\BSYOSIn0"));
  EXPECT_EQ(*d->FileBytes(kAcceptFile), earlier);

  ASSERT_TRUE(d->Type("Eznum", u"0012000001\n"));
  ASSERT_EQ(d->program()->record.tourokuNumber, 1);
  CompleteHoldings(*d);
  ASSERT_TRUE(d->Click("Bhatsave"));
  const std::string accepted =
      earlier + "\r\n" +
      EncodeCp932(u"0011,2024/04/01,2024/04/20,2:受入済み,3:みどり図書販売,1:図書購入費,1:図書") +
      "\r\n";
  EXPECT_EQ(*d->FileBytes(kAcceptFile), accepted);
  EXPECT_TRUE(d->FileExists(u"D:\\KURAVELDAT\\ZBDATA41\\BSYOSIn0"));
  EXPECT_FALSE(d->FileExists(u"D:\\KURAVELGYO\\HAITA41\\ZN1_H.txt"));
  // The next order is on the form, waiting for its number.
  EXPECT_EQ(f.Lhatnum->Caption(), u"0012");
  EXPECT_EQ(f.EbookN->Text(), u"こころ");
  EXPECT_EQ(f.Lhatdatacount->Caption(), u"2");
  EXPECT_EQ(Texts(*d).back(), kHatNextItemMessage);
  EXPECT_EQ(d->Focused(), f.Eznum);
  EXPECT_FALSE(f.Ejan->Enabled());
  EXPECT_TRUE(f.Eznum->Enabled());

  // Skipped: no acceptance line; the count shrinks by one.
  ASSERT_TRUE(d->Type("Eznum", u"0012000002\n"));
  ASSERT_TRUE(d->Click("Bhatcan"));
  EXPECT_FALSE(d->FileExists(u"D:\\KURAVELGYO\\HAITA41\\ZN2_H.txt"));
  EXPECT_EQ(f.Lhatnum->Caption(), u"0013");
  EXPECT_EQ(f.Lhatdatacount->Caption(), u"1");
  EXPECT_EQ(*d->FileBytes(kAcceptFile), accepted);

  // The last one skipped too: back to the order book, the program ends.
  ASSERT_TRUE(d->Click("Bhatcan"));
  EXPECT_EQ(d->State(), RunState::kOverlay);
  ASSERT_EQ(d->Launches().size(), 1u);
  EXPECT_EQ(d->Launches()[0].program, u"D:\\KV41\\Bin\\kv41order.exe");
  EXPECT_EQ(d->Launches()[0].args, (std::vector<std::u16string>{u"37", u"zt"}));
  EXPECT_TRUE(HasSite(*d, u"165"));
  EXPECT_TRUE(HasSite(*d, u"166"));
  EXPECT_FALSE(HasSite(*d, u"163"));
  // The hand-over file is the order book's: never changed here.
  EXPECT_EQ(d->FileLines(kHatFile)->size(), 3u);
}

TEST(HatModeTest, RegisteringTheLastItemReturnsToTheOrderBook) {
  auto d = Terminal();
  ASSERT_TRUE(d->WriteFileLines(kHatFile, {OrderLine(u"0011", u"坊っちゃん", u"1")}));
  ASSERT_TRUE(d->Start({u"19", u"ha"}));
  ASSERT_TRUE(d->Type("Eznum", u"0012000001\n"));
  CompleteHoldings(*d);
  ASSERT_TRUE(d->Click("Bhatsave"));
  EXPECT_EQ(d->State(), RunState::kOverlay);
  ASSERT_EQ(d->Launches().size(), 1u);
  EXPECT_EQ(d->Launches()[0].args, (std::vector<std::u16string>{u"37", u"zt"}));
  EXPECT_EQ(d->FileLines(kAcceptFile)->size(), 1u);
  const std::vector<std::u16string> sites = LogSites(*d);
  const auto at = [&](std::u16string_view site) {
    return std::find(sites.begin(), sites.end(), site) - sites.begin();
  };
  ASSERT_LT(at(u"163"), static_cast<long>(sites.size()));
  EXPECT_LT(at(u"163"), at(u"164"));
}

// The general cancel on the only order line shows that line again: the
// order is not used up by a cancel.
TEST(HatModeTest, ACancelShowsTheSameOrderLineAgain) {
  auto d = Terminal();
  ASSERT_TRUE(d->WriteFileLines(kHatFile, {OrderLine(u"0011", u"坊っちゃん", u"1")}));
  ASSERT_TRUE(d->Start({u"19", u"ha"}));
  ASSERT_TRUE(d->Type("Eznum", u"0012000001\n"));
  d->Do([](Program& p) { p.form().EbookN->SetText(u"書き換え"); });
  // The order panel stands in place of the register panel: the cancel
  // comes from the menu.
  const ActionResult cancelled = d->Click("N5");
  ASSERT_TRUE(cancelled) << cancelled.message;
  EXPECT_TRUE(d->Running());
  EXPECT_EQ(d->Form().EbookN->Text(), u"坊っちゃん");
  EXPECT_EQ(d->Form().Lhatnum->Caption(), u"0011");
  EXPECT_EQ(d->Focused(), d->Form().Eznum);
  EXPECT_FALSE(d->FileExists(u"D:\\KURAVELGYO\\HAITA41\\ZN1_H.txt"));
  // Nothing is open after the cancel: the register button only asks for a
  // number again.
  ASSERT_TRUE(d->Click("Bhatsave"));
  EXPECT_FALSE(d->FileExists(u"D:\\KURAVELDAT\\ZBDATA41\\BSYOSIn0"));
  EXPECT_EQ(d->Focused(), d->Form().Eznum);
}

TEST(HatModeTest, AShortOrderLineFillsNothing) {
  for (int fields : {13, 14}) {
    auto d = Terminal();
    std::u16string line = u"0011";
    for (int i = 1; i < fields; ++i) line += u",x";
    ASSERT_TRUE(d->WriteFileLines(kHatFile, {line}));
    ASSERT_TRUE(d->Start({u"19", u"ha"}));
    // Activation finds no usable line and hands back to the order book.
    EXPECT_EQ(d->State(), RunState::kOverlay) << fields;
    EXPECT_EQ(d->Form().EbookN->Text(), u"") << fields;
    EXPECT_EQ(Texts(*d), std::vector<std::u16string>{std::u16string(kNoHatLineMessage)});
  }
}

TEST(HatModeTest, TheCloseButtonAsksBeforeGivingUpAnEditedRecord) {
  auto d = Terminal();
  ASSERT_TRUE(d->WriteFileLines(kHatFile, {OrderLine(u"0011", u"坊っちゃん", u"1")}));
  ASSERT_TRUE(d->Start({u"19", u"ha"}));
  ASSERT_TRUE(d->Type("Eznum", u"0012000001\n"));
  d->Do([](Program& p) { p.record.recordModified = 1; });
  d->Boxes().Answer(MsgAnswer::kNo);
  ASSERT_TRUE(d->Click("Bhatclose"));
  EXPECT_TRUE(d->Running());
  d->Boxes().Answer(MsgAnswer::kYes);
  ASSERT_TRUE(d->Click("Bhatclose"));
  // The close steps release the lock and start the order book again.
  EXPECT_NE(d->State(), RunState::kRunning);
  EXPECT_FALSE(d->FileExists(u"D:\\KURAVELGYO\\HAITA41\\ZN1_H.txt"));
  EXPECT_FALSE(d->FileExists(kAcceptFile));
}

// ---- Web-search hand-over ----

std::vector<std::u16string> WebLines(int count) {
  std::vector<std::u16string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(u"v" + IntText(i));
  return lines;
}

TEST(WebSearchHandoverTest, FillsTheFieldsLineByLine) {
  struct Case {
    const char* name;
    std::vector<std::u16string> lines;
    int result;
    std::u16string kanren;
    std::u16string eteika;
    std::u16string mnaiyou;
  };
  std::vector<Case> cases;
  cases.push_back({"36 lines", WebLines(36), 0, u"v14//v15", u"v24", u"v31"});
  {
    std::vector<std::u16string> l = WebLines(36);
    l[14] = u"nodata";
    l[15] = u"続編";
    l[24] = u"nodata";
    cases.push_back({"nodata in 14 and 24", l, 0, u"続編", u"kept", u"v31"});
  }
  {
    std::vector<std::u16string> l = WebLines(36);
    l[15] = u"";
    l[24] = u"";
    cases.push_back({"empty 15 and 24", l, 0, u"v14//", u"", u"v31"});
  }
  cases.push_back({"30 lines", WebLines(30), 0, u"v14//v15", u"v24", u"kept"});
  cases.push_back({"28 lines", WebLines(28), -1, u"kept", u"kept", u"kept"});
  {
    std::vector<std::u16string> l = WebLines(40);
    cases.push_back({"40 lines", l, 0, u"v14//v15", u"v24", u"v31"});
  }
  for (const Case& c : cases) {
    TMainForm form;
    form.Ekanren->SetText(u"kept");
    form.Eteika->SetText(u"kept");
    form.Mnaiyou->SetText(u"kept");
    form.LBwebdata->Items().Assign(c.lines);
    EXPECT_EQ(ApplyWebSearchHandover(form), c.result) << c.name;
    EXPECT_EQ(form.Ekanren->Text(), c.kanren) << c.name;
    EXPECT_EQ(form.Eteika->Text(), c.eteika) << c.name;
    EXPECT_EQ(form.Mnaiyou->Text(), c.mnaiyou) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(form.EbookN->Text(), u"v0") << c.name;
      EXPECT_EQ(form.Ewriter4Y->Text(), u"v11") << c.name;
      EXPECT_EQ(form.Ljan->Caption(), u"v28") << c.name;
      EXPECT_EQ(form.Ezenkoku->Text(), u"v29") << c.name;
    }
  }
}

TEST(WebSearchHandoverTest, TheHandoverFileGoesOnlyWithASavedRecord) {
  std::vector<std::u16string> lines = WebLines(36);
  lines[0] = u"吾輩は猫である";
  lines[27] = u"9784101010014";
  {
    // Registered: the file is gone and the program ends.
    auto d = Terminal();
    ASSERT_TRUE(d->WriteFileLines(kWebKensakuHandoverPath, lines));
    ASSERT_TRUE(d->Start({u"19", u"we"}));
    EXPECT_EQ(d->Form().EbookN->Text(), u"吾輩は猫である");
    ASSERT_TRUE(d->Type("Eznum", u"0012000001\n"));
    // A new number keeps the handed-over fields.
    EXPECT_EQ(d->Form().EbookN->Text(), u"吾輩は猫である");
    CompleteHoldings(*d);
    ASSERT_TRUE(d->Click("Bwktouroku"));
    EXPECT_NE(d->State(), RunState::kRunning);
    EXPECT_FALSE(d->FileExists(kWebKensakuHandoverPath));
    EXPECT_TRUE(d->FileExists(u"D:\\KURAVELDAT\\ZBDATA41\\BSYOSIn0"));
  }
  {
    // Ended without registering: the file stays.
    auto d = Terminal();
    ASSERT_TRUE(d->WriteFileLines(kWebKensakuHandoverPath, lines));
    ASSERT_TRUE(d->Start({u"19", u"we"}));
    d->Boxes().Answer(MsgAnswer::kYes);
    ASSERT_TRUE(d->Click("Button3"));
    EXPECT_NE(d->State(), RunState::kRunning);
    EXPECT_TRUE(d->FileExists(kWebKensakuHandoverPath));
  }
  {
    // A save that fails (no number was opened) keeps the file too.
    auto d = Terminal();
    ASSERT_TRUE(d->WriteFileLines(kWebKensakuHandoverPath, lines));
    ASSERT_TRUE(d->Start({u"19", u"we"}));
    d->Do([](Program& p) { p.form().Bwktouroku->SetEnabled(true); });
    ASSERT_TRUE(d->Click("Bwktouroku"));
    EXPECT_NE(d->State(), RunState::kRunning);
    EXPECT_TRUE(d->FileExists(kWebKensakuHandoverPath));
    EXPECT_TRUE(HasSite(*d, u"156"));
  }
}

// ---- Loan-list correction ----

// A shared drive tree where the books NUMBERS are registered (titles "本"
// and the number) by an ordinary run of the program first.
class KasiModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = dir.path();
    fs::create_directories(root + "/dosdevices");
    fs::copy(KV_SOURCE_DIR "/demo/dosdevices/d", root + "/dosdevices/d:",
             fs::copy_options::recursive);
    fs::copy(KV_SOURCE_DIR "/demo/dosdevices/c", root + "/dosdevices/c:",
             fs::copy_options::recursive);
    auto d = Terminal(root + "/dosdevices");
    ASSERT_TRUE(d->Start());
    for (int n : {120, 457, 500}) {
      const std::u16string barcode = u"0012" + AccessionText(n) + u"\n";
      ASSERT_TRUE(d->Type("Eznum", barcode));
      ASSERT_TRUE(d->Click("Bopaccan"));
      ASSERT_TRUE(d->Type("EbookN", u"本" + IntText(n)));
      CompleteHoldings(*d);
      ASSERT_TRUE(d->Click("Btouroku"));
    }
    // 500 is withdrawn: its status byte says 2.
    const std::u16string status = u"D:\\KURAVELDAT\\KZFLAG41\\KZFLAGn0";
    std::string bytes = *d->FileBytes(status);
    bytes[499 * 40 + kTourokuStatusCodeByte] = 2;
    ASSERT_TRUE(d->WriteFileBytes(status, bytes));
    ASSERT_TRUE(d->Close());
  }

  kvtest::TempDir dir;
  std::string root;
};

TEST_F(KasiModeTest, ItemsOpenOneAfterAnotherAndBadLinesAreSkipped) {
  auto d = Terminal(root + "/dosdevices");
  ASSERT_TRUE(d->WriteFileLines(kKasiFile, {u"120", u"abc", u"999", u"500", u"457"}));
  ASSERT_TRUE(d->Start({u"19", u"ti"}));
  TMainForm& f = d->Form();
  Program& p = *d->program();
  EXPECT_TRUE(f.Pkasiitiran->Visible());
  EXPECT_EQ(f.Eznum->Text(), u"120");
  EXPECT_EQ(f.EbookN->Text(), u"本120");
  EXPECT_EQ(p.record.tourokuNumber, 120);
  EXPECT_EQ(p.record.existingRecordFlag, 1);
  EXPECT_FALSE(f.Eznum->Enabled());
  EXPECT_EQ(d->Focused(), f.EbookN);
  // No per-record lock in this mode.
  EXPECT_FALSE(d->FileExists(u"D:\\KURAVELGYO\\HAITA41\\ZN120_H.txt"));

  // Registered: "abc" comes next and is no number; the form stays cleared
  // and nothing is open.
  f.EbookN->SetText(u"本120改");
  ASSERT_TRUE(d->Click("Bkasitouroku"));
  EXPECT_EQ(p.record.tourokuNumber, 0);
  EXPECT_EQ(f.EbookN->Text(), u"");
  // "登録" with nothing open saves nothing and moves on: 999 is not
  // registered (told), 500 withdrawn (skipped without a word).
  const size_t boxes = d->BoxesShown().size();
  ASSERT_TRUE(d->Click("Bkasitouroku"));
  EXPECT_EQ(p.record.tourokuNumber, 0);
  ASSERT_EQ(d->BoxesShown().size(), boxes + 1);
  EXPECT_EQ(d->BoxesShown().back().text, kKasiUnregisteredMessage);
  ASSERT_TRUE(d->Click("Bkasican"));
  EXPECT_EQ(p.record.tourokuNumber, 0);
  EXPECT_EQ(d->BoxesShown().size(), boxes + 1);
  ASSERT_TRUE(d->Click("Bkasican"));
  EXPECT_EQ(f.EbookN->Text(), u"本457");
  EXPECT_EQ(p.record.tourokuNumber, 457);

  // The last item registered: the window closes and the close returns to
  // the loan-status program.
  ASSERT_TRUE(d->Click("Bkasitouroku"));
  EXPECT_NE(d->State(), RunState::kRunning);
  ASSERT_FALSE(d->Launches().empty());
  EXPECT_EQ(d->Launches().back().program, kLoanStatusFile);

  // Item 120 was saved with its change, and counted as a correction.
  auto check = Terminal(root + "/dosdevices");
  ASSERT_TRUE(check->Start());
  ASSERT_TRUE(check->Type("Eznum", u"0012000120\n"));
  EXPECT_EQ(check->Form().EbookN->Text(), u"本120改");
  EXPECT_EQ(check->Form().Ltotalzn->Caption(), u"3");
}

TEST_F(KasiModeTest, TheEndButtonAsksWhileItemsAreLeft) {
  auto d = Terminal(root + "/dosdevices");
  ASSERT_TRUE(d->WriteFileLines(kKasiFile, {u"120", u"457"}));
  ASSERT_TRUE(d->Start({u"19", u"ti"}));
  d->Boxes().Answer(MsgAnswer::kNo);
  ASSERT_TRUE(d->Click("Bkasiterm"));
  EXPECT_TRUE(d->Running());
  EXPECT_EQ(d->BoxesShown().back().text, kKasiEndQuestion);
  // An edited item is asked about when skipped; No gives the change up.
  d->Do([](Program& p) { p.record.recordModified = 1; });
  d->Boxes().Answer(MsgAnswer::kNo);
  ASSERT_TRUE(d->Click("Bkasican"));
  EXPECT_EQ(d->BoxesShown().back().text, kSaveAtCloseQuestion);
  EXPECT_EQ(d->Form().EbookN->Text(), u"本457");
  // The list is empty now: the end button closes without a question.
  const size_t boxes = d->BoxesShown().size();
  ASSERT_TRUE(d->Click("Bkasiterm"));
  EXPECT_NE(d->State(), RunState::kRunning);
  EXPECT_EQ(d->BoxesShown().size(), boxes);
}

}  // namespace
}  // namespace kv
