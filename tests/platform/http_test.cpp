/*
 * Runs CurlHttpClient against loopback servers and checks the response it builds: status, body,
 * error text and kind of failure. The plain HTTP tests share one server for the whole suite, while
 * each HTTPS test starts its own with a fresh certificate. Both fixtures clear the proxy variables
 * first, since a proxy set by the caller would divert the requests. A recurring rule is that a
 * transfer that breaks off leaves an error and an empty body, while an error page from the server
 * keeps its status and body and has no error text.
 */
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "platform/settings.h"
#include "support/loopback_servers.h"

namespace kv {
namespace {

const std::string kPages = std::string(KV_TEST_FIXTURES) + "/net";

// The proxy variables libcurl reads; each test starts without them and gets
// the caller's values back at its end.
class ProxyEnvironment {
 public:
  ProxyEnvironment() {
    for (const char* name : kNames) {
      // A variable set to an empty value is saved and comes back empty; one that was not set stays
      // unset. The value is copied into a string because the pointer from getenv may not survive
      // the unsetenv that follows.
      if (const char* value = std::getenv(name)) saved_[name] = value;
      ::unsetenv(name);
    }
  }
  ~ProxyEnvironment() {
    // Clears all names first, so that a variable set by the test itself does not outlive it when
    // the caller had none.
    for (const char* name : kNames) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  static constexpr const char* kNames[] = {"http_proxy", "HTTP_PROXY", "https_proxy",
                                           "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                           "no_proxy", "NO_PROXY"};
  std::map<std::string, std::string> saved_;
};

class HttpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new kvtest::LoopbackHttpServer();
    // The result is kept and asserted in SetUp, so a server that did not start fails each test
    // with its error output.
    started_ = server_->Start(kPages);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(started_) << server_->ErrorOutput();
  }

  static HttpClientOptions QuickOptions() {
    HttpClientOptions options;
    options.connectTimeoutMs = 5000;
    options.totalTimeoutMs = 10000;
    return options;
  }
  std::string Url(const std::string& path) const { return server_->Url(path); }

  // As a member it is built before SetUp and destroyed after TearDown, so it covers the whole
  // test. The environment belongs to the process, so these tests must not run on parallel threads.
  ProxyEnvironment proxyEnvironment_;
  static kvtest::LoopbackHttpServer* server_;
  static bool started_;
};

kvtest::LoopbackHttpServer* HttpTest::server_ = nullptr;
bool HttpTest::started_ = false;

TEST_F(HttpTest, GetsAStoredPageByteForByte) {
  CurlHttpClient client(QuickOptions());
  const HttpResponse r = client.Get(Url("/page_ja.html"));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.error, "");
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.body, kvtest::ReadWholeFile(kPages + "/page_ja.html"));
  EXPECT_NE(r.body.find("吾輩は猫である"), std::string::npos);
}

TEST_F(HttpTest, SendsTheAgentTextMyApp) {
  CurlHttpClient client(QuickOptions());
  EXPECT_EQ(client.Get(Url("/agent")).body, "MyApp");
}

TEST_F(HttpTest, AnErrorPageComesBackWithItsStatusAndBody) {
  CurlHttpClient client(QuickOptions());
  // An answer with an error status is still a complete transfer: error stays empty and only ok()
  // turns false.
  for (int code : {404, 500}) {
    const HttpResponse r = client.Get(Url("/status/" + std::to_string(code)));
    EXPECT_EQ(r.status, code);
    EXPECT_EQ(r.body, "status " + std::to_string(code));
    EXPECT_EQ(r.error, "");
    EXPECT_FALSE(r.ok());
  }
  const HttpResponse missing = client.Get(Url("/no-such-page.html"));
  EXPECT_EQ(missing.status, 404);
  EXPECT_FALSE(missing.ok());
}

TEST_F(HttpTest, TotalTimeOutEndsASlowAnswer) {
  HttpClientOptions options = QuickOptions();
  // Shorter than the server's delay, while connectTimeoutMs stays at 5000, so it is the total
  // limit that ends the request.
  options.totalTimeoutMs = 1000;
  CurlHttpClient client(options);
  const auto start = std::chrono::steady_clock::now();
  const HttpResponse r = client.Get(Url("/slow"));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.body, "");
  EXPECT_NE(r.error, "");
  EXPECT_FALSE(r.ok());
  // The server answers after 30 s; the client gave up long before.
  EXPECT_LT(took, std::chrono::seconds(10));
}

