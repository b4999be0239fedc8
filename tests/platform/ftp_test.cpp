/*
 * Runs the libcurl-based FTP client against a server on the loopback address and judges it by the
 * status a call returns, the files left on both sides and the commands the server recorded. A
 * fixture starts the server and hands out logins and clients. The clients it builds write to one
 * shared log list, and the server's command list also grows through a test, so a check on a single
 * step clears the log or counts from a remembered position. A derived fixture makes a certificate
 * before the server starts and runs further tests over TLS. The settings test needs no server.
 */
#include "platform/ftp_client.h"

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "support/loopback_servers.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

constexpr char kUser[] = "kvuser";
constexpr char kPassword[] = "Pw-9xQ7zz";
// May list but not download (pyftpdlib answers its RETR with 550).
constexpr char kBlindUser[] = "blind";
constexpr char kBlindPassword[] = "Bl-4kR2qq";

// Every byte value, CR LF and LF line ends and UTF-8 text: an ASCII-mode
// transfer or a cut would change them.
std::string BinaryBytes() {
  std::string bytes;
  // The counter is an int because a char cannot hold 256, so with a char the loop would never end.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += "line1\r\nline2\nline3\r\n9784003101018,000123,1234,27,1\r\n";
  bytes += "吾輩は猫である";
  return bytes;
}

// libcurl 7.87 and 7.88 cannot protect an active data connection; with
// them a TLS session protects the control connection only (PROT C).
bool LibcurlProtectsActiveData() {
  // version_num packs the version as one byte each for major, minor and patch: 7.87.0 is 0x075700
  // and 8.0.0 is 0x080000. So 7.88.1, which is 0x075801, falls between the two bounds and gives
  // false.
  const unsigned v = curl_version_info(CURLVERSION_NOW)->version_num;
  return v < 0x075700 || v >= 0x080000;
}

// Searching backwards from position 0 can match only at the start of a line, so a prefix that
// appears later in a command does not count.
bool AnyStartsWith(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Each test gets its own server, folders and log, so recorded commands and leftover files never
// carry over from one test to another.
class FtpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The letters are pyftpdlib permissions. The first account may do everything the tests need,
    // including rename (f) and store (w). The second has only change folder (e), list (l) and
    // store (w), so it lacks r for RETR. The certificate pointer is null unless a derived fixture
    // has set tls_ before this runs.
    ASSERT_TRUE(server_.Start({{kUser, kPassword, "elradfmw"},
                               {kBlindUser, kBlindPassword, "elw"}},
                              tls_ ? &certificate_ : nullptr))
        << server_.ErrorOutput();
    // The server does not make folders for a STOR, so the folder the tests upload to must exist
    // first.
    fs::create_directories(server_.root() + "/data/ab");
    fs::create_directories(local_.path() + "/work");
  }

  // The port is read from the running server, so this is of use only after SetUp has succeeded.
  FtpLogin Login(const std::string& user = kUser, const std::string& password = kPassword) {
    FtpLogin login;
    login.host = "127.0.0.1";
    login.port = server_.port();
    login.user = user;
    login.password = password;
    return login;
  }
  // The time-out is a parameter so that a test with a server that never answers can finish
  // quickly.
  CurlFtpClient Client(FtpSecurity security, bool trustTestCa = false, long timeoutSec = 10) {
    FtpClientOptions options;
    options.security = security;
    options.timeoutSec = timeoutSec;
    // Without this path the client has nothing that vouches for the test's own certificate, and
    // the TLS handshake must fail.
    if (trustTestCa) options.caInfoPath = certificate_.certFile;
    // The callback holds a pointer to the fixture, so a client must not outlive the test that made
    // it. Lines from several clients in one test end up in the same list.
    options.log = [this](std::u16string line) { logLines_.push_back(std::move(line)); };
    return CurlFtpClient(options);
  }
  std::string Remote(const std::string& path) const { return server_.root() + "/" + path; }
  std::string Local(const std::string& name) const { return local_.path() + "/work/" + name; }
  // Gives every name in the work folder, so comparing it with an exact list also shows that no
  // temporary file was left behind. Certificate files go one level higher and do not appear here.
  std::vector<std::string> LocalNames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(local_.path() + "/work")) {
      names.push_back(e.path().filename().string());
    }
    // A directory iterator has no fixed order; sorting lets tests compare with a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Nothing the client produced for a log or an error holds the password.
  void ExpectNoSecretIn(const CurlFtpClient& client, const std::string& password) {
    EXPECT_THAT(client.lastError(), Not(HasSubstr(password)));
    // The password is widened byte by byte, which is right only for ASCII text, as the test
    // passwords are. Lines dropped by an earlier clear are not looked at.
    for (const std::u16string& line : logLines_) {
      EXPECT_EQ(line.find(std::u16string(password.begin(), password.end())),
                std::u16string::npos);
    }
  }

  // Read once, in SetUp, to choose between a plain server and one offering TLS; setting it later
  // has no effect.
  bool tls_ = false;
  // Members are destroyed in reverse order, so the server goes before the certificate and the
  // folder that holds the certificate's files.
  kvtest::TempFolder local_;
  kvtest::TestCertificate certificate_;
  kvtest::LoopbackFtpServer server_;
  std::vector<std::u16string> logLines_;
};

