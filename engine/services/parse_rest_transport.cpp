/*
 * Turns back-end calls into HTTP requests on one libcurl multi handle and turns the replies into
 * answers or errors. Start builds a Transfer and adds it to the multi handle; Poll drives the
 * transfers, passes each finished one through Finish and then frees it with Remove. Calls that
 * fail before a transfer exists wait in early_, so their errors also arrive from Poll. The library
 * and the multi handle are set up by the first Start with a usable address.
 */
#include "engine/services/parse_rest_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include "engine/core/json_nesting.h"
#include "engine/services/curl_library.h"
#include "engine/services/curl_transfer.h"

namespace engine {
namespace {

using curl_transfer::IsWebAddress;

// Percent-encodes every byte outside the unreserved set, so an id cannot break out of its path
// segment: "/" is 0x2F and becomes "%2F". The unsigned char keeps bytes above 127 from giving a
// negative index into hex.
std::string Escape(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      static const char* hex = "0123456789ABCDEF";
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

// Owns the memory that libcurl points into while the request runs: body, error buffer, headers and
// the object itself. It lives on the heap so that its address holds when transfers_ grows or
// shifts.
struct ParseRestTransport::Transfer {
  std::uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string url;
  std::string body;
  std::string answer;
  std::size_t cap = 0;
  bool tooLarge = false;
  char error[CURL_ERROR_SIZE] = {};

  static std::size_t Write(char* data, std::size_t size, std::size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const std::size_t n = size * count;
    // The cap is inclusive: with a cap of 100, 60 bytes and then 40 pass, but 60 and then 41 fail.
    // Returning fewer bytes than offered makes libcurl abort, and tooLarge lets Finish tell this
    // from other write errors.
    if (t.answer.size() + n > t.cap) {
      t.tooLarge = true;
      return 0;  // ends the transfer
    }
    t.answer.append(data, n);
    return n;
  }
};

// Trailing slashes go because UrlOf appends paths that begin with one.
ParseRestTransport::ParseRestTransport(BackendDef def) : def_(std::move(def)) {
  while (!def_.serverUrl.empty() && def_.serverUrl.back() == '/') def_.serverUrl.pop_back();
}

ParseRestTransport::~ParseRestTransport() {
  while (!transfers_.empty()) Remove(transfers_.size() - 1);
  // Each easy handle must leave the multi handle before this cleanup, hence the loop first.
  if (multi_) curl_->multi_cleanup(static_cast<CURLM*>(multi_));
}

// Fetching "a1" from table "Item" gives "/classes/Item/a1" after the server address; querying it
// with include "owner" gives "/classes/Item?include=owner".
std::string ParseRestTransport::UrlOf(const BackendCall& call) const {
  const std::string collection = call.table == "_User" ? "/users" : "/classes/" + Escape(call.table);
  switch (call.kind) {
    case BackendCall::Kind::Fetch:
    case BackendCall::Kind::UpdateUser: return def_.serverUrl + collection + "/" + Escape(call.objectId);
    case BackendCall::Kind::Query:
      return def_.serverUrl + collection + (call.include.empty() ? "" : "?include=" + Escape(call.include));
  }
  return def_.serverUrl;
}

void ParseRestTransport::Start(std::uint64_t id, const BackendCall& call) {
  if (!IsWebAddress(def_.serverUrl)) {
    early_.emplace_back(
        id, BackendAnswer::Failure(BackendError::kConnectionFailed, "the backend server address \"" + def_.serverUrl +
                                                                        "\" is not an http or https address"));
    return;
  }
  // If the setup fails, multi_ stays null and the next Start tries again.
  if (!multi_) {
    std::string why;
    if (!(curl_ = CurlLibrary::Get(why))) {
      early_.emplace_back(id, BackendAnswer::Failure(BackendError::kConnectionFailed, why));
      return;
    }
    multi_ = curl_->multi_init();
  }
  const CurlLibrary& c = *curl_;
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->url = UrlOf(call);
  t->cap = def_.maxAnswerBytes;
  t->easy = multi_ ? c.easy_init() : nullptr;
  if (!t->easy) {
    early_.emplace_back(id, BackendAnswer::Failure(BackendError::kConnectionFailed, "cannot start a transfer"));
    return;
  }
  CURL* e = t->easy;
  c.easy_setopt(e, CURLOPT_URL, t->url.c_str());
  curl_transfer::SetSafeDefaults(c, e, {def_.connectTimeoutSeconds, def_.timeoutSeconds, def_.maxAnswerBytes});
  // A redirect therefore reaches Finish as a status outside 200 to 299 and fails, and the key and
  // session headers are not sent on to another address.
  c.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  c.easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  c.easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
  c.easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  c.easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
  // Lets Poll get from a finished easy handle back to its Transfer.
  c.easy_setopt(e, CURLOPT_PRIVATE, t.get());

  // slist_append copies the text, so the temporary strings may die at once.
  t->headers = c.slist_append(t->headers, ("X-Parse-Application-Id: " + def_.applicationId).c_str());
  t->headers = c.slist_append(t->headers, ("X-Parse-REST-API-Key: " + def_.restKey).c_str());
  if (call.kind == BackendCall::Kind::UpdateUser) {
    t->headers = c.slist_append(t->headers, "Content-Type: application/json");
    if (!call.sessionToken.empty())
      t->headers = c.slist_append(t->headers, ("X-Parse-Session-Token: " + call.sessionToken).c_str());
    // libcurl keeps only a pointer to the POSTFIELDS data, so the body must live in the Transfer.
    // POSTFIELDS alone would send a POST; CUSTOMREQUEST changes the method to PUT.
    t->body = call.body;
    c.easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
    c.easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
    c.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
  }
  c.easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

  // The Transfer is not in transfers_ yet, so Remove cannot free its handle and headers; they are
  // released here.
  if (c.multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
    c.slist_free_all(t->headers);
    c.easy_cleanup(e);
    early_.emplace_back(id, BackendAnswer::Failure(BackendError::kConnectionFailed, "cannot start a transfer"));
    return;
  }
  transfers_.push_back(std::move(t));
}

// Size is tested first, since a transfer that Write stopped also carries a libcurl error code,
// which would hide the real reason.
BackendAnswer ParseRestTransport::Finish(Transfer& t, int curlCode) {
  const auto code = static_cast<CURLcode>(curlCode);
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
    return BackendAnswer::Failure(BackendError::kConnectionFailed, "the answer from " + t.url + " is larger than " +
                                                                       std::to_string(def_.maxAnswerBytes) + " bytes");
  if (code != CURLE_OK) {
    const std::string detail = t.error[0] ? t.error : curl_->easy_strerror(code);
    return BackendAnswer::Failure(BackendError::kConnectionFailed, "no answer from " + t.url + ": " + detail);
  }
  long status = 0;
  curl_->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  if (!JsonNestsWithin(t.answer))
    return BackendAnswer::Failure(BackendError::kInvalidAnswer, "the answer from " + t.url + " nests deeper than " +
                                                                    std::to_string(kMostJsonNesting) + " levels");
  // A failed parse is not reported yet: an error status may come with a body that is not JSON, and
  // then the status is the better message.
  nlohmann::json body = nlohmann::json::parse(t.answer, nullptr, /*allow_exceptions=*/false);
  if (status < 200 || status >= 300) {
    // Parse explains its refusals as {"code": n, "error": "text"}.
    if (body.is_object() && body.contains("error") && body["error"].is_string()) {
      // Status 404 with {"code":101,"error":"x"} fails with 101; without a whole-number code it
      // fails with 404.
      const int parseCode = body.contains("code") && body["code"].is_number_integer() ? body["code"].get<int>()
                                                                                      : static_cast<int>(status);
      return BackendAnswer::Failure(parseCode, body["error"].get<std::string>());
    }
    return BackendAnswer::Failure(static_cast<int>(status), "HTTP " + std::to_string(status) + " from " + t.url);
  }
  if (body.is_discarded())
    return BackendAnswer::Failure(BackendError::kInvalidAnswer, "the answer from " + t.url + " is not JSON");
  return BackendAnswer{std::nullopt, std::move(body)};
}

// The order matters: detach from the multi handle, clean up the easy handle, then free the headers
// and buffers it refers to. Later transfers move down one index.
void ParseRestTransport::Remove(std::size_t index) {
  Transfer& t = *transfers_[index];
  curl_->multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
  curl_->easy_cleanup(t.easy);
  curl_->slist_free_all(t.headers);
  transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(index));
}

void ParseRestTransport::Poll(Finished& finished) {
  for (auto& entry : early_) finished.push_back(std::move(entry));
  early_.clear();
  // Also keeps curl_ from being used while it is still null.
  if (transfers_.empty()) return;
  curl_transfer::PerformAndCollect(*curl_, static_cast<CURLM*>(multi_), [&](CURL* easy, CURLcode code) {
    Transfer* done = nullptr;
    curl_->easy_getinfo(easy, CURLINFO_PRIVATE, &done);
    const int result = code;
    const auto it =
        std::find_if(transfers_.begin(), transfers_.end(), [done](const auto& t) { return t.get() == done; });
    if (it == transfers_.end()) return;
    // Finish reads the handle and buffers that Remove destroys, so it must run first.
    finished.emplace_back(done->id, Finish(*done, result));
    Remove(static_cast<std::size_t>(it - transfers_.begin()));
  });
}

void ParseRestTransport::Cancel(std::uint64_t id) {
  for (std::size_t i = 0; i < transfers_.size(); ++i)
    if (transfers_[i]->id == id) {
      // Removal shifts the vector, so the loop must not go on.
      Remove(i);
      return;
    }
  early_.erase(std::remove_if(early_.begin(), early_.end(), [id](const auto& e) { return e.first == id; }),
               early_.end());
}

}  // namespace engine
