/*
 * Passes a star's zero-based id on as a rating: id 2 gives 3.
 */
#include "game/monetisation/stars.h"

#include "game/monetisation/stars_conroller.h"

void Stars::OnPointerEnter(engine::PointerEventData&) {
  if (manager) manager->SetStarNumber(id + 1);
}
