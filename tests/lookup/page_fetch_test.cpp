// The page fetch over the real HTTP client against the loopback server:
// pages whole whatever the network's read sizes, UTF-8 whatever they
// declare, every failure -1 with one log line naming its cause.
#include "lookup/page_fetch.h"

#include <gtest/gtest.h>

#include <string>

#include "lookup/lookup_fixture.h"

namespace kv {
namespace {

// A test stores its pages and sets its options, calls Make, then fetches and checks the result
// code, the page text and the log.
class PageFetchTest : public kvtest::LookupFixture {
 protected:
  std::string Url(const std::string& path) { return server.Url(path); }
  // Dereferences program, so it may be called only after Make.
  LookupState& lookup() { return program->lookup; }
};

TEST_F(PageFetchTest, PagesComeWholeAsUtf8) {
  // 2047 ASCII bytes and a three-byte character across the 2048-byte mark.
  const std::string split = std::string(2047, 'a') + "\xE6\xBC\xA2" + "z";
  Page("exact", std::string(2048, 'x'));
  Page("split", split);
  // Shift_JIS bytes are read as UTF-8 all the same: each 0x83 is invalid there and becomes U+FFFD,
  // while 0x65, 0x58 and 0x67 stay e, X and g.
  Page("sjis", "\x83\x65\x83\x58\x83\x67");
  // The explicit length 3 keeps the bytes after the NUL, where a plain literal would end at "a".
  // The text drops the NUL and gives "ab"; a page of NULs alone thus has no text and counts as a
  // failure.
  Page("nul", std::string("a\0b", 3));
  Page("nuls", std::string(4, '\0'));
  Make();
  struct Case {
    std::string path;
    int result;
    std::u16string text;
  } cases[] = {
      {"/exact", 0, std::u16string(2048, u'x')},
      {"/split", 0, std::u16string(2047, u'a') + u"漢z"},
      {"/split/2048/split", 0, std::u16string(2047, u'a') + u"漢z"},  // a split write
      {"/sjis", 0, u"\uFFFDe\uFFFDX\uFFFDg"},
      {"/nul", 0, u"ab"},
      {"/nuls", -1, u""},
      {"/empty", -1, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FetchUrlText(*program, Url(c.path)), c.result) << c.path;
    EXPECT_EQ(lookup().pageText, c.text) << c.path;
  }
  // The last case failed, so the bytes of the earlier pages must be gone. After "/nul" the raw
  // bytes still hold the NUL that pageText drops.
  EXPECT_EQ(lookup().pageUtf8, "");
  FetchUrlText(*program, Url("/nul"));
  EXPECT_EQ(lookup().pageUtf8, std::string("a\0b", 3));
  // The agent text the services have always seen.
  for (const auto& r : server.Requests()) EXPECT_EQ(r.agent, "MyApp");
}

// A page with an error status gives 0 and its text, yet its status is logged under the same
// heading as a failed fetch. Three fetches therefore leave two lines: the redirect adds none.
TEST_F(PageFetchTest, ErrorPagesArePagesAndRedirectsAreFollowed) {
  Page("gone", "<html>not here</html>");
  // The companion file sets the status the server sends with "gone"; "hang.slow" and "cut.close"
  // below change the serving of their pages in the same way.
  Page("gone.status", "404");
  Page("target", "arrived page");
  Make();
  EXPECT_EQ(FetchUrlText(*program, Url("/gone")), 0);
  EXPECT_EQ(lookup().pageText, u"<html>not here</html>");
  EXPECT_EQ(FetchUrlText(*program, Url("/to?/target")), 0);
  EXPECT_EQ(lookup().pageText, u"arrived page");
  EXPECT_EQ(FetchUrlText(*program, Url("/status/500")), 0);
  const auto failures = FetchFailures();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_NE(failures[0].find(u"HTTP status 404"), std::u16string::npos) << ToUtf8(failures[0]);
  EXPECT_NE(failures[1].find(u"HTTP status 500"), std::u16string::npos);
}

TEST_F(PageFetchTest, FailuresLogTheirCause) {
  httpOptions.totalTimeoutMs = 1000;
  // 64 * 1024 is 65536, so the bodies of 100000 bytes go over the cap. Both limits are set before
  // Make, which hands them to the client.
  httpOptions.maxBodyBytes = 64 * 1024;
  Page("hang", "late");
  Page("hang.slow", "");
  Page("cut", "x");
  Page("cut.close", "");
  Make();
  struct Case {
    std::string url;
    std::u16string cause;
  } cases[] = {
      {Url("/hang"), u"time-out"},
      {Url("/close"), u"connection closed"},
      {Url("/cut"), u"connection closed"},
      {Url("/big?bytes=100000"), u"body over the cap"},
      {Url("/big?bytes=100000&length=0"), u"body over the cap"},
      {"http://127.0.0.1:" + std::to_string(nobody.port()) + "/x", u"connection refused"},
      {Url("/redirect"), u"redirect refused"},
      {Url("/status/204"), u"empty body"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FetchUrlText(*program, c.url), -1) << c.url;
    // Also holds where part of the body had arrived: a cut or oversized page leaves no partial
    // text.
    EXPECT_EQ(lookup().pageText, u"");
  }
  const auto failures = FetchFailures();
  // One line for each fetch, in the order of the cases, lets the loop compare by index; the
  // assertion stops the test before an index could run past the cases.
  ASSERT_EQ(failures.size(), std::size(cases));
  for (size_t i = 0; i < failures.size(); ++i) {
    EXPECT_NE(failures[i].find(cases[i].cause), std::u16string::npos) << ToUtf8(failures[i]);
    EXPECT_NE(failures[i].find(u",981,981,"), std::u16string::npos) << ToUtf8(failures[i]);
  }
}

TEST_F(PageFetchTest, UnsafeUrlsAreRefusedWithoutARequest) {
  Make();
  // A raw blank or line break would land in the request's header lines; the others have a scheme
  // other than http or no host at all. Each gives -1 and a log line before anything is sent.
  for (std::string url : {Url("/a b"), Url("/a\r\nHost: x"), std::string("ftp://127.0.0.1/x"),
                          std::string("file:///etc/passwd"), std::string("/relative")}) {
    EXPECT_EQ(FetchUrlText(*program, url), -1) << url;
  }
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(FetchFailures().size(), 5u);
}

TEST_F(PageFetchTest, NoFetchAfterTheDeadline) {
  Page("p", "page");
  Make();
  StartLookupDeadline(*program, 10);
  EXPECT_EQ(FetchUrlText(*program, Url("/p")), 0);
  // SleepMs counts in milliseconds, the deadline in seconds: 10'000 uses up the 10 given above.
  clock.SleepMs(10'000);
  EXPECT_TRUE(LookupDeadlinePassed(*program));
  EXPECT_EQ(FetchUrlText(*program, Url("/p")), -1);
  EndLookupDeadline(*program);
  EXPECT_EQ(FetchUrlText(*program, Url("/p")), 0);
  // Two requests for three fetches: the one after the deadline did not reach the server, and
  // ending the deadline lets fetches through again.
  EXPECT_EQ(server.Targets(), (std::vector<std::string>{"/p", "/p"}));
  ASSERT_EQ(FetchFailures().size(), 1u);
  EXPECT_NE(FetchFailures()[0].find(u"lookup deadline passed"), std::u16string::npos);
}

// The waiter the window gives: the fetch runs through it.
class CountingWaiter final : public BusyWaiter {
 public:
  // Calls the work before returning, since FetchUrlText needs the finished fetch when Run comes
  // back.
  void Run(const std::function<void()>& work) override {
    ++runs;
    work();
  }
  int runs = 0;
};

TEST_F(PageFetchTest, FetchesRunThroughTheBusyWaiter) {
  CountingWaiter waiter;
  // Set before Make, because the program is constructed from services.
  services.waiter = &waiter;
  Page("p", "page");
  Make();
  EXPECT_EQ(FetchUrlText(*program, Url("/p")), 0);
  EXPECT_EQ(waiter.runs, 1);
}

}  // namespace
}  // namespace kv
