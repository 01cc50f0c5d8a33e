// What a failed backend call hands its callback: a code and a message for the log.
#pragma once

#include <string>

namespace engine {

struct BackendError {
  /// The server's own code when its answer named one; else one of the codes below.
  int code = 0;
  std::string message;

  static constexpr int kConnectionFailed = 100;  // refused, timed out, too large, not http(s)
  static constexpr int kObjectNotFound = 101;
  static constexpr int kInvalidAnswer = 107;  // malformed JSON or wrong types in the answer
};

}  // namespace engine
