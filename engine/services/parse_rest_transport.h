// A back end that speaks Parse's REST protocol over libcurl's multi interface: each poll moves
// every transfer on as far as it can go without waiting. TLS certificates and host names are
// always verified; only http and https are spoken; redirects are not followed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/services/backend_def.h"
#include "engine/services/backend_transport.h"

namespace engine {

class ParseRestTransport : public BackendTransport {
 public:
  explicit ParseRestTransport(BackendDef def);
  ~ParseRestTransport() override;
  ParseRestTransport(const ParseRestTransport&) = delete;
  ParseRestTransport& operator=(const ParseRestTransport&) = delete;

  void Start(std::uint64_t id, const BackendCall& call) override;
  void Poll(Finished& finished) override;
  void Cancel(std::uint64_t id) override;
  int pending() const override { return static_cast<int>(transfers_.size() + early_.size()); }

  /// The address a call goes to: for logs and tests (holds no secret).
  std::string UrlOf(const BackendCall& call) const;

 private:
  struct Transfer;
  BackendAnswer Finish(Transfer& t, int curlCode);
  void Remove(std::size_t index);

  BackendDef def_;
  const struct CurlLibrary* curl_ = nullptr;  // opened at the first call
  void* multi_ = nullptr;                     // CURLM
  std::vector<std::unique_ptr<Transfer>> transfers_;
  Finished early_;  // calls that failed before a transfer started
};

}  // namespace engine
