/*
 * Makes libcurl handles after a one-time global set-up; if that fails, every call returns null.
 */
#include "platform/curl_handle.h"

#include <mutex>

namespace kv {

CurlEasy NewCurlEasy() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  if (!ready) return nullptr;
  return CurlEasy(curl_easy_init());
}

}  // namespace kv
