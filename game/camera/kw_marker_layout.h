// Moves the leader markers apart once per frame, after every marker has been placed, so that
// no two badges or edge pointers cover each other, a panel of the in-game display, or the
// player's leader with the members nearest it. A moved marker's arrow is turned toward its
// leader from where the marker ended up.
//
// Sits on the markers' canvas; runs at the GUI moment, which follows every LateUpdate and
// precedes the drawing of the user interface.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/vector.h"
#include "engine/ui/rect_transform.h"
#include "game/camera/kw_location_indicator.h"
#include "game/camera/marker_layout.h"

/// Where pictures' UI rectangles list the player's leader: a canvas name no canvas has.
inline constexpr const char* kLeaderCanvasName = "Scene";

class Kw_MarkerLayout : public engine::Component {
 public:
  /// The markers to keep apart; those disabled or inactive are left alone.
  std::vector<engine::Handle<Kw_LocationIndicator>> markers;
  /// Panels of the display that no marker may cover; inactive ones are ignored.
  std::vector<engine::Handle<engine::RectTransform>> panels;
  /// Half the size of a marker's box in reference pixels: its labels and its arrow, whichever
  /// way the arrow turns.
  engine::Vector2 markerHalfSize{66, 66};
  /// The player's leader: no marker covers it, nor the members within `keepClearRadius`.
  engine::Handle<engine::Transform> keepClear;
  /// The leader's height, crown included, and half its width, in world units.
  float keepClearHeight = 2.3f;
  float keepClearHalfWidth = 0.45f;
  /// World units around the leader where its nearest members walk.
  float keepClearRadius = 1.6f;

  /// The screen box of the player's leader alone (no members), as of the last layout; false
  /// while it is not in front of the camera.
  static bool LeaderBox(MarkerBox& out);

  /// A panel's box on the screen, as of the last layout.
  static MarkerBox BoxOf(const engine::RectTransform& rect);
  /// The screen box of a world box, centred on `feet` with half extents `half` sideways and
  /// `height` up; false when part of it is not in front of the main camera.
  static bool ScreenBoxOf(engine::Vector3 feet, float half, float height, MarkerBox& out);

 protected:
  void OnGUI() override;

 private:
  MarkerLayout layout_;
  std::vector<MarkerItem> items_;
  std::vector<Kw_LocationIndicator*> placed_;
  std::vector<std::size_t> slots_;  // each item's index in `markers`
  /// Where each marker was placed last frame, when it was at the edge.
  struct Last {
    engine::Vector2 placed;
    bool onEdge = false;
  };
  std::vector<Last> last_;
  std::vector<MarkerBox> panelBoxes_;
};
