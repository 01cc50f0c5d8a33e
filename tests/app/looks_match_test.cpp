// Whole autopiloted matches, checked after every frame: each group's badge and ranking line show
// the colour of the look its members wear (looks are dealt out at the start, and the group's
// colour follows the look it was dealt), and the looks in play are far enough apart to tell the
// crowds apart.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/agents/kw_follower.h"
#include "game/camera/kw_indicator.h"
#include "game/match/kw_game_manager.h"
#include "game/screens/mx_in_game.h"

namespace {

/// CIE L*a*b* of an sRGB colour, so that distances follow what the eye tells apart.
struct Lab {
  float l, a, b;
};
Lab ToLab(engine::Color c) {
  auto lin = [](float u) { return u <= 0.04045f ? u / 12.92f : std::pow((u + 0.055f) / 1.055f, 2.4f); };
  const float r = lin(c.r), g = lin(c.g), b = lin(c.b);
  const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
  const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
  const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
  auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}
float Apart(engine::Color p, engine::Color q) {
  const Lab a = ToLab(p), b = ToLab(q);
  return std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

}  // namespace

TEST(LooksInMatches, BadgesAndRankingLinesShowTheLookTheirMembersWearAndLooksStandApart) {
  // A colour difference an eye sees at a glance, on a phone, at a person's size.
  constexpr float kAtAGlance = 35;
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    Options options;
    options.headless = true;
    options.autoplay = true;
    options.seed = seed;
    options.seconds = 40;
    engine::Log::SetStderr(false);
    Session session(options);
    int members = 0, unlike = 0, lines = 0;
    bool looksChecked = false;
    session.RunHeadless([&] {
      if (!Kw_GameManager::isGameStarted) return;
      Kw_GameManager& manager = *Kw_GameManager::Instance;
      if (!looksChecked) {
        looksChecked = true;
        std::vector<engine::MaterialRef> looks{manager.followerMaterial};
        for (const GroupRef& row : manager.data)
          if (std::find(looks.begin(), looks.end(), row->leaderMaterial) == looks.end())
            looks.push_back(row->leaderMaterial);
        EXPECT_EQ(looks.size(), manager.data.size() + 1) << "every group its own look, and the neutral one";
        for (std::size_t i = 0; i < looks.size(); ++i)
          for (std::size_t j = i + 1; j < looks.size(); ++j)
            EXPECT_GE(Apart(looks[i]->color, looks[j]->color), kAtAGlance)
                << looks[i]->name << " and " << looks[j]->name;
      }
      const float now = engine::Time::time();
      for (const Kw_Follower* f : engine::FindObjectsOfType<Kw_Follower>()) {
        // A new member puts on its look a moment after joining, under the burst.
        if (!f->data || !f->isFollowingLeader || now - f->timeSinceGotLeader < 1.0f) continue;
        const auto* body = f->GetComponentInChildren<engine::SkinnedMeshRenderer>();
        ASSERT_TRUE(body && body->sharedMaterial());
        const engine::Color worn = body->sharedMaterial()->color;
        const Kw_Indicator* badge = f->data->indicatorInstance.Get();
        ASSERT_TRUE(badge && badge->lookSwatch) << f->data->LeaderName;
        ASSERT_EQ(badge->lookSwatch->color, worn) << "seed " << seed << ": " << f->data->LeaderName << "'s badge";
        ++members;
        unlike += f->data->groupColor == worn ? 0 : 1;
      }
      const Mx_InGame* display = engine::FindObjectOfType<Mx_InGame>();
      ASSERT_NE(display, nullptr);
      if (!display->data || display->data->size() < 3) return;
      const engine::Handle<engine::Image>* swatches[] = {&display->look1, &display->look2, &display->look3};
      for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(*swatches[i]);
        ASSERT_EQ((*swatches[i])->color, (*display->data)[i]->leaderMaterial->color)
            << "seed " << seed << ": line " << i + 1;
        ++lines;
      }
    });
    engine::Log::SetStderr(true);
    EXPECT_TRUE(looksChecked) << "seed " << seed;
    EXPECT_GT(members, 1000) << "seed " << seed;
    EXPECT_EQ(unlike, 0) << "seed " << seed << ": members wore a look other than their group's colour";
    EXPECT_GT(lines, 0) << "seed " << seed;
  }
}
