#include "game/match/kw_all_nodes.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/static_reset.h"
#include "engine/core/wiring_check.h"
#include "engine/render/renderer.h"
#include "game/match/kw_ace_helper.h"

engine::Handle<Kw_AllNodes> Kw_AllNodes::Instance;

namespace {
// Back to the defaults with each new engine (a session, a test).
engine::StaticReset staticsReset{[] { Kw_AllNodes::Instance = nullptr; }};
}  // namespace

void Kw_AllNodes::OnEnable() { Instance = this; }

namespace {
// Markers are visible while the city is laid out, never in play.
void HideMarker(engine::Object& node) {
  for (const auto& c : node.components())
    if (auto* r = dynamic_cast<engine::Renderer*>(c.get())) r->SetEnabled(false);
}

}  // namespace

void Kw_AllNodes::startCollectingNodes() {
  Instance = this;
  std::vector<engine::Transform*> found;
  transform().CollectActiveHierarchy(found);
  for (engine::Transform* t : found) {
    if (t == &transform()) continue;
    Nodes.emplace_back(t);
    HideMarker(t->gameObject());
  }
  engine::Log::Info("Node child count is " + std::to_string(Nodes.size()));
}

engine::Transform* Kw_AllNodes::getOneRandomNode() const {
  ENGINE_CHECK_WIRING(!Nodes.empty(), "Kw_AllNodes: no waypoint nodes to pick from", nullptr);
  return Nodes[static_cast<std::size_t>(Kw_AceHelper::GetRandomNumberFromArray(Nodes))].Get();
}
