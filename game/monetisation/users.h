// The game's user record: a per-user promotion switch that nothing acts on yet.
#pragma once

#include <memory>
#include <optional>

#include "engine/services/backend_record.h"

class Users : public engine::BackendUser {
 public:
  /// Read as the backend's boolean as it comes; empty when the user has none.
  std::optional<bool> isShowVedio;
  /// A further user reference: empty, never set or read.
  std::shared_ptr<Users> user;

  void ReadFields(engine::RecordReader& reader) override;
  /// Always sends "showPromotion" as false, whatever isShowVedio holds.
  void WriteFields(engine::RecordWriter& writer) const override;
};
