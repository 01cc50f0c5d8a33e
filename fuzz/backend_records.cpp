// The backend's records read from any bytes: no fault, a problem line exactly when something
// was missing or mistyped, and a user record that always sends its promotion switch as false.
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
  return 0;
}
