/*
 * Downloads one page at a time into the shared lookup state and keeps the time limit that the
 * fetches of one lookup have in common. The deadline is started before the fetches and ended after
 * them; FetchUrlText consults it before each request. Causes of failure go to the operation log,
 * so the return code says only whether there is text.
 */
#include "lookup/page_fetch.h"

#include <string>
#include <tuple>

#include "formats/operation_log.h"
#include "formats/page_text.h"
#include "platform/date_time.h"
#include "platform/text.h"
#include "platform/url.h"
#include "program/busy_work.h"
#include "program/program.h"

namespace kv {
namespace {

std::string CauseText(const HttpResponse& r) {
  switch (r.failure) {
    case HttpFailure::kBadUrl: return "refused URL";
    case HttpFailure::kTimeout: return "time-out";
    case HttpFailure::kRefused: return "connection refused";
    case HttpFailure::kNameNotFound: return "host name not found";
    case HttpFailure::kTls: return "TLS failure";
    case HttpFailure::kTooLarge: return "body over the cap";
    case HttpFailure::kRedirect: return "redirect refused";
    case HttpFailure::kClosed: return "connection closed";
    case HttpFailure::kOther: return "failed";
    case HttpFailure::kNoClient: return "no HTTP service";
    case HttpFailure::kNone: break;
  }
  return {};
}

void LogFailure(Program& p, std::string_view url, const std::string& cause) {
  // The lookup URLs hold nothing secret: the code and record IDs only.
  p.log.logDetail = FromUtf8(std::string(url) + " " + cause);
  WriteLogLine(p.services(), p.log, 6, kFetchLogSite, kFetchLogEvent, kFetchLogMessage,
               p.log.logDetail);
}

bool Before(const DateTime& a, const DateTime& b) {
  // The tuples compare from the year down, so 23:59 on the 1st is before 00:00 on the 2nd of the
  // same month: the day decides before the hour is reached.
  return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second, a.millisecond) <
         std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second, b.millisecond);
}

}  // namespace

void StartLookupDeadline(Program& p, int seconds) {
  p.lookup.deadlineSet = seconds > 0;
  if (p.lookup.deadlineSet) {
    // 1000LL makes the product 64-bit, so a large number of seconds does not overflow int.
    p.lookup.deadline = AddMilliseconds(p.services().clock->Now(), seconds * 1000LL);
  }
}

void EndLookupDeadline(Program& p) { p.lookup.deadlineSet = false; }

bool LookupDeadlinePassed(Program& p) {
  if (!p.lookup.deadlineSet) return false;
  // The deadline's own instant already counts as passed.
  return !Before(p.services().clock->Now(), p.lookup.deadline);
}

int FetchUrlText(Program& p, std::string_view url) {
  LookupState& lookup = p.lookup;
  // Cleared before the checks, so that an early return leaves no text of the page before.
  lookup.pageText.clear();
  lookup.pageUtf8.clear();
  if (!IsAbsoluteHttpUrl(url)) {
    LogFailure(p, "(URL not shown)", "refused URL");
    return kPageNotFetched;
  }
  if (LookupDeadlinePassed(p)) {
    LogFailure(p, url, "lookup deadline passed");
    return kPageNotFetched;
  }
  HttpClient* http = p.services().http;
  HttpResponse response;
  const std::string target(url);
  // response is read straight after this call, so the work must be finished when RunBusyWork
  // returns; the lambda holds references to these locals.
  RunBusyWork(p, [http, &target, &response] { response = http->Get(target); });

  if (!response.error.empty()) {
    LogFailure(p, url, CauseText(response));
    return kPageNotFetched;
  }
  lookup.pageUtf8 = std::move(response.body);
  lookup.pageText = DecodePageBytes(lookup.pageUtf8);
  // A 404 with a body is logged yet returns kPageFetched; a 204 without one is logged as "empty
  // body" and returns kPageNotFetched.
  const bool statusOk = response.status >= 200 && response.status < 300;
  if (lookup.pageText.empty()) {
    LogFailure(p, url,
               statusOk ? "empty body" : "HTTP status " + std::to_string(response.status) +
                                             ", empty body");
    return kPageNotFetched;
  }
  if (!statusOk) LogFailure(p, url, "HTTP status " + std::to_string(response.status));
  return kPageFetched;
}

}  // namespace kv
