// The backend client component: what the game calls to read its records and update its user.
// Each operation returns at once; its callback runs exactly once, in a later frame, on the
// main thread, with either a result or an error (the result is then a default record). If the
// component is destroyed first, the callback never runs, so a callback may safely use the
// object that holds the client. Needs a BackendModule in the engine.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/services/backend_error.h"
#include "engine/services/backend_record.h"

namespace engine {

/// A query of a table; every row is returned, in the backend's order.
struct BackendQuery {
  /// A pointer column whose related record comes back inline, or "".
  std::string include;
  BackendQuery& Include(std::string column) {
    include = std::move(column);
    return *this;
  }
};

/// The records of one answer, read into the caller's record type on demand.
class RecordRows {
 public:
  virtual ~RecordRows() = default;
  virtual std::size_t size() const = 0;
  /// Reads row `i` through the record's field reader; a key that is missing or of the wrong
  /// kind leaves its default and costs one log line for the record.
  virtual void Read(std::size_t i, BackendRecord& record) const = 0;
};

class BackendClient : public Component {
 public:
  template <class T>
  using FetchCallback = std::function<void(const T& record, const BackendError* error)>;
  template <class T>
  using QueryCallback = std::function<void(const std::vector<T>& records, const BackendError* error)>;
  using UpdateCallback = std::function<void(const std::string& updatedAt, const BackendError* error)>;

  /// The backend's user table.
  static constexpr const char* kUserTable = "_User";

  /// Fetches the record `objectId` of `table`, read as a T.
  template <class T>
  void FetchRecord(std::string table, std::string objectId, FetchCallback<T> done) {
    Begin(Operation::Fetch, std::move(table), std::move(objectId), {},
          [done = std::move(done)](const RecordRows* rows, const BackendError* error) {
            T record;
            if (!error) rows->Read(0, record);
            done(record, error);
          });
  }

  /// Runs `query` on `table`, each row read as a T.
  template <class T>
  void QueryTable(std::string table, BackendQuery query, QueryCallback<T> done) {
    Begin(Operation::Query, std::move(table), {}, std::move(query),
          [done = std::move(done)](const RecordRows* rows, const BackendError* error) {
            std::vector<T> records;
            if (!error) {
              records.resize(rows->size());
              for (std::size_t i = 0; i < records.size(); ++i) rows->Read(i, records[i]);
            }
            done(records, error);
          });
  }

  /// Sends `user` (through its field writer) as an update of the user `objectId`, signed in as
  /// `sessionToken` ("" for none: the backend then refuses). The result is the update time.
  void UpdateUser(std::string objectId, const BackendUser& user, std::string sessionToken, UpdateCallback done);

  /// Where the client's diagnostics go, one line each; none by default.
  static void SetLogSink(std::function<void(std::string_view)> sink);

 private:
  enum class Operation { Fetch, Query };
  using RowsCallback = std::function<void(const RecordRows* rows, const BackendError* error)>;
  void Begin(Operation op, std::string table, std::string objectId, BackendQuery query, RowsCallback done);
};

}  // namespace engine
