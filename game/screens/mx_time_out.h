// The result panel of the time-out and last-group-standing ends: the top three groups.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

class Mx_TimeOut : public engine::Component {
 public:
  static engine::Handle<Mx_TimeOut> instance;
  engine::Handle<engine::Text> name1, name2, name3;
  engine::Handle<engine::Text> rank1, rank2, rank3;
  engine::Handle<engine::Text> kill1, kill2, kill3;

  /// Fills the table from the final ranking.
  void TimeOutPanelActivate();
  /// Reloads the active scene.
  void Restart();

 protected:
  void Awake() override { instance = this; }
};
