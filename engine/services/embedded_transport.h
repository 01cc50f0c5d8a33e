// A back end that answers from a records file, so that the game runs with no server. It keeps
// Parse's answers and errors, so the client cannot tell it from a server; answers come at the
// next poll. Updates change the records in memory only.
//
// The file is a JSON object: each table name maps to a list of records, each with its
// "objectId". A pointer to another record is {"__type":"Pointer","className":C,"objectId":X}.
#pragma once

#include <string>

#include "engine/services/backend_def.h"
#include "engine/services/backend_transport.h"

namespace engine {

class EmbeddedTransport : public BackendTransport {
 public:
  /// Reads the records file; a missing, damaged or oversized file is logged once and every call
  /// then fails with that reason.
  explicit EmbeddedTransport(const BackendDef& def);

  void Start(std::uint64_t id, const BackendCall& call) override;
  void Poll(Finished& finished) override;
  void Cancel(std::uint64_t id) override;
  int pending() const override { return static_cast<int>(ready_.size()); }

 private:
  BackendAnswer Answer(const BackendCall& call);
  const nlohmann::json* FindRecord(const std::string& table, const std::string& objectId) const;
  nlohmann::json* FindRecord(const std::string& table, const std::string& objectId);

  nlohmann::json records_ = nlohmann::json::object();
  std::string unusable_;  // why the file could not be used, or ""
  Finished ready_;
};

}  // namespace engine
