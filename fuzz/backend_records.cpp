// The backend's records read from any bytes: no fault, a problem line exactly when something
// was missing or mistyped, and a user record that always sends its promotion switch as false.
// Each input is also read nested inside a related record as deep as its first two bytes say
// (up to 131,070 levels), a depth no mutation of short inputs would reach.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/services/backend_record.h"
#include "game/monetisation/dialog_info.h"
#include "game/monetisation/table.h"
#include "game/monetisation/users.h"

namespace {

template <class T>
T Read(const std::string& text) {
  T record;
  engine::RecordReader reader = engine::RecordReader::FromText(text, "fuzz input");
  record.ReadFields(reader);
  if (reader.problems().empty() != reader.ProblemLine().empty()) std::abort();
  if (!reader.valid() && reader.problems().empty()) std::abort();
  // A related record inline reads as a record of its own.
  if (auto related = reader.Related("DialogInfoID")) {
    DialogInfo inner;
    inner.ReadFields(*related);
  }
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Table table = Read<Table>(text);
  if (table.DialogInfoID) std::abort();
  Read<DialogInfo>(text);
  Users user = Read<Users>(text);
  engine::RecordWriter writer;
  user.WriteFields(writer);
  const std::string sent = writer.ToText();
  engine::RecordReader back = engine::RecordReader::FromText(sent);
  if (!back.valid() || back.BooleanText("showPromotion") != "False") std::abort();
  if (size >= 2) {
    const std::size_t depth = (std::size_t{data[0]} << 8 | data[1]) * 2;
    std::string deep = R"({"objectId":"d","DialogInfoID":{"__type":"Object","objectId":"i","x":)";
    deep.append(depth, '[');
    deep.append(text, 2);
    deep.append(depth, ']');
    deep += "}}";
    Read<Table>(deep);
  }
  return 0;
}
