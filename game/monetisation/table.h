// The configuration record of the table "GameBackground": the ad switch, the odds of the
// rating prompt, and the update dialog with the store package it leads to.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/services/backend_record.h"
#include "game/monetisation/dialog_info.h"

class Table : public engine::BackendRecord {
 public:
  static constexpr const char* TABLE_NAME = "GameBackground";

  bool isShowAd = false;
  bool UpdateIsForced = false;
  bool UpdateIsShow = false;
  /// One chance in `number` of the rating prompt; empty until a record says (or when it says a
  /// number outside 0 .. kMaxRatingOdds, which is logged).
  std::optional<int> number;
  /// The longest odds a record may give: past them the prompt would as good as never show.
  static constexpr int kMaxRatingOdds = 10000;
  /// The related dialog record: neither read from nor written to the backend.
  std::shared_ptr<DialogInfo> DialogInfoID;
  std::string UpdateGpID;
  std::string UpdateTitle;
  std::string UpdateImgUrl;

  void ReadFields(engine::RecordReader& reader) override;
};
