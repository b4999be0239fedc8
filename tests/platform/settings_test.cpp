/*
 * Checks how the program's settings come about: defaults from the environment, then a file of "key
 * = value" lines laid over them. LoadProgramSettings starts again from the defaults and reads a
 * file, while ParseProgramSettings changes the settings it is handed, so values from an earlier
 * parse stay. Both return false on any fault yet still apply the good lines. Each fault is
 * reported twice, as English text in the error string and as an entry in the problems list, from
 * which SettingsProblemsText builds the Japanese warning. Most tests run under a fixture that
 * fixes the environment.
 */
#include <gtest/gtest.h>

#include "support/temp_dir.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/settings.h"
#include "platform/text.h"

namespace kv {
namespace {

using kvtest::ScopedEnv;
using kvtest::TempDir;

// KV_TEST_FIXTURES is a macro set by the build. The trailing slash matters: tests append a file
// name directly, and pass the bare folder where they need a path that exists but cannot be read as
// a file.
const std::string kFixtures = std::string(KV_TEST_FIXTURES) + "/settings/";


// The environment the defaults are taken from, the same for every test.
class SettingsTest : public ::testing::Test {
 protected:
  // Members, so they are in force before each test body starts. A null value stands for an unset
  // variable, which makes the defaults fall back to folders below HOME; a test may lay further
  // ScopedEnv objects over these.
  ScopedEnv home_{"HOME", "/home/librarian"};
  ScopedEnv data_{"XDG_DATA_HOME", nullptr};
  ScopedEnv config_{"XDG_CONFIG_HOME", nullptr};
  ScopedEnv override_{"KV41_SETTINGS", nullptr};
};

TEST_F(SettingsTest, DefaultsFollowTheUsersFolders) {
  ProgramSettings s = DefaultProgramSettings();
  EXPECT_EQ(s.home, "/home/librarian/.local/share/kv41bibentry");
  EXPECT_EQ(s.dosdevices, "/home/librarian/.local/share/kv41bibentry/dosdevices");
  EXPECT_EQ(s.ftpDescrambleFile, "/home/librarian/.local/share/kv41bibentry/ftp_descramble.txt");
  EXPECT_EQ(s.defaultDrive, u'c');
  EXPECT_EQ(s.ndlSearch.Origin(), "https://ndlsearch.ndl.go.jp");
  // An empty origin means that no host is configured. The bookseller and the manual page have no
  // default host, unlike the search service above.
  EXPECT_EQ(s.bookseller.Origin(), "");
  EXPECT_EQ(s.manualPage.Origin(), "");
  EXPECT_EQ(s.httpConnectTimeoutSec, 10);
  EXPECT_EQ(s.httpTotalTimeoutSec, 30);
  EXPECT_EQ(s.ftpTimeoutSec, 30);
  EXPECT_EQ(s.ftpSecurity, 0);
  EXPECT_EQ(DefaultSettingsPath(), "/home/librarian/.config/kv41bibentry/settings.conf");

  // Each XDG variable replaces its own folder below HOME, and the program's name is still
  // appended: /data gives /data/kv41bibentry.
  ScopedEnv data("XDG_DATA_HOME", "/data");
  ScopedEnv config("XDG_CONFIG_HOME", "/conf");
  EXPECT_EQ(DefaultProgramSettings().home, "/data/kv41bibentry");
  EXPECT_EQ(DefaultSettingsPath(), "/conf/kv41bibentry/settings.conf");
  {
    ScopedEnv relative("XDG_CONFIG_HOME", "relative/conf");  // ignored, as XDG says
    EXPECT_EQ(DefaultSettingsPath(), "/home/librarian/.config/kv41bibentry/settings.conf");
  }
  // Names the file itself and not a folder, and wins over XDG_CONFIG_HOME, which is still set to
  // /conf here.
  ScopedEnv path("KV41_SETTINGS", "/tmp/demo/settings.conf");
  EXPECT_EQ(DefaultSettingsPath(), "/tmp/demo/settings.conf");
}

TEST_F(SettingsTest, ServiceHostsAreOnlySchemeHostAndPort) {
  // Without a scheme https is taken. Scheme and host become lower case, and a single trailing
  // slash is dropped, but a second one counts as a path. Ports run from 1 to 65535 in plain
  // digits, so 0, 65536 and +80 are refused. An IPv6 address needs its brackets, as the colons in
  // ::1 could not be told from a port. The empty text is accepted and means no host.
  const struct {
    const char* text;
    const char* origin;  // nullptr: refused
  } cases[] = {
      {"ndlsearch.ndl.go.jp", "https://ndlsearch.ndl.go.jp"},
      {"HTTP://Example.COM:8080", "http://example.com:8080"},
      {"127.0.0.1:18080", "https://127.0.0.1:18080"},
      {"http://[::1]:8080", "http://[::1]:8080"},
      {"[::1]", "https://[::1]"},
      {"https://books.example.jp/", "https://books.example.jp"},
      {"a-b.c1.example", "https://a-b.c1.example"},
      {"", ""},
      {"https://host/path", nullptr},
      {"https://host//", nullptr},
      {"host?q=1", nullptr},
      {"host#top", nullptr},
      {"http://user@host", nullptr},
      {"user:secret@host", nullptr},
      {"ftp://host", nullptr},
      {"file:///etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"//host", nullptr},
      {"http://", nullptr},
      {"https://:443", nullptr},
      {"host:0", nullptr},
      {"host:65536", nullptr},
      {"host:", nullptr},
      {"host:80a", nullptr},
      {"host:+80", nullptr},
      {"-bad.example", nullptr},
      {"bad-.example", nullptr},
      {"a..b", nullptr},
      {"host.", nullptr},
      {"under_score.example", nullptr},
      {"999.1.1.1", nullptr},
      {"::1", nullptr},
      {"[::1", nullptr},
      {"[zz]:80", nullptr},
      {"[::1]80", nullptr},
      {"ほすと.jp", nullptr},
      {"host name", nullptr},
      {"host\\path", nullptr},
  };
  for (const auto& c : cases) {
    ServiceHost host{"http", "unchanged", 1};
    bool ok = ParseServiceHost(c.text, host);
    EXPECT_EQ(ok, c.origin != nullptr) << c.text;
    if (c.origin != nullptr)
      EXPECT_EQ(host.Origin(), c.origin) << c.text;
    else
      EXPECT_EQ(host.Origin(), "http://unchanged:1") << c.text;
  }
}

TEST_F(SettingsTest, EveryKeyIsRead) {
  ProgramSettings s;
  // A successful load has to empty the string; an old message left in it would look like a new
  // fault.
  std::string error = "stale";
  ASSERT_TRUE(LoadProgramSettings(kFixtures + "full.conf", s, error)) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(s.home, "/srv/kv41/home");
  EXPECT_EQ(s.dosdevices, "/srv/kv41/drives");
  EXPECT_EQ(s.defaultDrive, u'e');
  EXPECT_EQ(s.ndlSearch.Origin(), "http://127.0.0.1:18080");
  EXPECT_EQ(s.bookseller.Origin(), "https://books.example.jp");
  EXPECT_EQ(s.bookseller2.Origin(), "https://price.example.jp:8443");
  EXPECT_EQ(s.booksInPrint.Origin(), "https://bip.example.jp:8080");
  EXPECT_EQ(s.creatorPages.Origin(), "https://creators.example.jp");
  EXPECT_EQ(s.manualPage.Origin(), "http://[::1]:8081");
  // The brackets belong to the written form: HOST holds the bare address, and Origin() puts them
  // back when it joins the parts.
  EXPECT_EQ(s.manualPage.host, "::1");
  EXPECT_EQ(s.manualPage.port, 8081);
  EXPECT_EQ(s.httpConnectTimeoutSec, 5);
  EXPECT_EQ(s.httpTotalTimeoutSec, 60);
  EXPECT_EQ(s.ftpTimeoutSec, 45);
  EXPECT_EQ(s.ftpSecurity, 1);
  EXPECT_EQ(s.ftpDescrambleFile, "/srv/kv41/secret/tables.txt");

  // Loads into the same object on purpose. What the second file does not set must come from the
  // defaults and not from full.conf.
  ASSERT_TRUE(LoadProgramSettings(kFixtures + "crlf_bom.conf", s, error)) << error;
  EXPECT_EQ(s.httpTotalTimeoutSec, 12);
  EXPECT_EQ(s.ftpSecurity, 2);
  EXPECT_EQ(s.home, "/home/librarian/.local/share/kv41bibentry");  // back to the defaults
}

TEST_F(SettingsTest, BadValuesKeepTheirDefaultsAndAreNamed) {
  ProgramSettings s;
  std::string error;
  // False means that something was wrong, not that nothing was loaded: the values 20 and 2 below
  // come from good lines of this same file, while the connect timeout and the two hosts keep their
  // defaults.
  EXPECT_FALSE(LoadProgramSettings(kFixtures + "bad.conf", s, error));
  EXPECT_EQ(s.httpTotalTimeoutSec, 20);
  EXPECT_EQ(s.ftpSecurity, 2);
  EXPECT_EQ(s.httpConnectTimeoutSec, 10);
  EXPECT_EQ(s.ndlSearch.Origin(), "https://ndlsearch.ndl.go.jp");
  EXPECT_EQ(s.manualPage.Origin(), "");
  const std::string file = kFixtures + "bad.conf";
  // One message for each fault, in file order and joined by line breaks with none at the end. Line
  // numbers start at 1 and count the good lines too, so the list jumps from 4 to 6. A bad value is
  // quoted as written, along with the form that was expected.
  EXPECT_EQ(error,
            file + " line 3: bad value for http_connect_timeout: \"ten\" (seconds, 1 to 300);"
                   " the default stays\n" +
                file + " line 4: bad value for ndl_search_host: "
                   "\"https://ndlsearch.ndl.go.jp/api/opensearch\" "
                   "(host[:port] or http(s)://host[:port]); the default stays\n" +
                file + " line 6: unknown key \"ftp_secruity\"\n" +
                file + " line 7: bad value for manual_host: \"ftp://manual.example.jp\" "
                   "(host[:port] or http(s)://host[:port]); the default stays");
}

// The same faults as the librarian reads them: one list, in file order,
// each with its line, key, what was wrong and the value used instead, and
// one Japanese text for the start-up's warning box.
TEST_F(SettingsTest, ProblemsAreKeptForTheLibrarian) {
  ProgramSettings s;
  std::string error;
  const std::string file = kFixtures + "bad.conf";
  EXPECT_FALSE(LoadProgramSettings(file, s, error));
  using Kind = SettingsProblem::Kind;
  // Must be an ASSERT, as the loop below indexes four entries.
  ASSERT_EQ(s.problems.size(), 4u);
  // VALUEUSED is the value now in force, as text: 10 for the timeout. The manual page has no
  // default host, so the word for "none" stands there. An unknown key has neither a text nor a
  // value, as its line is dropped.
  const struct {
    Kind kind;
    size_t line;
    std::string key, text, valueUsed;
  } want[] = {
      {Kind::kBadValue, 3, "http_connect_timeout", "ten", "10"},
      {Kind::kBadValue, 4, "ndl_search_host", "https://ndlsearch.ndl.go.jp/api/opensearch",
       "https://ndlsearch.ndl.go.jp"},
      {Kind::kUnknownKey, 6, "ftp_secruity", "", ""},
      {Kind::kBadValue, 7, "manual_host", "ftp://manual.example.jp", "（なし）"},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.problems[i].kind, want[i].kind);
    EXPECT_EQ(s.problems[i].file, file);
    EXPECT_EQ(s.problems[i].line, want[i].line);
    EXPECT_EQ(s.problems[i].key, want[i].key);
    EXPECT_EQ(s.problems[i].text, want[i].text);
    EXPECT_EQ(s.problems[i].valueUsed, want[i].valueUsed);
  }
  const std::u16string f = FromUtf8(file);
  // The file is named once above its lines, and each line carries its own number and key. The
  // range or form that a value must have is spelled out, so the reader can mend the file from the
  // box alone.
  EXPECT_EQ(SettingsProblemsText(s.problems),
            u"このプログラムの設定ファイルに誤りがあります。誤りのある項目は下の値で動作を続けます。"
            u"\n\nファイル：" + f +
            u"\n3行目 http_connect_timeout：値「ten」は使えません（1～300 の秒数）。"
            u"初期値「10」を使います。"
            u"\n4行目 ndl_search_host：値「https://ndlsearch.ndl.go.jp/api/opensearch」は使えません"
            u"（ホスト名[:ポート番号] または http(s)://ホスト名[:ポート番号]）。"
            u"初期値「https://ndlsearch.ndl.go.jp」を使います。"
            u"\n6行目 ftp_secruity：この名前の項目はありません。この行は使いません。"
            u"\n7行目 manual_host：値「ftp://manual.example.jp」は使えません"
            u"（ホスト名[:ポート番号] または http(s)://ホスト名[:ポート番号]）。"
            u"初期値「（なし）」を使います。");

  // A line that is no setting, a file that cannot be read, and no problem.
  ProgramSettings t;
  // A line without an equals sign has no key to name, so the whole line is quoted instead.
  EXPECT_FALSE(ParseProgramSettings("timeout 10\n", "x.conf", t, error));
  EXPECT_EQ(SettingsProblemsText(t.problems),
            u"このプログラムの設定ファイルに誤りがあります。誤りのある項目は下の値で動作を続けます。"
            u"\n\nファイル：x.conf\n1行目：「キー = 値」の形の行ではありません（「timeout 10」）。"
            u"この行は使いません。");
  EXPECT_FALSE(LoadProgramSettings(kFixtures, t, error));  // a folder
  // Only the unreadable folder is listed. The fault of the parse above is gone, because loading
  // starts with an empty list; the good file below empties it again.
  ASSERT_EQ(t.problems.size(), 1u);
  EXPECT_EQ(t.problems[0].kind, Kind::kUnreadable);
  EXPECT_NE(SettingsProblemsText(t.problems).find(u"すべての項目を初期値で動作します。"),
            std::u16string::npos);
  EXPECT_TRUE(LoadProgramSettings(kFixtures + "full.conf", t, error)) << error;
  EXPECT_TRUE(t.problems.empty());
  EXPECT_EQ(SettingsProblemsText(t.problems), u"");
}

// A file of nothing but faults gives a box of bounded size.
TEST_F(SettingsTest, ManyProblemsAreCountedNotAllListed) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "junk line " + std::to_string(i) + "\n";
  // The 41st fault, with a value of 500 digits. It falls among those that are only counted, so its
  // length does not reach the box.
  text += "http_connect_timeout = " + std::string(500, '9') + "\n";
  ProgramSettings s;
  std::string error;
  EXPECT_FALSE(ParseProgramSettings(text, "junk.conf", s, error));
  EXPECT_EQ(s.problems.size(), 41u);
  const std::u16string box = SettingsProblemsText(s.problems);
  EXPECT_NE(box.find(u"\nほか 26 件"), std::u16string::npos);
  EXPECT_EQ(box.find(u"junk line 15"), std::u16string::npos);
  EXPECT_LT(box.size(), 2000u);
}

TEST_F(SettingsTest, LineByLineRules) {
  const struct {
    const char* text;
    bool ok;
    const char* inError;  // a part of the message, for a bad line
  } cases[] = {
      {"# only a comment\n\n   \n", true, ""},
      {"  http_total_timeout   =   45  ", true, ""},
      {"http_total_timeout=3600", true, ""},
      {"http_total_timeout = 3601", false, "line 1: bad value for http_total_timeout"},
      {"http_connect_timeout = 0", false, "http_connect_timeout"},
      {"http_connect_timeout = -5", false, "http_connect_timeout"},
      {"ftp_timeout = 99999999999999999999", false, "ftp_timeout"},
      {"ftp_timeout =", false, "ftp_timeout"},
      {"ftp_security = Required", true, ""},
      {"ftp_security = tls", false, "ftp_security"},
      {"default_drive = D:", true, ""},
      {"default_drive = DD", false, "default_drive"},
      {"default_drive = 1", false, "default_drive"},
      {"home = relative/folder", false, "home"},
      {"dosdevices = ", false, "dosdevices"},
      {"\n\nftp_descramble_file = tables.txt", false, "line 3: bad value for ftp_descramble_file"},
      {"HTTP_TOTAL_TIMEOUT = 5", false, "unknown key \"HTTP_TOTAL_TIMEOUT\""},
      {"just some words", false, "line 1: not a \"key = value\" line"},
      {"manual_host = https://example.com/manual/index.html", false, "manual_host"},
      {"ndl_search_host =", true, ""},  // no host: the service is not configured
  };
  for (const auto& c : cases) {
    // Fresh defaults for each row, because parsing builds on the settings it is given and one
    // row's value would carry into the next.
    ProgramSettings s = DefaultProgramSettings();
    std::string error;
    EXPECT_EQ(ParseProgramSettings(c.text, "t.conf", s, error), c.ok) << c.text;
    if (c.ok)
      EXPECT_EQ(error, "") << c.text;
    else
      EXPECT_NE(error.find(c.inError), std::string::npos) << c.text << " -> " << error;
  }
}

TEST_F(SettingsTest, FoldersFollowTheHomeFolderUnlessSetThemselves) {
  ProgramSettings s = DefaultProgramSettings();
  std::string error;
  // The tilde stands for HOME, which the fixture sets. The two paths below were not set in the
  // text, so they move along with the new home folder.
  ASSERT_TRUE(ParseProgramSettings("home = ~/kv41\n", "t", s, error)) << error;
  EXPECT_EQ(s.home, "/home/librarian/kv41");
  EXPECT_EQ(s.dosdevices, "/home/librarian/kv41/dosdevices");
  EXPECT_EQ(s.ftpDescrambleFile, "/home/librarian/kv41/ftp_descramble.txt");

  s = DefaultProgramSettings();
  // The home line comes last on purpose: it must not overwrite the drives folder set before it. So
  // the dependent paths are settled by what was set, not by the order of the lines, and the
  // descramble file, left unset, still follows /opt/kv.
  ASSERT_TRUE(ParseProgramSettings("dosdevices = /mnt/drives\nhome = /opt/kv\n", "t", s, error));
  EXPECT_EQ(s.dosdevices, "/mnt/drives");
  EXPECT_EQ(s.ftpDescrambleFile, "/opt/kv/ftp_descramble.txt");
  EXPECT_EQ(ParseProgramSettings("ndl_search_host =\n", "t", s, error), true);
  EXPECT_EQ(s.ndlSearch.Origin(), "");
}

TEST_F(SettingsTest, MissingFileGivesDefaultsAndUnreadableOneIsAnError) {
  ProgramSettings s;
  // A value that is neither the default nor in any file. It has to be gone after the load, even
  // though there is no file to read.
  s.httpTotalTimeoutSec = 99;
  std::string error;
  EXPECT_TRUE(LoadProgramSettings(kFixtures + "no-such.conf", s, error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(s.httpTotalTimeoutSec, 30);

  // A missing file is a normal first start and gives true, but a path that exists and cannot be
  // read gives false. The settings are the defaults in both cases.
  EXPECT_FALSE(LoadProgramSettings(kFixtures, s, error));  // a folder
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
  EXPECT_EQ(s.httpTotalTimeoutSec, 30);

  // An empty path reads the file the environment names.
  ScopedEnv path("KV41_SETTINGS", (kFixtures + "full.conf").c_str());
  ASSERT_TRUE(LoadProgramSettings("", s, error)) << error;
  // 45 stands in full.conf while the default is 30, so the file was really found through the
  // variable.
  EXPECT_EQ(s.ftpTimeoutSec, 45);
}

// Runs without the fixture, so it looks only at values that do not depend on the user's folders.
TEST(LookupSettingsTest, IdentifierHostAndDeadline) {
  ProgramSettings s = DefaultProgramSettings();
  EXPECT_EQ(s.ndlId.Origin(), "https://id.ndl.go.jp");
  EXPECT_EQ(s.lookupDeadlineSec, 45);
  std::string error;
  EXPECT_TRUE(ParseProgramSettings("ndl_id_host = http://127.0.0.1:8081\nlookup_deadline = 5\n",
                                   "t", s, error))
      << error;
  EXPECT_EQ(s.ndlId.Origin(), "http://127.0.0.1:8081");
  EXPECT_EQ(s.lookupDeadlineSec, 5);
  // Both lines are bad, and the values kept are those of the parse before, 5 and port 8081, not
  // the defaults 45 and id.ndl.go.jp. A bad line leaves the settings that were passed in as they
  // are.
  EXPECT_FALSE(ParseProgramSettings("lookup_deadline = 0\nndl_id_host = id.example/auth\n", "t",
                                    s, error));
  EXPECT_EQ(s.lookupDeadlineSec, 5);
  EXPECT_EQ(s.ndlId.Origin(), "http://127.0.0.1:8081");
  // An empty value clears even a host that has a default, so the service counts as not configured,
  // and this is no fault.
  EXPECT_TRUE(ParseProgramSettings("ndl_id_host =\n", "t", s, error));
  EXPECT_EQ(s.ndlId.Origin(), "");
}

}  // namespace
}  // namespace kv
