// A table of process-wide values, each with a change and a check that it is at its default, and
// the check that a next engine starts with each at its default.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

struct StateCase {
  std::string name;
  std::function<void()> change;
  std::function<bool()> isDefault;
};

/// How the engine that changes a value and the next one overlap.
enum class NextEngine {
  AfterTheFirst,   // the first is gone before the next is built
  InsideTheFirst,  // the first is still alive, as in a nested test
};

/// For each case: an engine changes it, then the next engine must see it at its default.
inline void ExpectEachAtItsDefaultInTheNextEngine(const std::vector<StateCase>& cases, NextEngine next) {
  engine::Log::SetStderr(false);
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = std::make_unique<engine::Engine>();
    c.change();
    ASSERT_FALSE(c.isDefault()) << "the change did not take";
    if (next == NextEngine::AfterTheFirst) first.reset();
    engine::Engine fresh;
    EXPECT_TRUE(c.isDefault());
  }
  engine::Log::SetStderr(true);
}
