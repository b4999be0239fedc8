/*
 * Fetches one http or https page into memory through libcurl and sorts the outcome into a status
 * with a body, or a failure kind with a text. Get checks the URL, sets up a handle and runs the
 * transfer, during which libcurl hands each piece of the page to WriteBody. The BodySink on Get's
 * stack links the two: it points at the response body, holds the size cap and records whether the
 * cap was hit. After a failed transfer that flag and libcurl's code go to FailureOf, and the
 * partial body is dropped.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <utility>

#include "platform/curl_handle.h"
#include "platform/settings.h"
#include "platform/url.h"

namespace kv {
namespace {

// The agent text the page fetch has always sent.
constexpr char kUserAgent[] = "MyApp";

struct BodySink {
  std::string* body;
  size_t cap;
  bool overflow = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const size_t n = size * count;
  // Subtracting from the cap cannot wrap, because the body never grows past it, whereas adding n
  // to the size could. With a cap of 100 and 90 bytes held, a piece of 10 fits and one of 11 ends
  // the transfer.
  if (n > sink->cap - sink->body->size()) {
    sink->overflow = true;
    return 0;  // less than given: libcurl ends the transfer with a write error
  }
  sink->body->append(data, n);
  return n;
}

// Overflow is tested first because libcurl reports WriteBody's short count as a plain write error,
// which would otherwise end up as kOther.
HttpFailure FailureOf(CURLcode rc, bool overflow) {
  if (overflow) return HttpFailure::kTooLarge;
  switch (rc) {
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::kTimeout;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpFailure::kRefused;
    case CURLE_COULDNT_RESOLVE_HOST:
      return HttpFailure::kNameNotFound;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return HttpFailure::kTls;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpFailure::kTooLarge;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return HttpFailure::kClosed;
    // Get has already refused other schemes in the given URL, so an unsupported protocol here
    // points to a redirect that the allowed list turned down, such as https to http.
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HttpFailure::kRedirect;
    default:
      return HttpFailure::kOther;
  }
}

}  // namespace

HttpClientOptions HttpOptionsFromSettings(const ProgramSettings& settings) {
  HttpClientOptions options;
  // Zero or a negative setting keeps the default of HttpClientOptions; 20 seconds becomes 20000
  // ms.
  if (settings.httpConnectTimeoutSec > 0) {
    options.connectTimeoutMs = settings.httpConnectTimeoutSec * 1000L;
  }
  if (settings.httpTotalTimeoutSec > 0) {
    options.totalTimeoutMs = settings.httpTotalTimeoutSec * 1000L;
  }
  return options;
}

CurlHttpClient::CurlHttpClient(const ProgramSettings& settings)
    : options_(HttpOptionsFromSettings(settings)) {}

CurlHttpClient::CurlHttpClient(HttpClientOptions options) : options_(std::move(options)) {}

HttpResponse CurlHttpClient::Get(std::string_view url) {
  HttpResponse response;
  if (!IsAbsoluteHttpUrl(url)) {
    response.error = "not an absolute http or https URL";
    response.failure = HttpFailure::kBadUrl;
    return response;
  }
  CurlEasy easy = NewCurlEasy();
  if (!easy) {
    response.error = "libcurl could not be started";
    response.failure = HttpFailure::kOther;
    return response;
  }
  CURL* h = easy.get();
  // A string_view need not end in a null character, which libcurl's URL option needs, hence the
  // copy.
  const std::string urlText(url);
  char errorBuffer[CURL_ERROR_SIZE] = {};
  BodySink sink{&response.body, options_.maxBodyBytes};

  // No CURLOPT_PROXY: libcurl then takes the proxy from the environment.
  curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // A page asked for over https never continues over plain http.
  const bool secure = urlText.size() >= 6 && (urlText[4] == 's' || urlText[4] == 'S');
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  // Cookies live for this one fetch (its redirects), never on disk.
  curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
  curl_easy_setopt(h, CURLOPT_URL, urlText.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, kHttpMaxRedirects);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.caInfoPath.empty()) {
    curl_easy_setopt(h, CURLOPT_CAINFO, options_.caInfoPath.c_str());
  }
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options_.totalTimeoutMs);
  // A server that stalls mid-page is given up before the total time-out.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Less than one byte per second for 15 seconds ends the transfer as a time-out, so FailureOf
  // gives kTimeout.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 15L);
  // This refuses a page whose declared length is over the cap before its body is read; WriteBody
  // holds the cap for a page that declares none.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(options_.maxBodyBytes));
  curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);

  const CURLcode rc = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  // An HTTP error such as 404 also lands here, with its status and body kept, since libcurl is not
  // told to fail on such codes. Callers must look at the status themselves.
  if (rc == CURLE_OK) return response;

  response.body.clear();
  response.failure = FailureOf(rc, sink.overflow);
  if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED) {
    response.error = "the page is larger than " + std::to_string(options_.maxBodyBytes) +
                     " bytes";
  } else {
    response.error = curl_easy_strerror(rc);
    if (errorBuffer[0] != '\0') {
      response.error += ": ";
      response.error += errorBuffer;
    }
  }
  return response;
}

}  // namespace kv
