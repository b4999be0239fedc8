#include "platform/url.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(UrlTest, PercentEncodeKeepsOnlyUnreservedCharacters) {
  struct Case {
    std::u16string text;
    std::string encoded;
  };
  const Case cases[] = {
      {u"", ""},
      {u"AZaz09-._~", "AZaz09-._~"},
      {u"山田 123", "%E5%B1%B1%E7%94%B0%20123"},
      // Marks that would change the shape of a path or a query.
      {u"a/b?c&d=e+f#g%h", "a%2Fb%3Fc%26d%3De%2Bf%23g%25h"},
      {u"..", ".."},
      {u"00000123/45", "00000123%2F45"},
      {u"\r\n\t", "%0D%0A%09"},
      {u"ｱ", "%EF%BD%B1"},
      {u"\U00020BB7", "%F0%A0%AE%B7"},   // a surrogate pair: one 4-byte character
      {std::u16string(1, u'\xD800'), "%EF%BF%BD"},  // a lone surrogate
  };
  for (const Case& c : cases) {
    for (UrlPlace place : {UrlPlace::kPathSegment, UrlPlace::kQueryValue}) {
      EXPECT_EQ(PercentEncode(c.text, place), c.encoded) << c.encoded;
    }
  }
}

TEST(UrlTest, AbsoluteHttpUrlsAreAccepted) {
  const char* accepted[] = {
      "http://example.com",
      "https://example.com/",
      "https://example.com/path/to?q=1&r=%E5%B1%B1#top",
      "HTTPS://Example.COM:8443/x",
      "http://127.0.0.1:8080/page",
      "http://[::1]:80/",
      "http://a-b.example_c.jp?x",
  };
  for (const char* url : accepted) EXPECT_TRUE(IsAbsoluteHttpUrl(url)) << url;
}

TEST(UrlTest, EverythingElseIsRefused) {
  const char* refused[] = {
      "",
      "example.com/page",
      "/page.html",
      "page.html",
      "//example.com/page",
      "file:///etc/passwd",
      "ftp://example.com/file",
      "javascript:alert(1)",
      "data:text/html,x",
      "httpx://example.com/",
      "http:/example.com/",
      "http://",
      "http:///path",
      "http://?q",
      "http://user:secret@example.com/",
      "http://user@example.com/",
      "http://example.com\\@evil.example/",
      "http://example.com:/",
      "http://example.com:0/",
      "http://example.com:65536/",
      "http://example.com:80x/",
      "http://[::1/",
      "http://exa mple.com/",
      "http://example.com/a b",
      "http://example.com/\r\nHost: evil",
      "http://\xE4\xBE\x8B.jp/",
      "http://example.com/\xE5\xB1\xB1",
  };
  for (const char* url : refused) EXPECT_FALSE(IsAbsoluteHttpUrl(url)) << url;
  // A zero byte inside the view ends nothing early.
  EXPECT_FALSE(IsAbsoluteHttpUrl(std::string_view("http://a.jp/\0x", 14)));
}

}  // namespace
}  // namespace kv
