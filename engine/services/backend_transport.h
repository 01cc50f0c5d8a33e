// Inside the services layer only: what a back end does with one call. A back end starts calls
// and, when polled, hands back those that finished; it never calls anyone back itself and
// never blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/backend_error.h"

namespace engine {

struct BackendCall {
  enum class Kind { Fetch, Query, UpdateUser };
  Kind kind = Kind::Fetch;
  std::string table;         // the backend's user table for UpdateUser
  std::string objectId;      // Fetch, UpdateUser
  std::string include;       // Query: the related column returned inline, or ""
  std::string sessionToken;  // UpdateUser; "" for none
  std::string body;          // UpdateUser: the fields as a JSON object
};

/// A finished call: an error, or the answer's JSON.
struct BackendAnswer {
  std::optional<BackendError> error;
  nlohmann::json body;

  /// An answer that carries only an error.
  static BackendAnswer Failure(int code, std::string message) {
    BackendAnswer a;
    a.error = BackendError{code, std::move(message)};
    return a;
  }
};

class BackendTransport {
 public:
  using Finished = std::vector<std::pair<std::uint64_t, BackendAnswer>>;
  virtual ~BackendTransport() = default;
  /// Starts a call; its answer comes from a later Poll, never from this one.
  virtual void Start(std::uint64_t id, const BackendCall& call) = 0;
  /// Appends the calls finished since the last poll. A call started before this poll may be
  /// among them; one started during the handling of its answers is not.
  virtual void Poll(Finished& finished) = 0;
  /// Forgets a call: no answer for it comes.
  virtual void Cancel(std::uint64_t id) = 0;
  virtual int pending() const = 0;
};

}  // namespace engine