TEST_F(HttpTest, FollowsAtMostFiveRedirects) {
  CurlHttpClient client(QuickOptions());
  // Five is the last count allowed; /hops/6 below goes one over and has to end with an error
  // instead of the last redirect's page.
  const HttpResponse five = client.Get(Url("/hops/5"));
  EXPECT_TRUE(five.ok()) << five.error;
  EXPECT_EQ(five.body, "arrived");

  for (const char* path : {"/hops/6", "/redirect"}) {
    const HttpResponse r = client.Get(Url(path));
    EXPECT_FALSE(r.ok()) << path;
    EXPECT_NE(r.error, "") << path;
    EXPECT_EQ(r.body, "") << path;
  }
}

TEST_F(HttpTest, RedirectsLeaveHttpAndHttpsNever) {
  CurlHttpClient client(QuickOptions());
  // Each target arrives through a redirect from an http page, so checking only the first URL would
  // not stop it. Without the limit, the first one would hand a local file back as a page.
  const std::string targets[] = {
      "file:///etc/passwd",
      "ftp://127.0.0.1:" + std::to_string(server_->port()) + "/x",
      "gopher://127.0.0.1/",
  };
  for (const std::string& target : targets) {
    const HttpResponse r = client.Get(Url("/to?" + target));
    EXPECT_FALSE(r.ok()) << target;
    EXPECT_NE(r.error, "") << target;
    EXPECT_EQ(r.body, "") << target;
  }
}

TEST_F(HttpTest, ABodyOverTheCapIsAnErrorNotACutPage) {
  HttpClientOptions options = QuickOptions();
  options.maxBodyBytes = 100000;
  CurlHttpClient client(options);
  struct Case {
    std::string path;
    bool ok;
  };
  // The cap is inclusive: 100000 bytes pass and 100001 fail. With length=0 no Content-Length
  // announces the size, so the client has to count the bytes as they come.
  const Case cases[] = {
      {"/big?bytes=100000", true},
      {"/big?bytes=100000&length=0", true},
      {"/big?bytes=100001", false},          // refused on its Content-Length
      {"/big?bytes=100001&length=0", false}, // refused while it arrives
      {"/big?bytes=5000000&length=0", false},
  };
  for (const Case& c : cases) {
    const HttpResponse r = client.Get(Url(c.path));
    EXPECT_EQ(r.ok(), c.ok) << c.path << " " << r.error;
    // A refused body has to come back empty, so a caller cannot mistake its first part for a whole
    // page.
    EXPECT_EQ(r.body.size(), c.ok ? 100000u : 0u) << c.path;
  }
}

TEST_F(HttpTest, TheDefaultCapIsEightMebibytes) {
  CurlHttpClient client(QuickOptions());
  const std::string n = std::to_string(kHttpMaxBodyBytes);
  const std::string over = std::to_string(kHttpMaxBodyBytes + 1);
  // length=0 makes the client count up to the limit itself, and this body fills it to the last
  // byte.
  EXPECT_EQ(client.Get(Url("/big?length=0&bytes=" + n)).body.size(), kHttpMaxBodyBytes);
  const HttpResponse r = client.Get(Url("/big?length=0&bytes=" + over));
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.body, "");
}

TEST_F(HttpTest, RefusesAnythingButAnAbsoluteHttpUrl) {
  CurlHttpClient client(QuickOptions());
  const std::string port = std::to_string(server_->port());
  // The file URL names a page that exists, so its refusal cannot come from a missing file. The
  // address without a scheme matters because libcurl would guess http for it and fetch the page.
  const std::string refused[] = {
      "file://" + kPages + "/page_ja.html",
      "ftp://127.0.0.1:" + port + "/page_ja.html",
      "/page_ja.html",
      "page_ja.html",
      "127.0.0.1:" + port + "/page_ja.html",
      "",
  };
  for (const std::string& url : refused) {
    const HttpResponse r = client.Get(url);
    EXPECT_EQ(r.status, 0) << url;
    EXPECT_EQ(r.body, "") << url;
    EXPECT_NE(r.error, "") << url;
  }
}

TEST_F(HttpTest, TakesTheProxyFromTheEnvironment) {
  // Built before the variables are set, so the environment has to be consulted for each Get and
  // not once in the constructor.
  CurlHttpClient client(QuickOptions());
  // The loopback server plays the proxy too. The lower-case name is needed, since libcurl ignores
  // HTTP_PROXY in capitals.
  const std::string proxy = "http://127.0.0.1:" + std::to_string(server_->port());
  ::setenv("http_proxy", proxy.c_str(), 1);
  // The loopback server answers a request in proxy form with its target.
  EXPECT_EQ(client.Get(Url("/agent")).body, "proxied " + Url("/agent"));
  ::setenv("no_proxy", "127.0.0.1", 1);
  EXPECT_EQ(client.Get(Url("/agent")).body, "MyApp");
}