// Covers a file in the login folder, one in a subfolder, names with a space, "#", "%" and Japanese
// text, and a path with a leading slash. The "#" and "%" matter because both have a meaning of
// their own in a URL and must reach the server as plain characters.
TEST_F(FtpTest, PutThenGetRoundTripsTheBytesExactly) {
  const std::string bytes = BinaryBytes();
  ASSERT_TRUE(kvtest::WriteWholeFile(Local("up.txt"), bytes));
  fs::create_directories(server_.root() + "/data/日本 語");
  CurlFtpClient client = Client(FtpSecurity::kAuto);
  const std::string paths[] = {"bucket.txt", "data/ab/bucket.txt", "data/日本 語/本#1%.txt",
                               "/data/abs.txt"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    ASSERT_EQ(client.Put(Login(), Local("up.txt"), path), FtpStatus::kOk) << client.lastError();
    // The server's "/" is the login folder.
    const std::string onServer = Remote(path[0] == '/' ? path.substr(1) : path);
    EXPECT_EQ(kvtest::ReadWholeFile(onServer), bytes);
    ASSERT_EQ(client.Get(Login(), path, Local("down.txt")), FtpStatus::kOk)
        << client.lastError();
    EXPECT_EQ(kvtest::ReadWholeFile(Local("down.txt")), bytes);
    // After each round only the source and the finished download may be there.
    EXPECT_EQ(LocalNames(), (std::vector<std::string>{"down.txt", "up.txt"}));
  }
}

// The commands that log in or touch files, with the random part of a
// temporary name shown as "*".
std::vector<std::string> FileCommands(const std::vector<std::string>& commands) {
  // Matches a dot, exactly 16 lower-case hex digits and ".tmp" at the end of a command. "STOR
  // data/ab/.b.txt.0123456789abcdef.tmp" becomes "STOR data/ab/.b.txt.*.tmp", which a test can
  // compare exactly. A name of any other form stays as it is and makes that comparison fail.
  static const std::regex temporary(R"(\.[0-9a-f]{16}\.tmp$)");
  std::vector<std::string> out;
  for (const std::string& c : commands) {
    // The trailing space makes the whole verb match. PASS, TYPE, PORT and NLST are left out, so
    // the order of the rest can be compared without them. DELE is kept so that an unexpected
    // delete shows up.
    for (const char* verb : {"USER ", "RETR ", "STOR ", "RNFR ", "RNTO ", "DELE "}) {
      if (c.rfind(verb, 0) == 0) out.push_back(std::regex_replace(c, temporary, ".*.tmp"));
    }
  }
  return out;
}

