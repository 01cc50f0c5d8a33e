// Finds a leader's crown: every active object under the leader (the leader included) whose name
// contains "Crown" is hidden, and the last one found becomes the group's crown.
#pragma once

#include "engine/core/object.h"
#include "game/match/kw_group_data.h"

void BindCrown(engine::Object& leader, Kw_GroupData& group);
