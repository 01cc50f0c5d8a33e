/*
 * Turns client operations into calls for the backend module, and its JSON answers into rows or an
 * update time. Begin serves both fetches and queries: it checks the answer's shape, then lends the
 * rows to the header's templates, which read them into the caller's record type. Rows and errors
 * are passed by pointer and live only until the callback returns.
 */
#include "engine/services/backend_client.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/backend_json.h"
#include "engine/services/backend_module.h"
#include "engine/services/backend_transport.h"

namespace engine {
namespace {

// Borrows the JSON array, which must outlive it, so it is built on the stack just around a
// callback.
class JsonRows : public RecordRows {
 public:
  JsonRows(const nlohmann::json& rows, std::string table) : rows_(rows), table_(std::move(table)) {}
  std::size_t size() const override { return rows_.size(); }
  void Read(std::size_t i, BackendRecord& record) const override {
    // The index is not checked; i must be below size().
    const nlohmann::json& row = rows_[i];
    // The id only labels the log line, so a row without a text objectId is still read, under the
    // label "?".
    std::string id = "?";
    if (const auto it = row.find("objectId"); it != row.end() && it->is_string()) id = it->get<std::string>();
    RecordReader reader = RecordReaderAccess::Make(row, "backend record " + table_ + "/" + id);
    record.ReadFields(reader);
    if (!reader.problems().empty()) Log::Warning(reader.ProblemLine());
  }

 private:
  const nlohmann::json& rows_;  // an array of objects
  std::string table_;
};

// On null the callers return at once and their callback never runs; the error line is the only
// sign of the lost call.
BackendModule* ModuleOrLog(std::string_view what) {
  if (Engine::HasCurrent())
    if (auto* m = Engine::Current().GetModule<BackendModule>()) return m;
  Log::Error("backend: no backend module in this engine; the " + std::string(what) + " is dropped");
  return nullptr;
}

BackendError Malformed(const std::string& what) { return BackendError{BackendError::kInvalidAnswer, what}; }

}  // namespace

void BackendClient::SetLogSink(std::function<void(std::string_view)> sink) {
  BackendModule::SetLogSink(std::move(sink));
}

void BackendClient::Begin(Operation op, std::string table, std::string objectId, BackendQuery query,
                          RowsCallback done) {
  BackendModule* module = ModuleOrLog(op == Operation::Fetch ? "fetch" : "query");
  if (!module) return;
  BackendCall call;
  call.kind = op == Operation::Fetch ? BackendCall::Kind::Fetch : BackendCall::Kind::Query;
  // Copied rather than moved, because the lambda below captures table to label its rows.
  call.table = table;
  call.objectId = std::move(objectId);
  call.include = std::move(query.include);
  // The lambda captures no pointer to this client; the handle is what lets the module drop the
  // call once the client is gone.
  module->Start(call, Handle<Component>(this), [op, table, done = std::move(done)](const BackendAnswer& answer) {
    if (answer.error) return done(nullptr, &*answer.error);
    if (op == Operation::Fetch) {
      if (!answer.body.is_object()) {
        const BackendError e = Malformed("the answer is not a record");
        return done(nullptr, &e);
      }
      // Wrapping the single record in an array lets a fetch use JsonRows as a query does, with the
      // record at index 0.
      const nlohmann::json one = nlohmann::json::array({answer.body});
      const JsonRows rows(one, table);
      return done(&rows, nullptr);
    }
    const auto results = answer.body.is_object() ? answer.body.find("results") : answer.body.end();
    // The tests run in this order so that results is dereferenced only when it points at a value.
    if (!answer.body.is_object() || results == answer.body.end() || !results->is_array()) {
      const BackendError e = Malformed("the answer has no list of results");
      return done(nullptr, &e);
    }
    // All rows are checked before any is read, since Read expects objects. One bad row therefore
    // fails the whole query, and the callback never gets a partial list.
    for (std::size_t i = 0; i < results->size(); ++i)
      if (!(*results)[i].is_object()) {
        const BackendError e = Malformed("result " + std::to_string(i) + " of the answer is not a record");
        return done(nullptr, &e);
      }
    const JsonRows rows(*results, table);
    done(&rows, nullptr);
  });
}

void BackendClient::UpdateUser(std::string objectId, const BackendUser& user, std::string sessionToken,
                               UpdateCallback done) {
  BackendModule* module = ModuleOrLog("user update");
  if (!module) return;
  // The fields become text before this method returns, so user need not outlive the call.
  RecordWriter writer;
  user.WriteFields(writer);
  BackendCall call;
  call.kind = BackendCall::Kind::UpdateUser;
  call.table = kUserTable;
  call.objectId = std::move(objectId);
  call.sessionToken = std::move(sessionToken);
  call.body = writer.ToText();
  module->Start(call, Handle<Component>(this), [done = std::move(done)](const BackendAnswer& answer) {
    if (answer.error) return done(std::string(), &*answer.error);
    const auto at = answer.body.is_object() ? answer.body.find("updatedAt") : answer.body.end();
    if (!answer.body.is_object() || at == answer.body.end() || !at->is_string()) {
      const BackendError e = Malformed("the answer has no update time");
      return done(std::string(), &e);
    }
    done(at->get<std::string>(), nullptr);
  });
}

}  // namespace engine
