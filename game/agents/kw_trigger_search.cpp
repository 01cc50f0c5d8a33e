/*
 * Finds a leader its next goal by growing a trigger volume until somebody suitable touches it or
 * it is full. Start remembers the resting scale and begins the first scan; Update grows the
 * volume, and both ways out go through EndScan, which restores that scale.
 */
#include "game/agents/kw_trigger_search.h"

#include <string>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "game/agents/kw_follower.h"
#include "game/match/kw_all_nodes.h"

using engine::Vector3;

void Kw_TriggerSearch::Start() {
  startingScale = transform().localScale();
  SearchedTransform = nullptr;
  ScanForFollowers = true;
}

void Kw_TriggerSearch::Update() {
  const float a = static_cast<float>(scanArea);
  const Vector3 full{a, a, a};
  if (ScanForFollowers)
    transform().SetLocalScale(Vector3::MoveTowards(transform().localScale(), full, 50.0f * engine::Time::deltaTime()));
  // With a scanArea of 5, a uniform scale of about 4.89 is already within 0.2 of full size.
  if (Vector3::Distance(transform().localScale(), full) < 0.2f) EndScan();
}

void Kw_TriggerSearch::EndScan() {
  if (!SearchedTransform && Kw_AllNodes::Instance) SearchedTransform = Kw_AllNodes::Instance->getOneRandomNode();
  ScanForFollowers = false;
  transform().SetLocalScale(startingScale);
}

void Kw_TriggerSearch::OnTriggerEnter(engine::Collider& other) {
  engine::Object& o = other.gameObject();
  if (o.tag.find("Followers") == std::string::npos) return;
  Kw_Follower* m = o.GetComponent<Kw_Follower>();
  if (!m) return;
  const bool neutral = !m->isFollowingLeader || !m->data;
  const bool smallerRival =
      !neutral && data && m->data->groupId != data->groupId && m->data->GroupCount < data->GroupCount;
  if (neutral || smallerRival) {
    // The goal is set before EndScan, which would otherwise pick a random waypoint. This also runs
    // between scans, so a suitable person entering the resting volume replaces the current goal.
    SearchedTransform = o.transform();
    EndScan();
  }
}
