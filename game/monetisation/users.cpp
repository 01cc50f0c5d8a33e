/*
 * Adds one optional promotion switch to the base user record, whose own fields are read and
 * written first.
 */
#include "game/monetisation/users.h"

void Users::ReadFields(engine::RecordReader& reader) {
  BackendUser::ReadFields(reader);
  isShowVedio = reader.OptionalBoolean("showPromotion");
}

void Users::WriteFields(engine::RecordWriter& writer) const {
  BackendUser::WriteFields(writer);
  writer.Boolean("showPromotion", false);
}
