/*
 * Groups neighbouring triangles of the same kind into runs, keeping their order.
 */
#include "engine/ui/gles3/solid_runs.h"

namespace engine {

void SplitSolidRuns(const std::function<bool(std::uint32_t index)>& solid, std::uint32_t first, std::uint32_t count,
                    std::vector<TriangleRun>& out) {
  out.clear();
  // Drops an incomplete last triangle: first 6 and count 8 end at 12.
  const std::uint32_t end = first + count - count % 3;
  for (std::uint32_t i = first; i < end; i += 3) {
    const bool plain = solid(i) && solid(i + 1) && solid(i + 2);
    if (out.empty() || out.back().solid != plain) out.push_back({i, 0, plain});
    out.back().count += 3;
  }
}

}  // namespace engine
