// A placeholder for trying work out in a scene: it does nothing.
#pragma once

#include "engine/core/component.h"

class Kw_Job : public engine::Component {};
