#pragma once
// URL building for the web lookups and the browser pages: every value put
// into a URL is percent-encoded for its place, and only absolute http or
// https URLs are fetched or opened.
#include <string>
#include <string_view>

namespace kv {

enum class UrlPlace {
  kPathSegment,  // one segment of a path (an ID after "/")
  kQueryValue,   // the value after "name=" in a query
};

// The UTF-8 bytes of TEXT with the unreserved characters (A-Z a-z 0-9 - . _ ~)
// kept and every other byte written as "%" and two upper-case hex digits.
// Both places use this strictest rule, so "/", "?", "&", "=", "+" and "#"
// never change the shape of the URL; a space is "%20", which servers read as
// a space in a path and in a query alike. A lone surrogate is encoded as
// U+FFFD.
std::string PercentEncode(std::u16string_view text, UrlPlace place);

// True when URL is an absolute http or https URL with a host: the scheme
// (any letter case), "://", a host (name, IPv4 or bracketed IPv6) with an
// optional port, then an optional path, query and fragment. Refused: other
// schemes, relative URLs, user names or passwords in the URL, and any
// blank, control or non-ASCII byte anywhere.
bool IsAbsoluteHttpUrl(std::string_view url);

}  // namespace kv
