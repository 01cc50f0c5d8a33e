// The base of every component that draws its object. A disabled renderer is neither drawn nor
// counted by visibility.
#pragma once

#include "engine/core/component.h"

namespace engine {

class Renderer : public Component {};

}  // namespace engine
