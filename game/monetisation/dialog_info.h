// The dialog record: a promoted app's store id, the dialog's title and picture, and whether
// the dialog shows and may be closed.
#pragma once

#include <string>

#include "engine/services/backend_record.h"

class DialogInfo : public engine::BackendRecord {
 public:
  static constexpr const char* TABLE_NAME = "DialogInfo";

  std::string gpID;
  std::string infoTitle;
  std::string infoUrl;
  bool isShow = false;
  bool isForced = false;

  void ReadFields(engine::RecordReader& reader) override;
};
