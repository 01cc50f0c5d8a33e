// Whole autopiloted matches on three screen shapes, checked after every frame: the badges and
// edge pointers as drawn never cover each other, a panel of the display or the player's leader
// with its nearest members, a marker that had nothing to avoid sits exactly where its leader
// puts it, and a moved one still points at it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/camera/kw_indicator.h"
#include "game/camera/kw_location_indicator.h"
#include "game/camera/kw_marker_layout.h"
#include "game/match/kw_game_manager.h"

using engine::Vector2;
using engine::Vector3;

namespace {

float Wrap180(float deg) {
  while (deg > 180) deg -= 360;
  while (deg <= -180) deg += 360;
  return deg;
}

/// What a badge covers on the screen: its pill, its name and its arrow head, as drawn.
MarkerBox Drawn(const Kw_Indicator& badge) {
  MarkerBox box{{1e9f, 1e9f}, {-1e9f, -1e9f}};
  auto add = [&](const engine::Component& part) {
    if (!part.gameObject().activeInHierarchy()) return;  // a pointer shows no name
    const MarkerBox b = Kw_MarkerLayout::BoxOf(*part.GetComponent<engine::RectTransform>());
    box.min = {std::min(box.min.x, b.min.x), std::min(box.min.y, b.min.y)};
    box.max = {std::max(box.max.x, b.max.x), std::max(box.max.y, b.max.y)};
  };
  for (const auto& image : badge.imageRenders) add(*image);
  if (badge.lookSwatch) add(*badge.lookSwatch);
  add(*badge.onScreenName);
  return box;
}

struct Tally {
  int frames = 0;       // frames of a running match with markers shown
  int crowded = 0;      // of them, frames in which some markers had to move
  int loneChecked = 0;  // markers checked to sit where their leader puts them
  int pointers = 0;     // markers shown as small pointers
};

void PlayAndCheck(std::uint64_t seed, int width, int height, Tally& tally) {
  engine::Screen::SetResolution(width, height);
  Options options;
  options.headless = true;
  options.autoplay = true;
  options.seed = seed;
  options.seconds = 61;
  options.windowWidth = width;
  options.windowHeight = height;
  engine::Log::SetStderr(false);
  Session session(options);
  int frame = 0;
  session.RunHeadless([&] {
    ++frame;
    if (!Kw_GameManager::isGameStarted) return;
    const Kw_MarkerLayout* layout = engine::FindObjectOfType<Kw_MarkerLayout>();
    ASSERT_NE(layout, nullptr);
    const engine::Canvas* canvas = layout->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    if (!canvas->isActiveAndEnabled()) return;
    ++tally.frames;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    std::vector<MarkerBox> panels;
    for (const auto& panel : layout->panels)
      if (panel && panel->gameObject().activeInHierarchy()) panels.push_back(Kw_MarkerLayout::BoxOf(*panel));
    // The player's leader with its nearest members keeps clear like a panel.
    ASSERT_TRUE(layout->keepClear);
    MarkerBox members, leaderBox;
    const Vector3 feet = layout->keepClear->position();
    ASSERT_TRUE(Kw_MarkerLayout::ScreenBoxOf(feet, layout->keepClearRadius, layout->keepClearHeight, members));
    panels.push_back(members);
    ASSERT_TRUE(Kw_MarkerLayout::ScreenBoxOf(feet, layout->keepClearHalfWidth, layout->keepClearHeight, leaderBox))
        << "the camera follows the leader: it is always in front of it";
    struct Shown {
      const Kw_Indicator* badge;
      MarkerBox drawn;
      Vector2 own;  // where the marker puts it, before any layout
      float ownDegrees;
    };
    std::vector<Shown> shown;
    for (const Kw_Indicator* badge : engine::FindObjectsOfType<Kw_Indicator>()) {
      const Kw_LocationIndicator* marker = badge->locationIndicator.Get();
      if (!marker || !marker->isActiveAndEnabled()) continue;
      // Where this frame's camera shows the point over the leader's head.
      const engine::Object* leader = marker->TargetToIndicate.Get();
      ASSERT_NE(leader, nullptr);
      const Vector3 aim = engine::Camera::main()->WorldToScreenPoint(leader->transform().position() + Vector3{0, 4, 0});
      Shown s{badge, Drawn(*badge), {}, 180};
      if (marker->isOnScreen) {
        s.own = {aim.x + marker->onScreenPositionOffset.x, aim.y + marker->onScreenPositionOffset.y};
      } else {
        const Vector3 e = Kw_LocationIndicator::EdgePoint(aim, w, h, marker->offScreenPositionOffset, s.ownDegrees);
        s.own = {e.x, e.y};
      }
      shown.push_back(s);
    }

    bool crowded = false;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const Shown& a = shown[i];
      const Vector2 half = layout->markerHalfSize * (canvas->scaleFactor() * a.badge->locationIndicator->boxScale);
      const MarkerBox ownBox = MarkerBox::Around(a.own, half);
      tally.pointers += a.badge->isPointer() ? 1 : 0;
      ASSERT_FALSE(a.drawn.Overlaps(leaderBox))
          << "seed " << seed << " frame " << frame << ": " << a.badge->name() << " covers the player's leader";
      bool lone = true;
      for (const MarkerBox& p : panels) {
        ASSERT_FALSE(a.drawn.Overlaps(p))
            << "seed " << seed << " frame " << frame << ": " << a.badge->name() << " on a panel";
        lone = lone && !ownBox.Overlaps(p);
      }
      for (std::size_t j = 0; j < shown.size(); ++j) {
        if (j == i) continue;
        if (j > i) {
          ASSERT_FALSE(a.drawn.Overlaps(shown[j].drawn))
              << "seed " << seed << " frame " << frame << ": " << a.badge->name() << " and " << shown[j].badge->name();
        }
        const Vector2 other =
            layout->markerHalfSize * (canvas->scaleFactor() * shown[j].badge->locationIndicator->boxScale);
        lone = lone && !ownBox.Overlaps(MarkerBox::Around(shown[j].own, other));
      }
      const Kw_LocationIndicator& marker = *a.badge->locationIndicator;
      const Vector3 labels = marker.UiStational->position();
      const float degrees = Wrap180(marker.UiRotational->eulerAngles().z);
      if (lone) {
        ++tally.loneChecked;
        ASSERT_NEAR(labels.x, a.own.x, 0.01f) << "seed " << seed << " frame " << frame << ": " << a.badge->name();
        ASSERT_NEAR(labels.y, a.own.y, 0.01f) << "seed " << seed << " frame " << frame << ": " << a.badge->name();
        ASSERT_NEAR(Wrap180(degrees - a.ownDegrees), 0, 0.05f) << "seed " << seed << " frame " << frame;
      } else {
        crowded = true;
        // Wherever it went, its arrow still points at its leader.
        const Vector3 aim = marker.aimPoint();
        const Vector3 from = marker.UiRotational->position();
        const float toward = std::atan2(aim.y - from.y, aim.x - from.x) * 57.29578f - 90.0f;
        if (!(labels.x == a.own.x && labels.y == a.own.y)) {
          ASSERT_NEAR(Wrap180(degrees - toward), 0, 0.5f)
              << "seed " << seed << " frame " << frame << ": " << a.badge->name();
        }
      }
    }
    tally.crowded += crowded ? 1 : 0;
  });
  engine::Log::SetStderr(true);
  engine::Screen::SetResolution(720, 1280);
}

}  // namespace

TEST(MarkerLayoutInMatches, MarkersNeverCoverEachOtherOrThePanelsAndLoneOnesStayPut) {
  struct Shape {
    std::uint64_t seed;
    int width, height;
  };
  const Shape shapes[] = {{1, 720, 1280}, {2, 720, 1280}, {3, 1280, 720}, {4, 360, 640}};
  for (const Shape& s : shapes) {
    Tally tally;
    PlayAndCheck(s.seed, s.width, s.height, tally);
    if (HasFatalFailure()) return;
    EXPECT_GT(tally.frames, 600) << s.width << "x" << s.height;
    EXPECT_GT(tally.loneChecked, tally.frames) << s.width << "x" << s.height;
    EXPECT_GT(tally.crowded, 0) << s.width << "x" << s.height << ": no frame put the layout to work";
    EXPECT_GT(tally.pointers, 0) << s.width << "x" << s.height << ": far rivals show as pointers";
  }
}