// Follows one read and one replace over a single connection. The new bytes go to a temporary name
// in the same folder and are then renamed over the target, so the target's own name never receives
// a STOR.
TEST_F(FtpTest, AConnectionLogsInOnceAndReplacesByRename) {
  const std::string bytes = BinaryBytes();
  ASSERT_TRUE(kvtest::WriteWholeFile(Local("up.txt"), bytes));
  fs::create_directories(server_.root() + "/data/日本 語");
  // Only this target exists beforehand, so the cases cover both replacing an old file and creating
  // a new one.
  ASSERT_TRUE(kvtest::WriteWholeFile(Remote("data/日本 語/本#1%.txt"), "old"));
  CurlFtpClient client = Client(FtpSecurity::kAuto);
  struct Case {
    std::string path;
    std::string folder;  // on the server
    std::string name;
  };
  const Case cases[] = {{"data/ab/bucket.txt", "data/ab", "bucket.txt"},
                        {"data/日本 語/本#1%.txt", "data/日本 語", "本#1%.txt"},
                        {"/data/abs.txt", "data", "abs.txt"},
                        {"top.txt", "", "top.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The server's list covers the whole test; remembering its length lets this round look at its
    // own commands only.
    const size_t before = server_.Commands().size();
    logLines_.clear();
    {
      // The inner block ends the connection before the commands and files are examined.
      std::unique_ptr<FtpConnection> connection = client.Connect(Login());
      const FtpStatus got = connection->Get(c.path, Local("down.txt"));
      // Either result is right here: the prepared file is found, the others are not, and a missing
      // file must not spoil the connection for the replace that follows.
      EXPECT_TRUE(got == FtpStatus::kOk || got == FtpStatus::kNoSuchFile) << client.lastError();
      // Starts as true so that the check below passes only if Replace itself sets it to false.
      bool storedDirectly = true;
      ASSERT_EQ(connection->Replace(Local("up.txt"), c.path, storedDirectly), FtpStatus::kOk)
          << client.lastError();
      EXPECT_FALSE(storedDirectly);
    }
    EXPECT_EQ(kvtest::ReadWholeFile(Remote(c.path[0] == '/' ? c.path.substr(1) : c.path)), bytes);
    const std::vector<std::string> all = server_.Commands();
    const std::vector<std::string> sent(all.begin() + static_cast<long>(before), all.end());
    // Cuts the name off the path and puts a dot before it: "data/ab/bucket.txt" has 18 characters
    // and its name 10, so the first 8, "data/ab/", are kept and the result is
    // "data/ab/.bucket.txt.*.tmp". For "top.txt" nothing is left in front of the dot.
    const std::string temporary =
        c.path.substr(0, c.path.size() - c.name.size()) + "." + c.name + ".*.tmp";
    // A single USER proves that the read and the replace shared one login. The comparison is
    // exact, so a second login, a direct STOR to the target or a DELE would fail it.
    EXPECT_EQ(FileCommands(sent), (std::vector<std::string>{"USER kvuser", "RETR " + c.path,
                                                            "STOR " + temporary,
                                                            "RNFR " + temporary,
                                                            "RNTO " + c.path}));
    EXPECT_EQ(logLines_, std::vector<std::u16string>{u"plain FTP session to 127.0.0.1"});
    // The rename must have used up the temporary file, leaving none in the target's folder.
    for (const auto& e : fs::directory_iterator(server_.root() + "/" + c.folder)) {
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
  }
  ExpectNoSecretIn(client, kPassword);
}

// Pins the exact form of the conversation: active mode by PORT, binary type, and the full path
// given in the transfer command instead of changing folders first. libcurl's defaults differ, with
// EPRT tried before PORT and CWD sent for each folder, so a lost option shows up here.
TEST_F(FtpTest, SendsPortRetrAndStorWithoutCwdSizeOrPassiveMode) {
  ASSERT_TRUE(kvtest::WriteWholeFile(Local("up.txt"), "x\r\n"));
  CurlFtpClient client = Client(FtpSecurity::kAuto);
  ASSERT_EQ(client.Put(Login(), Local("up.txt"), "data/ab/b.txt"), FtpStatus::kOk);
  ASSERT_EQ(client.Get(Login(), "data/ab/b.txt", Local("down.txt")), FtpStatus::kOk);

  const std::vector<std::string> commands = server_.Commands();
  EXPECT_THAT(commands, Contains("USER kvuser"));
  EXPECT_THAT(commands, Contains("PASS ****"));
  EXPECT_THAT(commands, Contains("TYPE I"));
  EXPECT_THAT(commands, Contains("STOR data/ab/b.txt"));
  EXPECT_THAT(commands, Contains("RETR data/ab/b.txt"));
  // The last two numbers of PORT are the high and low byte of a port that changes on each run
  // (50000 would be 195,80), so only the address part is compared.
  EXPECT_TRUE(AnyStartsWith(commands, "PORT 127,0,0,1,"));
  for (const char* banned : {"EPRT", "PASV", "EPSV", "CWD", "SIZE", "MDTM", "REST"}) {
    EXPECT_FALSE(AnyStartsWith(commands, banned)) << banned;
  }
}

TEST_F(FtpTest, AutoAgainstAPlainServerLogsEachPlainSession) {
  CurlFtpClient client = Client(FtpSecurity::kAuto);
  ASSERT_EQ(client.Test(Login()), FtpStatus::kOk) << client.lastError();
  // The 550 for the missing file makes the client list the folder, which is the listing meant
  // below.
  ASSERT_EQ(client.Get(Login(), "data/ab/none.txt", Local("x")), FtpStatus::kNoSuchFile);
  // The Get's listing reuses its session: two sessions, two lines.
  EXPECT_EQ(logLines_, (std::vector<std::u16string>{u"plain FTP session to 127.0.0.1",
                                                    u"plain FTP session to 127.0.0.1"}));
  EXPECT_THAT(server_.Commands(), Contains("AUTH TLS"));
  ExpectNoSecretIn(client, kPassword);

  // "off" asks for no TLS and logs nothing.
  logLines_.clear();
  // The server's list already holds the AUTH of the first client, so only the log is checked for
  // this one.
  CurlFtpClient off = Client(FtpSecurity::kOff);
  ASSERT_EQ(off.Test(Login()), FtpStatus::kOk);
  EXPECT_THAT(logLines_, IsEmpty());
}

TEST_F(FtpTest, TestLogsInAndTransfersNothing) {
  CurlFtpClient client = Client(FtpSecurity::kAuto);
  ASSERT_EQ(client.Test(Login()), FtpStatus::kOk) << client.lastError();
  EXPECT_EQ(client.lastError(), "");
  const std::vector<std::string> commands = server_.Commands();
  EXPECT_THAT(commands, Contains("USER kvuser"));
  // PORT is among these because even a listing would need a data connection.
  for (const char* banned : {"RETR", "STOR", "NLST", "LIST", "PORT", "CWD"}) {
    EXPECT_FALSE(AnyStartsWith(commands, banned)) << banned;
  }
}

// A 550 alone does not say why a file was refused. The client therefore lists the folder, and only
// a listing without the name turns the answer into kNoSuchFile.
TEST_F(FtpTest, AMissingFileInAListableFolderIsNoSuchFile) {
  ASSERT_TRUE(kvtest::WriteWholeFile(Remote("data/ab/other.txt"), "o"));
  ASSERT_TRUE(kvtest::WriteWholeFile(Local("keep.txt"), "old"));
  CurlFtpClient client = Client(FtpSecurity::kAuto);
  // An existing local file stays as it was, and no temporary file is left.
  EXPECT_EQ(client.Get(Login(), "data/ab/none.txt", Local("keep.txt")), FtpStatus::kNoSuchFile);
  EXPECT_EQ(kvtest::ReadWholeFile(Local("keep.txt")), "old");
  EXPECT_EQ(client.Get(Login(), "none.txt", Local("new.txt")), FtpStatus::kNoSuchFile);
  EXPECT_EQ(LocalNames(), std::vector<std::string>{"keep.txt"});

  const std::vector<std::string> commands = server_.Commands();
  EXPECT_THAT(commands, Contains("RETR data/ab/none.txt"));
  EXPECT_THAT(commands, Contains("NLST data/ab"));
  // Contains compares whole commands, so this matches only the bare NLST sent for "none.txt",
  // whose folder is the login folder; "NLST data/ab" would not satisfy it.
  EXPECT_THAT(commands, Contains("NLST"));
  EXPECT_FALSE(AnyStartsWith(commands, "CWD"));
}

// The other side of the missing-file rule: if the folder cannot be listed, or the listing does
// show the name, the file may well exist. Reporting it as absent would be wrong, so the result is
// kFailed and the server's 550 stays in the error text.
TEST_F(FtpTest, A550ThatProvesNoAbsenceIsFailed) {
  ASSERT_TRUE(kvtest::WriteWholeFile(Remote("data/ab/secret.txt"), "s"));
  CurlFtpClient client = Client(FtpSecurity::kAuto);
  struct Case {
    const char* user;
    const char* password;
    const char* path;
  };
  const Case cases[] = {
      {kUser, kPassword, "nofolder/none.txt"},          // the folder cannot be listed
      {kUser, kPassword, "nofolder/deeper/none.txt"},
      {kBlindUser, kBlindPassword, "data/ab/secret.txt"},  // listed, but not readable
  };
  for (const Case& c : cases) {
    EXPECT_EQ(client.Get(Login(c.user, c.password), c.path, Local("x.txt")), FtpStatus::kFailed)
        << c.path;
    EXPECT_THAT(client.lastError(), HasSubstr("550")) << c.path;
  }
  EXPECT_THAT(LocalNames(), IsEmpty());
}

// Tries a wrong password for a known user through Test and Get, and an unknown user through Put.
// All three must give the same status and leave no file on either side.
TEST_F(FtpTest, ARefusedLoginIsLoginRefusedAndKeepsThePasswordOut) {
  const std::string wrong = "Wr0ng-Pass-77";
  ASSERT_TRUE(kvtest::WriteWholeFile(Local("up.txt"), "x"));
  CurlFtpClient client = Client(FtpSecurity::kAuto);
  EXPECT_EQ(client.Test(Login(kUser, wrong)), FtpStatus::kLoginRefused);
  ExpectNoSecretIn(client, wrong);
  EXPECT_EQ(client.Get(Login(kUser, wrong), "data/ab/x.txt", Local("down.txt")),
            FtpStatus::kLoginRefused);
  ExpectNoSecretIn(client, wrong);
  EXPECT_EQ(client.Put(Login("nobody", wrong), Local("up.txt"), "data/ab/x.txt"),
            FtpStatus::kLoginRefused);
  ExpectNoSecretIn(client, wrong);
  EXPECT_FALSE(fs::exists(Remote("data/ab/x.txt")));
  EXPECT_EQ(LocalNames(), std::vector<std::string>{"up.txt"});
}

TEST_F(FtpTest, NoServerOrASilentOneIsNoConnection) {
  kvtest::LoopbackPort closed(false);
  kvtest::LoopbackPort silent(true);
  ASSERT_GT(closed.port(), 0);
  ASSERT_GT(silent.port(), 0);
  // One second bounds the wait on the silent port, which would otherwise take the fixture's
  // default of ten seconds per call.
  CurlFtpClient client = Client(FtpSecurity::kAuto, false, 1);
  for (int port : {closed.port(), silent.port()}) {
    FtpLogin login = Login();
    login.port = port;
    EXPECT_EQ(client.Test(login), FtpStatus::kNoConnection) << port;
    EXPECT_EQ(client.Get(login, "a.txt", Local("a.txt")), FtpStatus::kNoConnection) << port;
    ExpectNoSecretIn(client, kPassword);
  }
  EXPECT_THAT(LocalNames(), IsEmpty());
  // The plain-session line belongs to a session that was really set up, so a failed connection
  // must not log one.
  EXPECT_THAT(logLines_, IsEmpty());
}

// With TLS required, a server that refuses AUTH ends the attempt before the login. Both a new
// upload and a download of an existing file are tried, so neither direction may slip through.
TEST_F(FtpTest, RequiredAgainstAPlainServerTransfersNothing) {
  ASSERT_TRUE(kvtest::WriteWholeFile(Local("up.txt"), "x"));
  ASSERT_TRUE(kvtest::WriteWholeFile(Remote("data/ab/there.txt"), "t"));
  CurlFtpClient client = Client(FtpSecurity::kRequired);
  EXPECT_EQ(client.Test(Login()), FtpStatus::kTlsRequired);
  EXPECT_EQ(client.Put(Login(), Local("up.txt"), "data/ab/new.txt"), FtpStatus::kTlsRequired);
  EXPECT_EQ(client.Get(Login(), "data/ab/there.txt", Local("down.txt")),
            FtpStatus::kTlsRequired);
  EXPECT_FALSE(fs::exists(Remote("data/ab/new.txt")));
  EXPECT_EQ(LocalNames(), std::vector<std::string>{"up.txt"});
  // Nothing but the refused AUTH: the password never went out in clear.
  for (const std::string& command : server_.Commands()) {
    EXPECT_THAT(command, StartsWith("AUTH")) << command;
  }
  EXPECT_THAT(logLines_, IsEmpty());
}

TEST_F(FtpTest, BadInputIsRefusedBeforeAnythingIsSent) {
  ASSERT_TRUE(kvtest::WriteWholeFile(Local("up.txt"), "x"));
  CurlFtpClient client = Client(FtpSecurity::kAuto);
  // Each host carries something besides a bare name or address: nothing at all, a path, a user, a
  // port, a space, a leading dash, a line end or brackets.
  for (const char* host : {"", "127.0.0.1/x", "kvuser@127.0.0.1", "127.0.0.1:21", " 127.0.0.1",
                           "-oProxy", "127.0.0.1\r\n", "[::1]"}) {
    FtpLogin login = Login();
    login.host = host;
    EXPECT_EQ(client.Test(login), FtpStatus::kFailed) << host;
  }
  // The values lie just outside the valid range of 1 to 65535, with -1 for a negative number.
  for (int port : {0, -1, 65536}) {
    FtpLogin login = Login();
    login.port = port;
    EXPECT_EQ(client.Test(login), FtpStatus::kFailed) << port;
  }
  // FTP ends a command at a line end, so one inside a password, user name or path would split the
  // command in two.
  EXPECT_EQ(client.Test(Login(kUser, "pw\r\nDELE data/ab/x")), FtpStatus::kFailed);
  EXPECT_EQ(client.Test(Login("kv\nuser", kPassword)), FtpStatus::kFailed);
  // Apart from the line end, these paths lack a file name or contain an empty folder name.
  for (const char* path : {"", "data/ab/", "data//b.txt", "data/a\r\nDELE b.txt", "/"}) {
    EXPECT_EQ(client.Get(Login(), path, Local("down.txt")), FtpStatus::kFailed) << path;
    EXPECT_EQ(client.Put(Login(), Local("up.txt"), path), FtpStatus::kFailed) << path;
  }
  // Checked once after all the calls, so a command sent by any of them fails the test.
  EXPECT_THAT(server_.Commands(), IsEmpty());
}

// Covers a source that does not exist, a source that is a folder and a target whose folder is
// missing. Each must be told apart from a server failure, and the failed uploads must not leave an
// empty file on the server.
TEST_F(FtpTest, LocalFileProblemsAreLocalFile) {
  ASSERT_TRUE(kvtest::WriteWholeFile(Remote("data/ab/there.txt"), "t"));
  CurlFtpClient client = Client(FtpSecurity::kAuto);
  EXPECT_EQ(client.Put(Login(), Local("missing.txt"), "data/ab/up.txt"), FtpStatus::kLocalFile);
  EXPECT_EQ(client.Put(Login(), local_.path() + "/work", "data/ab/up.txt"), FtpStatus::kLocalFile);
  EXPECT_EQ(client.Get(Login(), "data/ab/there.txt", local_.path() + "/nofolder/down.txt"),
            FtpStatus::kLocalFile);
  EXPECT_FALSE(fs::exists(Remote("data/ab/up.txt")));
}

TEST(FtpOptionsTest, SecurityAndTimeOutComeFromTheSettings) {
  struct Case {
    int setting;
    FtpSecurity security;
  };
  // 7 stands for any number without a meaning of its own, which falls back to kAuto.
  const Case cases[] = {{0, FtpSecurity::kAuto},
                        {1, FtpSecurity::kRequired},
                        {2, FtpSecurity::kOff},
                        {7, FtpSecurity::kAuto}};
  for (const Case& c : cases) {
    ProgramSettings settings;
    settings.ftpSecurity = c.setting;
    settings.ftpTimeoutSec = 12;
    const FtpClientOptions options = FtpOptionsFromSettings(settings, nullptr);
    EXPECT_EQ(options.security, c.security) << c.setting;
    EXPECT_EQ(options.timeoutSec, 12);
  }
  ProgramSettings settings;
  settings.ftpTimeoutSec = 0;
  // A time-out of 0 selects the default of FtpClientOptions; libcurl itself would take 0 as no
  // limit or its own default.
  EXPECT_EQ(FtpOptionsFromSettings(settings, nullptr).timeoutSec, FtpClientOptions().timeoutSec);
}

// The same server offering explicit TLS with a certificate that only the
// test's own CA file vouches for.
class FtpTlsTest : public FtpTest {
 protected:
  void SetUp() override {
    // Both steps must come before the base SetUp, which reads tls_ and passes the certificate to
    // the server as it starts.
    tls_ = true;
    ASSERT_TRUE(certificate_.Make(local_.path()));
    FtpTest::SetUp();
  }
};

TEST_F(FtpTlsTest, AutoAndRequiredUseTlsForControlAndData) {
  const std::string bytes = BinaryBytes();
  ASSERT_TRUE(kvtest::WriteWholeFile(Local("up.txt"), bytes));
  for (FtpSecurity security : {FtpSecurity::kAuto, FtpSecurity::kRequired}) {
    CurlFtpClient client = Client(security, true);
    ASSERT_EQ(client.Test(Login()), FtpStatus::kOk) << client.lastError();
    ASSERT_EQ(client.Put(Login(), Local("up.txt"), "data/ab/t.txt"), FtpStatus::kOk)
        << client.lastError();
    ASSERT_EQ(client.Get(Login(), "data/ab/t.txt", Local("down.txt")), FtpStatus::kOk)
        << client.lastError();
    EXPECT_EQ(kvtest::ReadWholeFile(Local("down.txt")), bytes);
    EXPECT_EQ(client.Get(Login(), "data/ab/none.txt", Local("n.txt")), FtpStatus::kNoSuchFile);
  }
  const std::vector<std::string> commands = server_.Commands();
  EXPECT_THAT(commands, Contains("AUTH TLS"));
  EXPECT_THAT(commands, Contains("PBSZ 0"));
  // The expected level depends on the libcurl in use at run time: PROT P encrypts file data, PROT
  // C leaves it plain while the login stays encrypted.
  EXPECT_THAT(commands, Contains(LibcurlProtectsActiveData() ? "PROT P" : "PROT C"));
  EXPECT_TRUE(AnyStartsWith(commands, "PORT "));
  EXPECT_FALSE(AnyStartsWith(commands, "EPRT"));
  EXPECT_THAT(logLines_, IsEmpty());
}

TEST_F(FtpTlsTest, AConnectionKeepsItsTlsLoginForTheReplace) {
  const std::string bytes = BinaryBytes();
  ASSERT_TRUE(kvtest::WriteWholeFile(Local("up.txt"), bytes));
  for (FtpSecurity security : {FtpSecurity::kAuto, FtpSecurity::kRequired}) {
    CurlFtpClient client = Client(security, true);
    // Removes what the previous round stored, so that Get finds no file in the second round
    // either. In the first round there is nothing to remove, which is not an error.
    fs::remove(Remote("data/ab/t.txt"));
    const size_t before = server_.Commands().size();
    {
      std::unique_ptr<FtpConnection> connection = client.Connect(Login());
      EXPECT_EQ(connection->Get("data/ab/t.txt", Local("down.txt")), FtpStatus::kNoSuchFile)
          << client.lastError();
      bool storedDirectly = true;
      ASSERT_EQ(connection->Replace(Local("up.txt"), "data/ab/t.txt", storedDirectly),
                FtpStatus::kOk)
          << client.lastError();
      EXPECT_FALSE(storedDirectly);
    }
    EXPECT_EQ(kvtest::ReadWholeFile(Remote("data/ab/t.txt")), bytes);
    const std::vector<std::string> all = server_.Commands();
    const std::vector<std::string> sent(all.begin() + static_cast<long>(before), all.end());
    // One AUTH and one USER for the read, its folder listing and the replace mean that all three
    // ran in the same TLS session.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "AUTH TLS"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "USER kvuser"), 1);
    EXPECT_THAT(FileCommands(sent), Contains("RNTO data/ab/t.txt"));
  }
  EXPECT_THAT(logLines_, IsEmpty());
}

// kAuto may go on in plain only when the server refuses AUTH. Here the server accepts it and the
// certificate check fails, so the attempt must end before USER or PASS is sent.
TEST_F(FtpTlsTest, AnUntrustedCertificateFailsAndNeverFallsBackToPlain) {
  ASSERT_TRUE(kvtest::WriteWholeFile(Local("up.txt"), "x"));
  CurlFtpClient client = Client(FtpSecurity::kAuto, false);
  EXPECT_EQ(client.Test(Login()), FtpStatus::kFailed);
  EXPECT_EQ(client.Put(Login(), Local("up.txt"), "data/ab/t.txt"), FtpStatus::kFailed);
  EXPECT_FALSE(fs::exists(Remote("data/ab/t.txt")));
  for (const std::string& command : server_.Commands()) {
    EXPECT_THAT(command, Not(StartsWith("USER"))) << command;
    EXPECT_THAT(command, Not(StartsWith("PASS"))) << command;
  }
  EXPECT_THAT(logLines_, IsEmpty());
  ExpectNoSecretIn(client, kPassword);
}

TEST_F(FtpTlsTest, OffStaysPlainEvenWhenTheServerOffersTls) {
  ASSERT_TRUE(kvtest::WriteWholeFile(Local("up.txt"), "x"));
  CurlFtpClient client = Client(FtpSecurity::kOff);
  EXPECT_EQ(client.Put(Login(), Local("up.txt"), "data/ab/t.txt"), FtpStatus::kOk)
      << client.lastError();
  // With kOff the client must not even ask, although this server would have agreed.
  EXPECT_FALSE(AnyStartsWith(server_.Commands(), "AUTH"));
}

}  // namespace
}  // namespace kv
