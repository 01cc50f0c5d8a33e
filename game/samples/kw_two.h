// The end of a reference chain for trying lookups out: holds nothing, does nothing.
#pragma once

#include "engine/core/component.h"

class Kw_two : public engine::Component {};
