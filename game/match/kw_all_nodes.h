// The registry of waypoint nodes: markers along the streets that people and computer
// leaders walk between. Nodes are the objects under the registry's object.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"

class Kw_AllNodes : public engine::Component {
 public:
  std::vector<engine::Handle<engine::Transform>> Nodes;

  static engine::Handle<Kw_AllNodes> Instance;

  /// Appends every active transform under this object (depth first, the object itself left
  /// out) to Nodes and hides its marker. Run once when the scene is built.
  void startCollectingNodes();
  /// A node chosen uniformly at random; null (with a log line) when there are none.
  engine::Transform* getOneRandomNode() const;

 protected:
  void OnEnable() override;
};
