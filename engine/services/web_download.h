// A download of one web address (text or a picture) that runs across frames: started at once,
// moved on by the engine's web module at the start of each frame, never blocking a frame.
// Only http and https; certificates verified; a timeout and a size cap. A picture's bytes go to
// RawImage::LoadFromBytes, which keeps the old picture when they are no picture.
//
//   auto download = WebDownload::Start(url);
//   co_await WaitUntil{[download] { return download->isDone(); }};
//   if (download->error().empty()) image->LoadFromBytes(download->bytes());
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

struct WebDownloadDef {
  double connectTimeoutSeconds = 5.0;  // [Limit: > 0]
  double timeoutSeconds = 20.0;        // [Limit: > 0]
  std::size_t maxBytes = 8u << 20;     // a longer answer fails
};

class WebDownload {
 public:
  /// Starts downloading `url`. Needs a WebModule in the current engine; without one, or for an
  /// address that is not http or https, the download is done at once with an error.
  static std::shared_ptr<WebDownload> Start(std::string url, const WebDownloadDef& def = {});
  ~WebDownload();
  WebDownload(const WebDownload&) = delete;
  WebDownload& operator=(const WebDownload&) = delete;

  const std::string& url() const { return url_; }
  bool isDone() const { return done_; }
  /// Empty when the download succeeded; else why it failed.
  const std::string& error() const { return error_; }
  /// The answer's body (empty until done, and on failure).
  std::span<const std::uint8_t> bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
  }
  const std::string& text() const { return body_; }
  /// Stops the download; it is then done with the error "aborted".
  void Abort();

 private:
  friend class WebModule;
  WebDownload() = default;
  void Finish(std::string error);

 public:
  /// For the transfer: adds received bytes; false (and the transfer ends) past the cap.
  bool Append(const char* data, std::size_t n);

 private:
  std::string url_;
  std::string body_;
  std::string error_;
  bool done_ = false;
  bool tooLarge_ = false;
  std::size_t cap_ = 0;
  void* easy_ = nullptr;  // CURL, while running
  class WebModule* module_ = nullptr;
  char curlError_[256] = {};
};

/// Moves every running download on, once a frame; cancels them when it goes.
class WebModule : public EngineModule {
 public:
  WebModule();
  ~WebModule() override;
  WebModule(const WebModule&) = delete;
  WebModule& operator=(const WebModule&) = delete;

  void OnBeginFrame() override;
  int running() const { return static_cast<int>(running_.size()); }

 private:
  friend class WebDownload;
  /// Starts `d`'s transfer; false with the reason in `why`.
  bool Add(const std::shared_ptr<WebDownload>& d, const WebDownloadDef& def, std::string& why);
  void Remove(WebDownload& d);

  const struct CurlLibrary* curl_ = nullptr;  // opened at the first download
  void* multi_ = nullptr;                     // CURLM
  std::vector<std::shared_ptr<WebDownload>> running_;
};

}  // namespace engine
