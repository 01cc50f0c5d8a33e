// Deep JSON is told from its brackets alone, whatever strings hold.
#include "engine/core/json_nesting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The depth counts repetitions of the opening text, not brackets: 33 times {"a":[ opens 66 levels.
// The innermost object has no value, which does not matter where only brackets count.
std::string Nested(int depth, const std::string& open = "[", const std::string& close = "]") {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

TEST(CoreJsonNesting, DeepTextIsToldFromItsBracketsOutsideStrings) {
  // Without a second argument the limit is 64. Closing brackets must lower the depth, or the
  // side-by-side row would reach 128. Stray closing brackets pass, since the check measures depth
  // and does not validate syntax.
  const struct {
    const char* what;
    std::string text;
    bool within;
  } cases[] = {
      {"at the limit", Nested(64), true},
      {"one past", Nested(65), false},
      {"objects", Nested(65, "{\"a\":", "}"), false},
      {"objects and lists", Nested(33, "{\"a\":[", "]}"), false},
      {"side by side, each shallow", Nested(64) + "," + Nested(64), true},
      {"brackets in a string", "[\"" + std::string(1000, '[') + "\"]", true},
      {"an escaped quote does not end the string", "[\"\\\"" + std::string(1000, '{') + "\"]", true},
      {"an escaped backslash does", "[\"\\\\\"" + Nested(65), false},
      {"never closed", std::string(100000, '['), false},
      {"not JSON", "]]]]", true},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::JsonNestsWithin(c.text), c.within) << c.what;
  EXPECT_TRUE(engine::JsonNestsWithin(Nested(3), 3));
  EXPECT_FALSE(engine::JsonNestsWithin(Nested(4), 3));
}

}  // namespace
