// One star of the rating panel: a pointer (a finger, the mouse) entering its picture sets the
// rating to this star's number.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/pointer_event_data.h"

class StarsConroller;

class Stars : public engine::Component, public engine::IPointerEnterHandler {
 public:
  engine::Handle<StarsConroller> manager;
  /// This star's index in the controller's stars; set by the controller as it starts.
  int id = 0;

  void OnPointerEnter(engine::PointerEventData& e) override;
};
