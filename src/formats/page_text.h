#pragma once
// The text tools of the catalogue page parsers: a fetched body as text, the
// URL encodings of the lookups, and label-driven windows. Pages are read as
// UTF-8 whatever they declare, and every field is cut out by a fixed label,
// a mark and a window width; a missing label or mark is no error, it only
// leaves the field empty. Positions and widths count UTF-16 units.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The page text of a fetched body: the control characters dropped (NUL,
// U+0001 to U+001F but tab, line feed and carriage return, and U+007F; every
// other byte kept), then UTF-8 read with U+FFFD for every bad sequence. A
// body of nothing but such characters gives an empty text.
std::u16string DecodePageBytes(std::string_view body);

// The form-style encoding of the authority search: the UTF-8 bytes of
// TEXT, ASCII letters and "*", "@", ".", "_", "-" kept, a space as "+",
// every other byte (digits too) as "%" and two upper-case hex digits.
// A lone surrogate is encoded as U+FFFD.
std::string UrlEncodeUtf8(std::u16string_view text);

// An ISBN or JAN code for a lookup URL: ASCII letters and digits kept, every
// other UTF-8 byte percent-encoded, so no typed or scanned character can
// change the path or the query. A real ISBN or JAN code stays as it is.
std::string EncodeLookupCode(std::u16string_view code);

// The host and port of a configured service without its scheme
// ("host", "host:port", "[v6]:port") for the addresses whose scheme is
// fixed; empty when no host is set.
struct ServiceHost;
std::string HostAndPort(const ServiceHost& host);

// ---- Windows ----

// The window of WIDTH units that starts SKIP units after the first unit of
// LABEL's first occurrence in TEXT. A start before the text counts as its
// first unit (the width is kept); a window running past the end is cut
// there. Nothing when LABEL does not occur.
std::optional<std::u16string_view> LabelWindow(std::u16string_view text,
                                               std::u16string_view label, int64_t skip,
                                               size_t width);
// The part of WINDOW before the first occurrence of MARK; nothing when MARK
// does not occur.
std::optional<std::u16string_view> UpTo(std::u16string_view window, std::u16string_view mark);
// The part of WINDOW before MARK, or the whole window when MARK is absent.
std::u16string_view UpToOrAll(std::u16string_view window, std::u16string_view mark);

// ---- Rewrites ----

// Every occurrence of PATTERN replaced by REPLACEMENT until none is left,
// in one pass: what searching again from the start after each replacement
// gives, for any text length.
// REQUIRES: the last unit of PATTERN does not occur in REPLACEMENT (so no
// new occurrence can end inside a replacement); PATTERN is not empty.
std::u16string ReplaceToFixpoint(std::u16string_view text, std::u16string_view pattern,
                                 std::u16string_view replacement);
// Every occurrence of PATTERN deleted until none is left.
std::u16string DeleteToFixpoint(std::u16string_view text, std::u16string_view pattern);
// The first occurrence of PATTERN replaced (nothing when there is none).
std::u16string ReplaceFirst(std::u16string text, std::u16string_view pattern,
                            std::u16string_view replacement);

// ---- Numbers ----

// The list price a tax-included price N gives: floor(N * 10 / 11), without
// overflow for any N of 0 or more (0 for a negative N).
int64_t TaxIncludedToListPrice(int64_t n);

}  // namespace kv
