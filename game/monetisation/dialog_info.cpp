/*
 * Fills a dialog record from a reader, base fields first; only the exact text "True" sets a flag.
 */
#include "game/monetisation/dialog_info.h"

void DialogInfo::ReadFields(engine::RecordReader& reader) {
  BackendRecord::ReadFields(reader);
  gpID = reader.Text("gpID");
  infoTitle = reader.Text("infoTitle");
  infoUrl = reader.Text("infoUrl");
  isShow = reader.BooleanText("isShow") == "True";
  isForced = reader.BooleanText("isForced") == "True";
}
