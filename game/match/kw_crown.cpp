/*
 * Hides a leader's crowns; the whole hierarchy is collected first, so deactivating objects cannot
 * disturb the walk.
 */
#include "game/match/kw_crown.h"

#include <string>
#include <vector>

void BindCrown(engine::Object& leader, Kw_GroupData& group) {
  std::vector<engine::Transform*> tree;
  leader.transform().CollectActiveHierarchy(tree);
  for (engine::Transform* t : tree) {
    if (t->gameObject().name.find("Crown") == std::string::npos) continue;
    group.crownObj = t->gameObject();
    t->gameObject().SetActive(false);
  }
}
