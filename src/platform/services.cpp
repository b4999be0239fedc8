/*
 * Holds the text helpers beside the service interfaces: time formatting, argument splitting and
 * the web address check, all computed from their parameters alone, with no state kept between
 * calls.
 */
#include "platform/services.h"

#include <cstdio>

namespace kv {
namespace {

std::u16string Widen(const char* ascii) {
  std::u16string out;
  for (; *ascii != '\0'; ++ascii) out.push_back(static_cast<char16_t>(*ascii));
  return out;
}

// Zero is not a blank here; SplitLaunchArgs tests for it separately and splits there too, so its
// arguments hold no zero unit.
bool IsBlank(char16_t c) { return c >= 1 && c <= 32; }

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

bool StartsWithNoCase(std::u16string_view text, std::u16string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (size_t i = 0; i < lowerPrefix.size(); ++i)
    if (AsciiLower(text[i]) != lowerPrefix[i]) return false;
  return true;
}

}  // namespace

std::u16string DateText8(const DateTime& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
  return Widen(buf);
}

std::u16string TimeText(const DateTime& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return Widen(buf);
}

// For "37 zt" the first round takes units 0 to 1 as "37", the second skips the blank and takes
// "zt" from 3. Trailing blanks leave i equal to start, so no empty argument is added.
std::vector<std::u16string> SplitLaunchArgs(std::u16string_view text) {
  std::vector<std::u16string> args;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (IsBlank(text[i]) || text[i] == 0)) ++i;
    size_t start = i;
    while (i < text.size() && !IsBlank(text[i]) && text[i] != 0) ++i;
    if (i > start) args.emplace_back(text.substr(start, i - start));
  }
  return args;
}

bool IsOpenableWebUrl(std::u16string_view url) {
  size_t rest = 0;
  if (StartsWithNoCase(url, u"https://"))
    rest = 8;
  else if (StartsWithNoCase(url, u"http://"))
    rest = 7;
  else
    return false;
  for (char16_t c : url)
    if (c <= 32 || c >= 127) return false;
  // The host part runs to the first "/", "?" or "#"; an address without one
  // ("https:///x") names no host.
  size_t end = url.find_first_of(u"/?#", rest);
  if (end == std::u16string_view::npos) end = url.size();
  std::u16string_view authority = url.substr(rest, end - rest);
  size_t at = authority.rfind(u'@');
  std::u16string_view host = at == std::u16string_view::npos ? authority : authority.substr(at + 1);
  return !host.empty() && host[0] != u':';
}

}  // namespace kv
