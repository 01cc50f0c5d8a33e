// The game's statics start over with each new engine, each registered beside its definition,
// with no other list to edit. (The engine's own state is a member of the engine: see
// engine_state_test.cpp.)
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/static_reset.h"

namespace {

// A static of this file's own, registered the way every static is: nothing else names it.
int plantedCounter = 0;
engine::StaticReset plantedReset{[] { plantedCounter = 0; }};

TEST(StaticReset, AStaticRegisteredBesideItsDefinitionIsFreshInTheNextEngine) {
  {
    engine::Engine first;
    plantedCounter = 41;
    first.Frame(0.1f);
  }
  EXPECT_EQ(plantedCounter, 41) << "the end of an engine resets nothing: the next one does";
  engine::Engine next;
  EXPECT_EQ(plantedCounter, 0);
}

}  // namespace
