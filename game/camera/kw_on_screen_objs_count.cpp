#include "game/camera/kw_on_screen_objs_count.h"

#include "engine/core/static_reset.h"

int Kw_OnScreenObjsCount::ObjectCount = 0;

namespace {
// Back to the defaults with each new engine (a session, a test).
engine::StaticReset staticsReset{[] {
  Kw_OnScreenObjsCount::ObjectCount = 0;
}};
}  // namespace
