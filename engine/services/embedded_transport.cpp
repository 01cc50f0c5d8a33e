/*
 * Answers back-end calls from a JSON object that the constructor loads once. Start works out the
 * whole answer on the spot and queues it in ready_; Poll hands the queue over, so callers still
 * see answers arrive later. Fetch and Query copy records out, while UpdateUser writes into
 * records_, which later calls read. If loading failed, unusable_ holds the reason and Answer
 * returns it before looking at a record.
 */
#include "engine/services/embedded_transport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/core/file_read.h"
#include "engine/core/json_nesting.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// UTC in ISO 8601 form; the milliseconds are zero-padded, so 7 ms past the second ends in .007Z.
std::string NowText() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
  return text;
}

}  // namespace

// For a program in /opt/game/bin this tries /opt/game/bin/config, then /opt/game/config. When
// neither file exists it returns the first path, so the load failure names that one.
std::string DefaultBackendRecordsFile() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path dir = ec ? std::filesystem::current_path(ec) : exe.parent_path();
  const std::filesystem::path beside = dir / "config" / "backend_records.json";
  const std::filesystem::path above = dir.parent_path() / "config" / "backend_records.json";
  if (!std::filesystem::exists(beside, ec) && std::filesystem::exists(above, ec)) return above.string();
  return beside.string();
}

EmbeddedTransport::EmbeddedTransport(const BackendDef& def) {
  const std::string file = def.recordsFile.empty() ? DefaultBackendRecordsFile() : def.recordsFile;
  std::string text;
  const FileReadResult read = ReadSmallFile(file, def.maxAnswerBytes, text);
  if (!read.ok()) {
    unusable_ = "the records file " + file + " " + read.reason;
  } else if (!JsonNestsWithin(text)) {
    unusable_ = "the records file " + file + " nests deeper than " + std::to_string(kMostJsonNesting) + " levels";
  } else {
    // Malformed text gives a discarded value instead of an exception; that is no object either, so
    // the test below catches both.
    records_ = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!records_.is_object()) unusable_ = "the records file " + file + " is not a JSON object";
  }
  if (!unusable_.empty()) {
    records_ = nlohmann::json::object();
    Log::Warning("backend: " + unusable_ + "; every backend call will fail");
  }
}

// The first of two records with the same id wins. The result points into records_ itself, not to a
// copy. The is_string test must precede get_ref, which throws on another type.
const nlohmann::json* EmbeddedTransport::FindRecord(const std::string& table, const std::string& objectId) const {
  const auto rows = records_.find(table);
  if (rows == records_.end() || !rows->is_array()) return nullptr;
  for (const nlohmann::json& row : *rows) {
    if (!row.is_object()) continue;
    const auto id = row.find("objectId");
    if (id != row.end() && id->is_string() && id->get_ref<const std::string&>() == objectId) return &row;
  }
  return nullptr;
}

// as_const selects the const overload; without it this would call itself without end.
nlohmann::json* EmbeddedTransport::FindRecord(const std::string& table, const std::string& objectId) {
  return const_cast<nlohmann::json*>(std::as_const(*this).FindRecord(table, objectId));
}

BackendAnswer EmbeddedTransport::Answer(const BackendCall& call) {
  if (!unusable_.empty()) return BackendAnswer::Failure(BackendError::kConnectionFailed, unusable_);
  switch (call.kind) {
    case BackendCall::Kind::Fetch: {
      const nlohmann::json* row = FindRecord(call.table, call.objectId);
      if (!row) return BackendAnswer::Failure(BackendError::kObjectNotFound, "Object not found.");
      return BackendAnswer{std::nullopt, *row};
    }
    case BackendCall::Kind::Query: {
      // An unknown table gives an empty list, not an error.
      nlohmann::json results = nlohmann::json::array();
      const auto rows = records_.find(call.table);
      if (rows != records_.end() && rows->is_array()) {
        for (const nlohmann::json& row : *rows) {
          if (!row.is_object()) continue;
          nlohmann::json copy = row;
          // Inline the related record, as a server does for an included pointer column.
          if (!call.include.empty()) {
            // Edits the copy, so the stored record keeps its pointer. Only one level is inlined:
            // pointers inside the target stay pointers, as does one whose target is not found.
            const auto col = copy.find(call.include);
            if (col != copy.end() && col->is_object() && col->value("__type", "") == "Pointer") {
              const std::string cls = col->value("className", "");
              if (const nlohmann::json* target = FindRecord(cls, col->value("objectId", ""))) {
                nlohmann::json inlined = *target;
                inlined["__type"] = "Object";
                inlined["className"] = cls;
                *col = std::move(inlined);
              }
            }
          }
          results.push_back(std::move(copy));
        }
      }
      return BackendAnswer{std::nullopt, nlohmann::json{{"results", std::move(results)}}};
    }
    case BackendCall::Kind::UpdateUser: {
      nlohmann::json* row = FindRecord(call.table, call.objectId);
      // The server's own answers: no session, no change, whatever the user.
      if (call.sessionToken.empty()) return BackendAnswer::Failure(206, "Permission denied");
      const std::string* token = nullptr;
      // contains comes first because [] on a non-const object would add a null sessionToken to the
      // record.
      if (row && row->contains("sessionToken") && (*row)["sessionToken"].is_string())
        token = &(*row)["sessionToken"].get_ref<const std::string&>();
      // An unknown user ends here too, as token stays null; past this line row is not null.
      if (!token || *token != call.sessionToken) return BackendAnswer::Failure(209, "Invalid session token");
      const nlohmann::json fields = JsonNestsWithin(call.body) ? nlohmann::json::parse(call.body, nullptr, false)
                                                               : nlohmann::json(nlohmann::json::value_t::discarded);
      if (!fields.is_object())
        return BackendAnswer::Failure(BackendError::kInvalidAnswer, "the update is not a JSON object");
      // Merges top-level fields: {"a":1,"b":2} updated with {"b":3} becomes {"a":1,"b":3}.
      // updatedAt is set afterwards, so it replaces one sent by the caller.
      for (const auto& [key, value] : fields.items()) (*row)[key] = value;
      const std::string at = NowText();
      (*row)["updatedAt"] = at;
      return BackendAnswer{std::nullopt, nlohmann::json{{"updatedAt", at}}};
    }
  }
  return BackendAnswer::Failure(BackendError::kInvalidAnswer, "unknown call");
}

// An update has already changed records_ when this returns, so a Fetch started next sees it even
// before a poll.
void EmbeddedTransport::Start(std::uint64_t id, const BackendCall& call) { ready_.emplace_back(id, Answer(call)); }

void EmbeddedTransport::Poll(Finished& finished) {
  for (auto& entry : ready_) finished.push_back(std::move(entry));
  ready_.clear();
}

// Drops the queued answer only; an update already made stays in records_.
void EmbeddedTransport::Cancel(std::uint64_t id) {
  ready_.erase(std::remove_if(ready_.begin(), ready_.end(), [id](const auto& e) { return e.first == id; }),
               ready_.end());
}

}  // namespace engine
