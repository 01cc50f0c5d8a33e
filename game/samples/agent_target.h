// Marks the point the simple agent rigs head for. The transform is shared by every rig: the
// last agentTarget started wins.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"

class agentTarget : public engine::Component {
 public:
  /// The object of the last one started; empty once that object is gone, and with each new engine.
  static engine::Handle<engine::Object> thisTransform;

 protected:
  void Start() override;
};
