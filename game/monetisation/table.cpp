/*
 * Fills the configuration record from a backend record, base fields first; a switch turns on only
 * when its text is exactly "True".
 */
#include "game/monetisation/table.h"

void Table::ReadFields(engine::RecordReader& reader) {
  BackendRecord::ReadFields(reader);
  isShowAd = reader.BooleanText("showAD") == "True";
  number = reader.Integer("feedbackProbability", 0, kMaxRatingOdds);
  UpdateIsShow = reader.BooleanText("UpdateIsShow") == "True";
  UpdateIsForced = reader.BooleanText("UpdateIsForced") == "True";
  UpdateGpID = reader.Text("UpdateGpID");
  UpdateTitle = reader.Text("UpdateTitle");
  UpdateImgUrl = reader.Text("UpdateImgUrl");
}
