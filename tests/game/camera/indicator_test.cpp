// What a rival's small pointer calls it: letters that tell it from every other group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/camera/kw_indicator.h"

TEST(BadgePointer, InitialsTellEveryGroupApart) {
  const std::vector<std::string> roster = {"You", "Blaze", "Moss", "Sunny", "Violet", "Aqua", "Indigo", "Amber"};
  struct Case {
    const char* name;
    const char* initials;
  };
  for (Case c : {Case{"Blaze", "B"}, Case{"Aqua", "Aq"}, Case{"Amber", "Am"}, Case{"", ""}, Case{"X", "X"}}) {
    std::vector<std::string> others;
    for (const std::string& n : roster)
      if (n != c.name) others.push_back(n);
    EXPECT_EQ(Kw_Indicator::Initials(c.name, others), c.initials) << c.name;
  }
}
