// How the backend client reaches its records: the embedded records file or a Parse server.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

struct BackendDef {
  enum class Kind { Embedded, ParseRest };
  Kind kind = Kind::Embedded;

  /// Parse REST: the server's address up to its mount path ("https://host/parse"). Only http
  /// or https: any other address fails every call.
  std::string serverUrl;
  std::string applicationId;
  /// Parse REST: the REST API key. A secret: never written to a log.
  std::string restKey;
  /// Connecting may take this long; the whole call this long. [Limit: > 0]
  double connectTimeoutSeconds = 5.0;
  double timeoutSeconds = 15.0;
  /// An answer (or the embedded records file) longer than this fails. [Limit: > 0]
  std::size_t maxAnswerBytes = 1u << 20;

  /// Embedded: the records file; "" for config/backend_records.json beside the executable.
  std::string recordsFile;
};

/// The records file the embedded back end reads when its def names none.
std::string DefaultBackendRecordsFile();

}  // namespace engine
