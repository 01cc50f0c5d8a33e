// A computer leader's scanner: inflates its trigger volume from its resting size to full size;
// the first person worth taking that enters becomes the leader's next goal, and if nobody does
// before full size a random waypoint does.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"
#include "engine/core/vector.h"
#include "game/match/kw_group_data.h"

class Kw_GameManager;

class Kw_TriggerSearch : public engine::Component {
 public:
  int scanArea = 5;
  /// The goal of the last scan; null while a scan runs.
  engine::Handle<engine::Transform> SearchedTransform;
  engine::Vector3 startingScale;
  GroupRef data;
  engine::Handle<Kw_GameManager> gameManager;
  bool ScanForFollowers = false;

  void StartScan() {
    SearchedTransform = nullptr;
    ScanForFollowers = true;
  }
  void OnTriggerEnter(engine::Collider& other) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void EndScan();
};
