// The records a backend exchanges: a base record with its object id and bookkeeping, the base
// user record, and the reader and writer through which a record type reads and writes its keys.
//
// A reader never fails: a key that is missing or of the wrong kind gives the default and is
// noted in problems(), which the backend client logs as one line per record.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RecordReader {
 public:
  /// A reader over JSON text. Text that is not a JSON object reads as an empty record: every
  /// key is then missing, and valid() is false.
  static RecordReader FromText(std::string_view json, std::string what = "record");
  ~RecordReader();
  RecordReader(RecordReader&&) noexcept;
  RecordReader& operator=(RecordReader&&) noexcept;

  bool valid() const;

  /// The backend's boolean in its text form, "True" or "False"; "" when missing or not a boolean.
  std::string BooleanText(std::string_view key);
  /// The backend's boolean as it comes; empty when missing (not a problem) or of the wrong kind.
  std::optional<bool> OptionalBoolean(std::string_view key);
  /// Text; "" when missing or not text.
  std::string Text(std::string_view key);
  /// Text; empty when missing (not a problem) or not text.
  std::optional<std::string> OptionalText(std::string_view key);
  /// The backend's integer, if it fits an int; empty when missing or not such an integer.
  std::optional<int> Integer(std::string_view key);
  /// The backend's integer if it lies in min .. max (both included); empty, and a problem, for
  /// one outside.
  std::optional<int> Integer(std::string_view key, int min, int max);
  /// A related record that the answer holds inline; empty when missing (not a problem), when
  /// only a pointer to it came, or when it is of the wrong kind.
  std::optional<RecordReader> Related(std::string_view key);

  /// Every key asked for, in the order asked.
  const std::vector<std::string>& keysRead() const { return keysRead_; }
  /// One entry per key that was missing or of the wrong kind, e.g. "\"showAD\" is missing".
  const std::vector<std::string>& problems() const { return problems_; }
  /// "<what>: <problem>, <problem>; their defaults are used", or "" when there is none.
  std::string ProblemLine() const;

 private:
  friend struct RecordReaderAccess;
  struct Impl;
  explicit RecordReader(std::unique_ptr<Impl> impl, std::string what);
  std::unique_ptr<Impl> impl_;
  std::string what_;
  bool valid_ = true;
  std::vector<std::string> keysRead_;
  std::vector<std::string> problems_;
};

class RecordWriter {
 public:
  RecordWriter();
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  void Boolean(std::string_view key, bool value);
  void Text(std::string_view key, std::string_view value);
  void Integer(std::string_view key, int value);

  /// The keys written, in order.
  const std::vector<std::string>& keys() const { return keys_; }
  /// The record as a JSON object, its keys in the order written.
  std::string ToText() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<std::string> keys_;
};

/// The base of every record: its object id and the backend's bookkeeping times.
class BackendRecord {
 public:
  virtual ~BackendRecord() = default;

  std::string objectId;
  std::string createdAt;
  std::string updatedAt;

  /// Reads the record's keys; a derived reader calls this first, then reads its own.
  virtual void ReadFields(RecordReader& reader);
  /// Writes the keys an update sends; a derived writer calls this first. The base sends none:
  /// the object id and the times belong to the backend.
  virtual void WriteFields(RecordWriter& writer) const {}
};

/// The base of a user record: adds the user name and the session token of a signed-in user.
class BackendUser : public BackendRecord {
 public:
  std::string username;
  /// Empty for a record the game made itself: the backend then refuses to change the user.
  std::string sessionToken;

  void ReadFields(RecordReader& reader) override;
  /// Sends the user name when it is set.
  void WriteFields(RecordWriter& writer) const override;
};

}  // namespace engine
