/*
 * Reads a record's keys out of a JSON object and writes a record's keys into one. A reader comes
 * from text or from an inlined record of another reader, and its constructor makes sure it holds
 * an object. Its key methods look the value up through one shared step, check its kind, and note
 * what is wrong as a problem instead of throwing. ProblemLine then joins those notes into one
 * line. The record types at the end drive the reader and writer, base fields before their own.
 */
#include "engine/services/backend_record.h"

#include <limits>

#include "engine/core/json_nesting.h"
#include "engine/services/backend_json.h"

namespace engine {

// Nested so that the JSON library stays out of the header; its static helpers take the reader
// because they add to its private lists.
struct RecordReader::Impl {
  nlohmann::json object;

  /// The value under `key`, noting the key as read (and as missing when it is required).
  static const nlohmann::json* Find(RecordReader& r, std::string_view key, bool required);
  static void WrongKind(RecordReader& r, std::string_view key, const nlohmann::json& value, const char* wanted);
};

// Starts as an empty object, so a writer given no keys yields {} and not null. The ordered form
// keeps keys as first written instead of sorting them.
struct RecordWriter::Impl {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
};

namespace {

const char* KindOf(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::string: return "text";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "an integer";
    case nlohmann::json::value_t::number_float: return "a number";
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::object: return "an object";
    default: return "something else";
  }
}

std::string Quoted(std::string_view key) {
  std::string q;
  q.reserve(key.size() + 2);
  q += '"';
  q.append(key);
  q += '"';
  return q;
}

}  // namespace

RecordReader RecordReaderAccess::Make(nlohmann::json object, std::string what) {
  auto impl = std::make_unique<RecordReader::Impl>();
  impl->object = std::move(object);
  return RecordReader(std::move(impl), std::move(what));
}

RecordReader RecordReader::FromText(std::string_view json, std::string what) {
  // Nesting is checked before parsing, so text that is too deep never reaches the parser.
  if (!JsonNestsWithin(json)) {
    RecordReader r = RecordReaderAccess::Make(nlohmann::json(), std::move(what));
    // Relies on the constructor having just noted "not a JSON object" for the null value; that
    // single entry is replaced by the real cause.
    r.problems_.back() = "nested deeper than " + std::to_string(kMostJsonNesting) + " levels";
    return r;
  }
  // Without exceptions, malformed text gives a discarded value, which is not an object, so the
  // constructor marks the reader invalid.
  return RecordReaderAccess::Make(nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false), std::move(what));
}

RecordReader::RecordReader(std::unique_ptr<Impl> impl, std::string what)
    : impl_(std::move(impl)), what_(std::move(what)) {
  if (!impl_->object.is_object()) {
    problems_.push_back("not a JSON object");
    impl_->object = nlohmann::json::object();
    valid_ = false;
  }
}

// Defined here because destroying or moving impl_ needs the complete Impl. A moved-from reader has
// no Impl and must not be asked for keys.
RecordReader::~RecordReader() = default;
RecordReader::RecordReader(RecordReader&&) noexcept = default;
RecordReader& RecordReader::operator=(RecordReader&&) noexcept = default;

bool RecordReader::valid() const { return valid_; }

// The pointer returned leads into the reader's own object. A key holding null counts as found, so
// even the optional readers then note a wrong kind.
const nlohmann::json* RecordReader::Impl::Find(RecordReader& r, std::string_view key, bool required) {
  r.keysRead_.emplace_back(key);
  const auto it = r.impl_->object.find(key);
  if (it == r.impl_->object.end()) {
    if (required) r.problems_.push_back(Quoted(key) + " is missing");
    return nullptr;
  }
  return &*it;
}

void RecordReader::Impl::WrongKind(RecordReader& r, std::string_view key, const nlohmann::json& value,
                                   const char* wanted) {
  r.problems_.push_back(Quoted(key) + " is " + KindOf(value) + ", not " + wanted);
}

std::string RecordReader::BooleanText(std::string_view key) {
  const nlohmann::json* v = Impl::Find(*this, key, true);
  if (!v) return "";
  if (!v->is_boolean()) {
    Impl::WrongKind(*this, key, *v, "a boolean");
    return "";
  }
  return v->get<bool>() ? "True" : "False";
}

std::optional<bool> RecordReader::OptionalBoolean(std::string_view key) {
  const nlohmann::json* v = Impl::Find(*this, key, false);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) {
    Impl::WrongKind(*this, key, *v, "a boolean");
    return std::nullopt;
  }
  return v->get<bool>();
}

std::string RecordReader::Text(std::string_view key) {
  const nlohmann::json* v = Impl::Find(*this, key, true);
  if (!v) return "";
  if (!v->is_string()) {
    Impl::WrongKind(*this, key, *v, "text");
    return "";
  }
  return v->get<std::string>();
}

