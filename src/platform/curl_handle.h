#pragma once
// One libcurl easy handle per transfer, made after the library's one-time
// global set-up.
#include <curl/curl.h>

#include <memory>

namespace kv {

struct CurlEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

// A new easy handle, or null when libcurl cannot make one. The first call
// runs curl_global_init, which must not race another libcurl call.
CurlEasy NewCurlEasy();

}  // namespace kv
