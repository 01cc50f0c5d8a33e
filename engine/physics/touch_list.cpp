/*
 * Sorts this step's touches by slots, as EndStep's merge needs.
 */
#include "engine/physics/touch_list.h"

namespace engine {

void TouchList::Sort() {
  std::sort(now_.begin(), now_.end(), [](const Touch& x, const Touch& y) { return x.slots < y.slots; });
}

}  // namespace engine
