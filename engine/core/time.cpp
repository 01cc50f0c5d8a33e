/*
 * Defines a static clock that StaticReset::ResetAll returns to its defaults.
 */
#include "engine/core/time.h"

namespace engine {

Time::Clock Time::clock_;
StaticReset Time::reset_{[] { clock_ = {}; }};

}  // namespace engine
