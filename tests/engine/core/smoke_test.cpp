/*
 * Builds against the engine and checks that a new one is empty.
 */
#include <gtest/gtest.h>
#include "engine/core/engine.h"
TEST(Smoke, Builds) { engine::Engine e; EXPECT_EQ(e.objectCount(), 0); }
