// The crowd of a match: the settings' people at the start, their cap and the refill, and
// `--people` scaling the three and the city together.
#include <gtest/gtest.h>

#include "game/scenes/city.h"
#include "game/scenes/game_scene.h"

using engine::Settings;

namespace {

TEST(Crowd, PeopleScaleTheCapTheRefillAndTheCityTogether) {
  Settings::Crowd standard;  // 100 people, a cap of 500, one a tick
  Settings::Crowd dense = standard;
  dense.startingPeople = 200;
  dense.peopleLimit = 600;
  dense.peopleRefillPerTick = 2;
  const struct {
    const char* what;
    const Settings::Crowd& crowd;
    int people;
    int start, limit;
    float refill;
    int cityPeople;  // the crowd the city is sized for; the default city is sized for 100
  } cases[] = {
      {"the settings alone", standard, 0, 100, 500, 1, 100},  {"a larger crowd", standard, 250, 250, 1250, 2.5f, 250},
      {"a smaller crowd", standard, 30, 30, 150, 0.3f, 30},   {"a denser city, alone", dense, 0, 200, 600, 2, 100},
      {"a denser city, halved", dense, 100, 100, 300, 1, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const GameSceneDef def = WithCrowd({}, c.crowd, c.people);
    EXPECT_EQ(def.startingPeople, c.start);
    EXPECT_EQ(def.peopleLimit, c.limit);
    EXPECT_FLOAT_EQ(def.peoplePerSpawnTick, c.refill);
    EXPECT_EQ(def.cityPeople, c.cityPeople);
  }
  // The settings' own crowd plays in the default city, whatever its size.
  const CityDef city = GameCityDef(WithCrowd({}, dense, 0));
  const CityDef standardCity = GameCityDef({});
  EXPECT_EQ(StreetArea(city), StreetArea(standardCity));
}

}  // namespace
