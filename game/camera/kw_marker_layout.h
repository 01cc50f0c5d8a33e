// Moves the leader markers apart once per frame, after every marker has been placed, so that
// no two badges or edge pointers cover each other or a panel of the in-game display. A moved
// marker's arrow is turned toward its leader from where the marker ended up.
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

class Kw_MarkerLayout : public engine::Component {
 public:
  /// The markers to keep apart; those disabled or inactive are left alone.
  std::vector<engine::Handle<Kw_LocationIndicator>> markers;
  /// Panels of the display that no marker may cover; inactive ones are ignored.
  std::vector<engine::Handle<engine::RectTransform>> panels;
  /// Half the size of a marker's box in reference pixels: its labels and its arrow, whichever
  /// way the arrow turns.
  engine::Vector2 markerHalfSize{66, 66};

  /// A panel's box on the screen, as of the last layout.
  static MarkerBox BoxOf(const engine::RectTransform& rect);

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
