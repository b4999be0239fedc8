#pragma once
// The page fetch of the web lookups over libcurl: one easy handle per GET,
// the proxy the environment configures (http_proxy, https_proxy, no_proxy),
// certificates and host names checked, at most five redirects and only to
// http or https, connect and total time-outs, and a cap on the body.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace kv {

struct ProgramSettings;

// The largest page taken; a longer body is an error, never a cut page.
inline constexpr size_t kHttpMaxBodyBytes = 8 * 1024 * 1024;
inline constexpr long kHttpMaxRedirects = 5;

struct HttpClientOptions {
  long connectTimeoutMs = 10'000;
  long totalTimeoutMs = 30'000;
  size_t maxBodyBytes = kHttpMaxBodyBytes;
  // A CA file trusted in place of the system's store (tests with a CA of
  // their own); empty: the system's store.
  std::string caInfoPath;
};

// The time-outs of the settings; a value of 0 or less keeps the default.
HttpClientOptions HttpOptionsFromSettings(const ProgramSettings& settings);

class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(const ProgramSettings& settings);
  explicit CurlHttpClient(HttpClientOptions options);

  // The status of the last response (an error page is a page: its body and
  // status come back with an empty error). On any failure the body is empty
  // and ERROR says why, without the URL's query or any secret.
  HttpResponse Get(std::string_view url) override;

 private:
  HttpClientOptions options_;
};

}  // namespace kv
