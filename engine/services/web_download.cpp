/*
 * Runs web downloads across frames with libcurl's multi interface. Start creates the download and
 * hands it to the module's Add, which sets up an easy handle and keeps a shared reference in
 * running_. OnBeginFrame drives the transfers: libcurl passes received bytes to Write, which
 * appends them to the body, and an ended transfer goes through Remove and then Finish. The curl
 * library and the multi handle are opened at the first download and shared by the later ones.
 */
#include "engine/services/web_download.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include "engine/services/curl_library.h"
#include "engine/services/curl_transfer.h"

namespace engine {
namespace {

using curl_transfer::IsWebAddress;

// libcurl takes any return value other than the byte count it offered as a failed write and ends
// the transfer, so 0 is how a refused block stops it.
std::size_t Write(char* data, std::size_t size, std::size_t count, void* self) {
  auto& d = *static_cast<WebDownload*>(self);
  return d.Append(data, size * count) ? size * count : 0;
}

}  // namespace

std::shared_ptr<WebDownload> WebDownload::Start(std::string url, const WebDownloadDef& def) {
  std::shared_ptr<WebDownload> d(new WebDownload());
  d->url_ = std::move(url);
  d->cap_ = def.maxBytes;
  if (!IsWebAddress(d->url_)) {
    d->Finish("\"" + d->url_ + "\" is not an http or https address");
    return d;
  }
  WebModule* module = Engine::HasCurrent() ? Engine::Current().GetModule<WebModule>() : nullptr;
  if (!module) {
    d->Finish("no web module in this engine");
    return d;
  }
  std::string why;
  // A download that Add refuses is not in running_, so no later frame would finish it; it has to
  // be finished here.
  if (!module->Add(d, def, why)) d->Finish(why);
  return d;
}

WebDownload::~WebDownload() = default;

// With a cap of 100 and 90 bytes held, a block of 10 is taken and one of 11 refused whole.
// tooLarge_ remembers why, since libcurl itself reports just a write error.
bool WebDownload::Append(const char* data, std::size_t n) {
  if (body_.size() + n > cap_) {
    tooLarge_ = true;
    return false;
  }
  body_.append(data, n);
  return true;
}

void WebDownload::Finish(std::string error) {
  done_ = true;
  error_ = std::move(error);
  // A partial body must not pass for an answer, so any error drops it.
  if (!error_.empty()) body_.clear();
}

void WebDownload::Abort() {
  if (done_) return;
  // Detach from libcurl first, so no more bytes arrive; module_ is null for a download that was
  // never added.
  if (module_) module_->Remove(*this);
  Finish("aborted");
}

WebModule::WebModule() = default;

WebModule::~WebModule() {
  while (!running_.empty()) {
    // This copy keeps the download alive, because Remove drops the module's own reference before
    // Finish runs.
    std::shared_ptr<WebDownload> d = running_.back();
    Remove(*d);
    d->Finish("aborted");
  }
  // The multi handle goes last, once the loop has taken every easy handle out of it.
  if (multi_) curl_->multi_cleanup(static_cast<CURLM*>(multi_));
}

bool WebModule::Add(const std::shared_ptr<WebDownload>& d, const WebDownloadDef& def, std::string& why) {
  if (!multi_) {
    // On failure multi_ stays null, so the next download tries again.
    if (!(curl_ = CurlLibrary::Get(why))) return false;
    multi_ = curl_->multi_init();
  }
  const CurlLibrary& c = *curl_;
  CURL* e = multi_ ? c.easy_init() : nullptr;
  if (!e) {
    why = "cannot start a transfer";
    return false;
  }
  c.easy_setopt(e, CURLOPT_URL, d->url_.c_str());
  curl_transfer::SetSafeDefaults(c, e, {def.connectTimeoutSeconds, def.timeoutSeconds, def.maxBytes});
  c.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  c.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);  // picture hosts redirect; never to another scheme
  c.easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  // Turns HTTP statuses of 400 and above into a curl error, so a server's error page does not end
  // up as the body.
  c.easy_setopt(e, CURLOPT_FAILONERROR, 1L);
  c.easy_setopt(e, CURLOPT_WRITEFUNCTION, &Write);
  // libcurl keeps these raw pointers into the download without owning it; the reference in
  // running_ must outlive the easy handle.
  c.easy_setopt(e, CURLOPT_WRITEDATA, d.get());
  c.easy_setopt(e, CURLOPT_ERRORBUFFER, d->curlError_);
  c.easy_setopt(e, CURLOPT_PRIVATE, d.get());
  if (c.multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
    // easy_ is not set yet, so Remove would not free this handle.
    c.easy_cleanup(e);
    why = "cannot start a transfer";
    return false;
  }
  d->easy_ = e;
  d->module_ = this;
  running_.push_back(d);
  return true;
}

void WebModule::Remove(WebDownload& d) {
  if (d.easy_) {
    // libcurl wants an easy handle taken out of its multi handle before it is cleaned up.
    curl_->multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(d.easy_));
    curl_->easy_cleanup(static_cast<CURL*>(d.easy_));
    d.easy_ = nullptr;
  }
  d.module_ = nullptr;
  running_.erase(std::remove_if(running_.begin(), running_.end(), [&d](const auto& r) { return r.get() == &d; }),
                 running_.end());
}

void WebModule::OnBeginFrame() {
  if (running_.empty()) return;
  curl_transfer::PerformAndCollect(*curl_, static_cast<CURLM*>(multi_), [&](CURL* easy, CURLcode code) {
    WebDownload* d = nullptr;
    curl_->easy_getinfo(easy, CURLINFO_PRIVATE, &d);
    std::string error;
    // The cap can trip in two ways: libcurl refuses a size announced up front, or Append refuses a
    // block. This test comes first because the second way also arrives as a plain write error.
    if (d->tooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
      error = "the answer from " + d->url_ + " is larger than " + std::to_string(d->cap_) + " bytes";
    } else if (code != CURLE_OK) {
      // The error buffer holds the more detailed message but may be empty; then the general text
      // for the code is used.
      error = "no answer from " + d->url_ + ": " + (d->curlError_[0] ? d->curlError_ : curl_->easy_strerror(code));
    }
    std::shared_ptr<WebDownload> keep;  // alive until finished, even if no one else holds it
    for (const auto& r : running_)
      if (r.get() == d) keep = r;
    Remove(*d);
    d->Finish(std::move(error));
  });
}

}  // namespace engine
