// The whole program on the demo tree through the headless driver, its
// lookups pointed at a loopback server: a book is scanned, its ISBN looked
// up, the record found is registered and stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "formats/block_file.h"
#include "formats/record_slot.h"
#include "formats/zenbun_files.h"
#include "lookup/lookup_fixture.h"
#include "startup/startup.h"
#include "testing/headless_driver.h"

namespace kv {
namespace {

// Runs the assembled program against a loopback server that serves pages from a temporary folder.
// The constructor stores the pages, builds the driver and redirects its lookup hosts, all before a
// test calls Start(). A test then types an accession number and an ISBN, compares the form with
// the pages, and clicks Btouroku to save. What was saved is checked twice, as the record text held
// in memory and as the raw bytes of the files on the drive tree.
class LookupEndToEndTest : public ::testing::Test {
 protected:
  LookupEndToEndTest() {
    // EXPECT, because the ASSERT macros return from the function and cannot be used in a
    // constructor. A failed start is reported and construction goes on.
    EXPECT_TRUE(server.Start(pages.path())) << server.ErrorOutput();
    Page("bib", Fixture("ndl_search_one_hit.html"));
    Page(kDetailPath, Fixture("ndl_detail_full.html"));
    Page(kBooksellerPath, Fixture("bookseller_full.html"));

    DriverOptions options;
    options.fixture = KV_SOURCE_DIR "/demo/dosdevices";
    options.workingFolder = u"D:\\";
    options.hooks = SpineHooks();
    options.network = true;
    HttpClientOptions http;
    http.connectTimeoutMs = 2000;
    http.totalTimeoutMs = 3000;
    options.httpOptions = http;
    driver = std::make_unique<HeadlessDriver>(std::move(options));
    ProgramSettings& s = driver->Settings();
    for (ServiceHost* h : {&s.ndlSearch, &s.bookseller, &s.bookseller2}) {
      ParseServiceHost(server.HostSetting(), *h);
    }
    // An empty host leaves this source unasked, so its mark stays "--". A host that refused the
    // connection would give "×" instead.
    s.booksInPrint = ServiceHost{};
    ParseServiceHost("id.example", s.ndlId);
  }

  static std::string Fixture(const std::string& name) {
    return kvtest::ReadWholeFile(std::string(KV_TEST_FIXTURES) + "/pages/" + name);
  }
  void Page(const std::string& path, const std::string& bytes) {
    const std::filesystem::path file = std::filesystem::path(pages.path()) / path;
    // Paths such as "books/..." name a subfolder that has to exist before the write. Writing a
    // path again replaces its page, which the control-character test relies on.
    std::filesystem::create_directories(file.parent_path());
    kvtest::WriteWholeFile(file.string(), bytes);
  }

