// The whole program on the demo tree through the headless driver, its
// lookups pointed at a loopback server: a book is scanned, its ISBN looked
// up, the record found is registered and stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "driver/headless_driver.h"
#include "formats/block_file.h"
#include "formats/record_slot.h"
#include "lookup/lookup_fixture.h"
#include "startup/startup.h"

namespace kv {
namespace {

// Copies stored pages to the paths the lookup asks for, then points the driver's lookup hosts at
// the server that hands them out. The driver takes its options when it is made, whereas the hosts
// are changed afterwards through Settings, before the test calls Start.
class LookupEndToEndTest : public ::testing::Test {
 protected:
  LookupEndToEndTest() {
    EXPECT_TRUE(server.Start(pages.path())) << server.ErrorOutput();
    auto page = [&](const std::string& path, const std::string& fixture) {
      const std::filesystem::path file = std::filesystem::path(pages.path()) / path;
      std::filesystem::create_directories(file.parent_path());
      kvtest::WriteWholeFile(file.string(), kvtest::ReadWholeFile(std::string(KV_TEST_FIXTURES) +
                                                                  "/pages/" + fixture));
    };
    page("bib", "ndl_search_one_hit.html");
    page(std::string("books/") + kvtest::kRecordId, "ndl_detail_full.html");
    page(std::string("f/dsg-01-") + kvtest::kCode, "bookseller_full.html");

    DriverOptions options;
    options.fixture = KV_SOURCE_DIR "/demo/dosdevices";
    options.workingFolder = u"D:\\";
    options.hooks = SpineHooks();
    options.network = true;
    // Short limits, so that a fetch without an answer fails within three seconds instead of
    // holding up the test.
    HttpClientOptions http;
    http.connectTimeoutMs = 2000;
    http.totalTimeoutMs = 3000;
    options.httpOptions = http;
    driver = std::make_unique<HeadlessDriver>(std::move(options));
    ProgramSettings& s = driver->Settings();
    for (ServiceHost* h : {&s.ndlSearch, &s.bookseller, &s.bookseller2}) {
      ParseServiceHost(server.HostSetting(), *h);
    }
    // An empty host leaves this source out of the lookup; the test sees it as "--" in Lbooks_OK.
    s.booksInPrint = ServiceHost{};
    ParseServiceHost("id.example", s.ndlId);
  }

  kvtest::TempFolder pages;
  kvtest::LoopbackHttpServer server;
  // Declared after the server and the page folder, so the driver is destroyed before them.
  std::unique_ptr<HeadlessDriver> driver;
};

// The newline ending the typed text acts as the Enter key: after the number the focus must be on
// Ejan, and after the ISBN the lookup has run by the time Type returns.
TEST_F(LookupEndToEndTest, ScanLookUpAndRegister) {
  HeadlessDriver& d = *driver;
  ASSERT_EQ(d.SetupError(), "");
  ASSERT_TRUE(d.Start());
  ASSERT_TRUE(d.Type("Eznum", u"0012000001\n"));
  ASSERT_EQ(d.Focused(), d.Find("Ejan"));
  ASSERT_TRUE(d.Type("Ejan", u"978-4-00-000000-0\n"));
  // Three pages are stored, so four requests are more than one fetch of each.
  EXPECT_EQ(server.Targets().size(), 4u);
  EXPECT_EQ(d.Text("EbookN"), u"吾輩は猫である");
  EXPECT_EQ(d.Text("EwriterN"), u"夏目　漱石　:1867-1916");
  EXPECT_EQ(d.Text("Mnaiyou"), u"猫の目から見た人間社会を描く長編小説。");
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
  // The text in memory shows that the record was built with the title, the block file's UTF-16LE
  // bytes that it was also written.
  const std::u16string stored = d.program()->syosi.syosiRecordText;
  EXPECT_NE(stored.find(u"吾輩は猫である"), std::u16string::npos) << ToUtf8(stored);
  EXPECT_NE(bsyosi->find(kvtest::Utf16Le(u"吾輩は猫である")), std::string::npos);
}

}  // namespace
}  // namespace kv