TEST(HttpOptionsTest, TimeOutsComeFromTheSettings) {
  ProgramSettings settings;
  settings.httpConnectTimeoutSec = 3;
  settings.httpTotalTimeoutSec = 7;
  HttpClientOptions options = HttpOptionsFromSettings(settings);
  EXPECT_EQ(options.connectTimeoutMs, 3000);
  EXPECT_EQ(options.totalTimeoutMs, 7000);
  EXPECT_EQ(options.maxBodyBytes, kHttpMaxBodyBytes);

  // Zero and negative values fall back to the defaults. Multiplied like the others, they would
  // give 0 and -1000 milliseconds, which are no usable limits.
  settings.httpConnectTimeoutSec = 0;
  settings.httpTotalTimeoutSec = -1;
  options = HttpOptionsFromSettings(settings);
  EXPECT_EQ(options.connectTimeoutMs, HttpClientOptions().connectTimeoutMs);
  EXPECT_EQ(options.totalTimeoutMs, HttpClientOptions().totalTimeoutMs);
}

// HTTPS against a server whose certificate only the test's own CA file
// vouches for.
class HttpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The certificate has to exist before Start, which is given its address.
    ASSERT_TRUE(certificate_.Make(folder_.path()));
    ASSERT_TRUE(server_.Start(kPages, &certificate_)) << server_.ErrorOutput();
  }
  // Without trustTestCa the client keeps its default CA source, which does not know the test's CA.
  HttpClientOptions Options(bool trustTestCa) const {
    HttpClientOptions options;
    options.connectTimeoutMs = 5000;
    options.totalTimeoutMs = 10000;
    if (trustTestCa) options.caInfoPath = certificate_.certFile;
    return options;
  }

  ProxyEnvironment proxyEnvironment_;
  // Declared before the certificate and the server, so the folder is destroyed after both.
  kvtest::TempFolder folder_;
  kvtest::TestCertificate certificate_;
  kvtest::LoopbackHttpServer server_;
};

TEST_F(HttpsTest, GetsAPageWhenTheCertificateChecksOut) {
  CurlHttpClient client(Options(true));
  const HttpResponse r = client.Get(server_.Url("/page_ja.html"));
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.body, kvtest::ReadWholeFile(kPages + "/page_ja.html"));
}

TEST_F(HttpsTest, RefusesAnUntrustedCertificateOrAnotherHostName) {
  CurlHttpClient untrusted(Options(false));
  const HttpResponse a = untrusted.Get(server_.Url("/page_ja.html"));
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.body, "");
  EXPECT_NE(a.error, "");

  // The certificate names 127.0.0.1 only.
  CurlHttpClient trusted(Options(true));
  const HttpResponse b =
      trusted.Get("https://localhost:" + std::to_string(server_.port()) + "/page_ja.html");
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(b.body, "");
  EXPECT_NE(b.error, "");
}

TEST_F(HttpsTest, TellsTlsFailuresApart) {
  CurlHttpClient untrusted(Options(false));
  EXPECT_EQ(untrusted.Get(server_.Url("/page_ja.html")).failure, HttpFailure::kTls);
}

TEST_F(HttpsTest, NeverFollowsARedirectFromHttpsToHttp) {
  // A second server without TLS, whose request record can show whether the redirect was followed.
  kvtest::LoopbackHttpServer plain;
  ASSERT_TRUE(plain.Start(kPages)) << plain.ErrorOutput();
  CurlHttpClient client(Options(true));
  const HttpResponse r = client.Get(server_.Url("/to?" + plain.Url("/page_ja.html")));
  EXPECT_EQ(r.body, "");
  // Checks the kind of failure, so a TLS or connection error cannot pass for a refused redirect.
  EXPECT_EQ(r.failure, HttpFailure::kRedirect) << r.error;
  // An empty body alone could also mean that the page was fetched and then dropped; this shows
  // that no request went out in plain.
  EXPECT_TRUE(plain.Requests().empty());
  // Within https a redirect is followed.
  const HttpResponse same = client.Get(server_.Url("/to?/page_ja.html"));
  EXPECT_TRUE(same.ok()) << same.error;
}

}  // namespace
}  // namespace kv
