// A computer leader: roams the city gathering people for its group.
#pragma once

#include "engine/core/component.h"
#include "game/match/kw_group_data.h"

class Kw_Leader : public engine::Component {
 public:
  GroupRef data;
};