  const std::string kDetailPath = std::string("books/") + kvtest::kRecordId;
  const std::string kBooksellerPath = std::string("f/dsg-01-") + kvtest::kCode;
  kvtest::TempFolder pages;
  kvtest::LoopbackHttpServer server;
  // Declared last so that it is destroyed first, while the server and the page folder still exist.
  std::unique_ptr<HeadlessDriver> driver;
};

TEST_F(LookupEndToEndTest, ScanLookUpAndRegister) {
  HeadlessDriver& d = *driver;
  ASSERT_EQ(d.SetupError(), "");
  ASSERT_TRUE(d.Start());
  ASSERT_TRUE(d.Type("Eznum", u"0012000001\n"));
  ASSERT_EQ(d.Focused(), d.Find("Ejan"));
  ASSERT_TRUE(d.Type("Ejan", u"978-4-00-000000-0\n"));
  // The search page, the detail page twice, and the bookseller's product page. The national
  // library already gave a price, so the price page is not requested.
  EXPECT_EQ(server.Targets().size(), 4u);
  EXPECT_EQ(d.Text("EbookN"), u"吾輩は猫である");
  EXPECT_EQ(d.Text("EwriterN"), u"夏目　漱石　:1867-1916");
  // The contents come from the bookseller, which fills only what the national library left empty;
  // title and author above are the library's.
  EXPECT_EQ(d.Text("Mnaiyou"), u"猫の目から見た人間社会を描く長編小説。");
  // "◎" stands for a count of 15 or more from the national library, "△" below for 1 to 4 from
  // another source.
  EXPECT_EQ(d.Text("Lndl_OK"), u"◎");
  EXPECT_EQ(d.Text("Lother_OK"), u"△");
  EXPECT_EQ(d.Text("Lbooks_OK"), u"--");
  EXPECT_EQ(d.Cursor(), CursorShape::kNormal);
  EXPECT_TRUE(d.BoxesShown().empty());

  ASSERT_TRUE(d.Type("Eukey", u"2026/4/1"));
  ASSERT_TRUE(d.Click("Btouroku"));
  const std::optional<std::string> bsyosi =
      d.FileBytes(BlockFilePath(u"D:", SlotKind::kBsyosi, 0));
  ASSERT_TRUE(bsyosi);
  const std::u16string stored = d.program()->syosi.syosiRecordText;
  EXPECT_NE(stored.find(u"吾輩は猫である"), std::u16string::npos) << ToUtf8(stored);
  // The file holds UTF-16LE, so the title is searched for as bytes in that encoding.
  EXPECT_NE(bsyosi->find(kvtest::Utf16Le(u"吾輩は猫である")), std::string::npos);
}

// Control characters inside a page's fields reach neither the form nor
// anything the save writes: U+001A alone would end a shared text file for
// the suite's readers that stop at it.
TEST_F(LookupEndToEndTest, ControlCharactersOfAPageReachNoFile) {
  auto replace = [](std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text cannot loop forever.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
    return text;
  };
  // Overwrites the clean page the constructor stored; this has to happen before the ISBN is typed,
  // since that fetches it.
  Page(kDetailPath, replace(Fixture("ndl_detail_full.html"), "吾輩は猫である",
                            "吾輩は\x01猫で\x1A" "ある\x7F"));
  Page(kBooksellerPath, replace(Fixture("bookseller_full.html"), "猫の目から見た",
                                "猫の\x1F目から\x0B見た\x1B"));
  HeadlessDriver& d = *driver;
  ASSERT_EQ(d.SetupError(), "");
  ASSERT_TRUE(d.Start());
  ASSERT_TRUE(d.Type("Eznum", u"0012000001\n"));
  ASSERT_TRUE(d.Type("Ejan", u"978-4-00-000000-0\n"));
  EXPECT_EQ(d.Text("EbookN"), u"吾輩は猫である");
  EXPECT_EQ(d.Text("Mnaiyou"), u"猫の目から見た人間社会を描く長編小説。");
  ASSERT_TRUE(d.Type("Eukey", u"2026/4/1"));
  ASSERT_TRUE(d.Click("Btouroku"));

  // Collects the offending units instead of returning a bool, so a failed comparison shows them.
  // CR and LF pass; tab and NUL count as controls.
  auto controlUnits = [](std::u16string_view text) {
    std::u16string found;
    for (char16_t c : text) {
      if ((c < 0x20 && c != u'\r' && c != u'\n') || c == 0x7F) found += c;
    }
    return found;
  };
  EXPECT_EQ(controlUnits(d.program()->syosi.syosiRecordText), u"");
  const std::optional<std::string> bsyosi =
      d.FileBytes(BlockFilePath(u"D:", SlotKind::kBsyosi, 0));
  ASSERT_TRUE(bsyosi);
  std::u16string units;
  // Joins byte pairs, low byte first: 6F 30 gives 0x6F | 0x30 << 8 = 0x306F, "は". Without the
  // unsigned casts, bytes from 0x80 up would sign-extend and spoil the unit. An odd last byte is
  // left out.
  for (size_t i = 0; i + 1 < bsyosi->size(); i += 2) {
    units += static_cast<char16_t>(static_cast<unsigned char>((*bsyosi)[i]) |
                                   static_cast<unsigned char>((*bsyosi)[i + 1]) << 8);
  }
  std::u16string slotControls = controlUnits(units);
  // Zero units in the block file are tolerated; the record text in memory, checked above, may not
  // hold even those.
  slotControls.erase(std::remove(slotControls.begin(), slotControls.end(), u'\0'),
                     slotControls.end());
  EXPECT_EQ(slotControls, u"");
  EXPECT_NE(units.find(u"吾輩は猫である"), std::u16string::npos);
  // The full-text lines are CP932, whose trail bytes never fall below 0x40.
  const std::optional<std::string> zenbun =
      d.FileBytes(ZenbunFilePath(u"D:", kZenbunBaseStem, d.program()->index.zenbunFileNumber));
  ASSERT_TRUE(zenbun);
  for (char b : *zenbun) {
    const unsigned char c = static_cast<unsigned char>(b);
    EXPECT_FALSE((c < 0x20 && c != '\r' && c != '\n') || c == 0x7F) << static_cast<int>(c);
  }
}

}  // namespace
}  // namespace kv
