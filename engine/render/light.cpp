/*
 * Keeps a list of living lights in the order they were constructed, from which the first enabled
 * one is picked as the main light.
 */
#include "engine/render/light.h"

#include <algorithm>
#include <vector>

#include "engine/core/transform.h"

namespace engine {
namespace {
// Being local, the list exists before the first constructor adds to it.
std::vector<Light*>& Lights() {
  static std::vector<Light*> lights;
  return lights;
}
}  // namespace

Light::Light() { Lights().push_back(this); }
Light::~Light() { std::erase(Lights(), this); }

Light* Light::main() {
  for (Light* l : Lights())
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}

Vector3 Light::direction() const { return transform().forward(); }

}  // namespace engine
