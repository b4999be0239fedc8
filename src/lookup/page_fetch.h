#pragma once
// The one routine that downloads a web page for the lookups, over the HTTP
// service: the whole body as text in lookup.pageText (its bytes in
// lookup.pageUtf8), read as UTF-8 whatever the page declares. The fetch
// runs through the busy waiter, so the window keeps painting. Every fetch
// that fails writes one log line with its cause.
#include <string_view>

namespace kv {

class Program;

// The operation-log codes of a failed page fetch (level 6).
inline constexpr std::u16string_view kFetchLogSite = u"981";
inline constexpr std::u16string_view kFetchLogEvent = u"981";
inline constexpr std::u16string_view kFetchLogMessage = u"WEBページ取得失敗";

// Results of FetchUrlText.
inline constexpr int kPageFetched = 0;      // a page came and its text is not empty
inline constexpr int kPageNotFetched = -1;  // pageText empty

// Refused without a request: a URL holding a blank or a control
// character or whose scheme is not http or https, and any fetch once the
// deadline of the lookup under way has passed. An error page of the
// server is a page (its status is logged).
int FetchUrlText(Program& program, std::string_view url);

// Starts the one deadline of a lookup, SECONDS from now (no clock: none).
void StartLookupDeadline(Program& program, int seconds);
void EndLookupDeadline(Program& program);
bool LookupDeadlinePassed(Program& program);

}  // namespace kv
