// Splits a run of UI triangles into the stretches that are plain colour (every corner on the
// font atlas's white pixel) and the ones that show a picture (glyphs, icons). Drawn in the same
// order, the plain stretches can take a one-texel white texture sampled without filtering:
// the same colour, at a fraction of the cost of a filtered fetch on software GL.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

struct TriangleRun {
  std::uint32_t first = 0;  // the run's first index
  std::uint32_t count = 0;  // indices in the run, a multiple of 3
  bool solid = false;
};

/// The runs of the `count` indices from `first` (a whole number of triangles), in order;
/// `solid(i)` says whether the vertex that index i names sits on the white pixel. A triangle is plain when
/// all three of its corners are. `out` is cleared first (its memory kept).
void SplitSolidRuns(const std::function<bool(std::uint32_t index)>& solid, std::uint32_t first, std::uint32_t count,
                    std::vector<TriangleRun>& out);

}  // namespace engine
