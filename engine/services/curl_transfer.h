// What every web transfer of ours asks of libcurl, and the poll of a multi handle: shared by the
// backend's REST client and web downloads, so both keep the same limits.
#pragma once

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/services/curl_library.h"

namespace engine::curl_transfer {

struct Limits {
  double connectTimeoutSeconds = 5.0;
  double timeoutSeconds = 15.0;
  std::size_t maxBytes = 0;
};

/// Whether `url` is an http or https address with something after its scheme.
inline bool IsWebAddress(const std::string& url) {
  std::string lower = url.substr(0, 8);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return (lower.rfind("http://", 0) == 0 && url.size() > 7) || (lower.rfind("https://", 0) == 0 && url.size() > 8);
}

inline long Milliseconds(double seconds) { return std::max(1L, static_cast<long>(std::lround(seconds * 1000.0))); }

/// http and https only, certificates verified, no signals, loopback never through a proxy, and
/// the timeouts and size cap of `limits`. Redirects are each caller's choice.
inline void SetSafeDefaults(const CurlLibrary& c, CURL* e, const Limits& limits) {
  c.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  c.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  c.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  c.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  c.easy_setopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  c.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(limits.connectTimeoutSeconds));
  c.easy_setopt(e, CURLOPT_TIMEOUT_MS, Milliseconds(limits.timeoutSeconds));
  c.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
}

/// Moves every transfer of `multi` on and hands each finished one to `done(easy, result)`.
template <class Done>
void PerformAndCollect(const CurlLibrary& c, CURLM* multi, Done&& done) {
  int running = 0;
  c.multi_perform(multi, &running);
  int queued = 0;
  while (CURLMsg* msg = c.multi_info_read(multi, &queued))
    if (msg->msg == CURLMSG_DONE) done(msg->easy_handle, msg->data.result);
}

}  // namespace engine::curl_transfer