std::optional<std::string> RecordReader::OptionalText(std::string_view key) {
  const nlohmann::json* v = Impl::Find(*this, key, false);
  if (!v) return std::nullopt;
  if (!v->is_string()) {
    Impl::WrongKind(*this, key, *v, "text");
    return std::nullopt;
  }
  return v->get<std::string>();
}

std::optional<int> RecordReader::Integer(std::string_view key) {
  const nlohmann::json* v = Impl::Find(*this, key, true);
  if (!v) return std::nullopt;
  // The unsigned case comes first because is_number_integer is also true for unsigned values:
  // 18446744073709551615 read as a signed 64-bit number would turn into -1 and pass the range
  // test.
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
  } else if (v->is_number_integer()) {
    const auto i = v->get<std::int64_t>();
    if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return static_cast<int>(i);
  }
  // Reached by whole numbers that do not fit, such as 3000000000, and by other kinds. 3.0 is
  // stored as a float, so it is reported as "a number, not an integer".
  if (v->is_number_integer()) problems_.push_back(Quoted(key) + " is an integer out of range");
  else Impl::WrongKind(*this, key, *v, "an integer");
  return std::nullopt;
}

std::optional<int> RecordReader::Integer(std::string_view key, int min, int max) {
  const std::optional<int> v = Integer(key);
  // An empty result passes straight through, since the first overload has already noted why. With
  // 1 to 10, a 12 goes on to the note below.
  if (!v || (*v >= min && *v <= max)) return v;
  problems_.push_back(Quoted(key) + " must be from " + std::to_string(min) + " to " + std::to_string(max) + ", not " +
                      std::to_string(*v));
  return std::nullopt;
}

std::optional<RecordReader> RecordReader::Related(std::string_view key) {
  const nlohmann::json* v = Impl::Find(*this, key, false);
  if (!v) return std::nullopt;
  if (!v->is_object()) {
    Impl::WrongKind(*this, key, *v, "a record");
    return std::nullopt;
  }
  // An inlined record says so in "__type"; a bare pointer, or a "__type" of another kind, is no
  // record to read (and must not throw, as asking for a text of a number would).
  const auto type = v->find("__type");
  if (type == v->end() || !type->is_string() || type->get_ref<const std::string&>() != "Object") return std::nullopt;
  // The child gets a copy, so it may outlive this reader. It collects its own problems, which do
  // not appear in this reader's ProblemLine; its name adds the key, as in "record owner".
  return RecordReaderAccess::Make(*v, what_ + " " + std::string(key));
}

std::string RecordReader::ProblemLine() const {
  if (problems_.empty()) return "";
  std::string line = what_ + ": ";
  // Two problems of "record" give: record: "a" is missing, "b" is null, not text; their defaults
  // are used.
  for (std::size_t i = 0; i < problems_.size(); ++i) line += (i ? ", " : "") + problems_[i];
  return line + (valid_ ? "; their defaults are used" : "; every default is used");
}

RecordWriter::RecordWriter() : impl_(std::make_unique<Impl>()) {}
RecordWriter::~RecordWriter() = default;

// As in the other writers, a key written twice keeps its first place with the latest value, but is
// listed twice in keys().
void RecordWriter::Boolean(std::string_view key, bool value) {
  keys_.emplace_back(key);
  impl_->object[std::string(key)] = value;
}
void RecordWriter::Text(std::string_view key, std::string_view value) {
  keys_.emplace_back(key);
  impl_->object[std::string(key)] = std::string(value);
}
void RecordWriter::Integer(std::string_view key, int value) {
  keys_.emplace_back(key);
  impl_->object[std::string(key)] = value;
}

// Replacing invalid UTF-8 keeps a bad text from failing the whole update.
std::string RecordWriter::ToText() const {
  return impl_->object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void BackendRecord::ReadFields(RecordReader& reader) {
  // Only the object id is required; absent times become "" without a problem.
  objectId = reader.Text("objectId");
  createdAt = reader.OptionalText("createdAt").value_or("");
  updatedAt = reader.OptionalText("updatedAt").value_or("");
}

void BackendUser::ReadFields(RecordReader& reader) {
  BackendRecord::ReadFields(reader);
  username = reader.OptionalText("username").value_or("");
  sessionToken = reader.OptionalText("sessionToken").value_or("");
}

void BackendUser::WriteFields(RecordWriter& writer) const {
  BackendRecord::WriteFields(writer);
  // An empty name is left out of the update. The session token is read above but not written here.
  if (!username.empty()) writer.Text("username", username);
}

}  // namespace engine
