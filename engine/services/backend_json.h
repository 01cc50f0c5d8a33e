// Inside the services layer only: the JSON form of records and answers (nlohmann-json).
#pragma once

#include <nlohmann/json.hpp>

#include "engine/services/backend_record.h"

namespace engine {

struct RecordReaderAccess {
  /// A reader over one JSON value (a record when it is an object).
  static RecordReader Make(nlohmann::json object, std::string what);
};

}  // namespace engine
