/*
 * Turns text into percent-encoded URL parts and decides whether a finished URL is acceptable. The
 * encoder converts to UTF-8 first and then works byte by byte. The check tests the bytes, the
 * scheme, the authority and last libcurl's own parse, in that order; the first failure ends it
 * with false, and nothing is fetched.
 */
#include "platform/url.h"

#include <curl/curl.h>

#include <memory>

#include "platform/text.h"

namespace kv {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~';
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// HOST[:PORT] of an authority without user information.
bool IsHostAndPort(std::string_view authority) {
  size_t i = 0;
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    // At least two characters must stand between the brackets: "[::]" closes at 3 and passes,
    // "[:]" closes at 2 and is refused. The loop below tests only which characters occur, not
    // their order.
    if (close == std::string_view::npos || close < 3) return false;
    for (size_t k = 1; k < close; ++k) {
      char c = authority[k];
      if (!IsHexDigit(c) && c != ':' && c != '.') return false;
    }
    i = close + 1;
  } else {
    while (i < authority.size() && authority[i] != ':') {
      char c = authority[i];
      if (!IsAsciiLetter(c) && !IsDigit(c) && c != '-' && c != '.' && c != '_') return false;
      ++i;
    }
    if (i == 0) return false;
  }
  if (i == authority.size()) return true;
  if (authority[i] != ':') return false;
  std::string_view port = authority.substr(i + 1);
  // Five digits at most keep value at 99999 or less, so it cannot overflow before the range test.
  // A colon with nothing after it is refused; "00080" counts as 80.
  if (port.empty() || port.size() > 5) return false;
  long value = 0;
  for (char c : port) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

struct CurlUrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

}  // namespace

std::string PercentEncode(std::u16string_view text, UrlPlace /*place*/) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string utf8 = ToUtf8(text);
  std::string out;
  out.reserve(utf8.size() * 3);
  // Unsigned, so that the shift gives an index of 0 to 15 for bytes above 0x7F as well: U+00E9 is
  // C3 A9 in UTF-8 and becomes "%C3%A9".
  for (unsigned char c : utf8) {
    if (IsUnreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

bool IsAbsoluteHttpUrl(std::string_view url) {
  for (char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  const size_t sep = url.find("://");
  if (sep == std::string_view::npos) return false;
  const std::string_view scheme = url.substr(0, sep);
  if (!EqualsNoCase(scheme, "http") && !EqualsNoCase(scheme, "https")) return false;
  const std::string_view rest = url.substr(sep + 3);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // The host check refuses "@" (credentials in a URL) and "\" (which some
  // browsers read as "/", so the host seen would differ from the one checked).
  if (!IsHostAndPort(authority)) return false;

  // The URL must also parse as libcurl, which fetches it, reads it.
  std::unique_ptr<CURLU, CurlUrlFree> parsed(curl_url());
  if (!parsed) return false;
  // libcurl takes a zero-terminated string, which a view does not promise. The byte loop has
  // already refused NUL, so the copy is read to its end.
  const std::string copy(url);
  if (curl_url_set(parsed.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) return false;
  char* host = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return false;
  const bool hasHost = host != nullptr && host[0] != '\0';
  // libcurl allocated this string for the caller, so hasHost is worked out before it is released.
  curl_free(host);
  return hasHost;
}

}  // namespace kv
