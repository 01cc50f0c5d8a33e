#include "engine/physics/crowd_grid.h"

#include <cmath>
#include <limits>
#include <utility>

namespace engine {

void CrowdGrid::Build() {
  layers_ = 0;
  for (int l = 0; l < 32; ++l) {
    touchers_[l] = 0;
    if (perLayer_[l]) layers_ |= 1u << l;
  }
  for (std::uint32_t bits = layers_; bits; bits &= bits - 1) {
    const int l = __builtin_ctz(bits);
    for (std::uint32_t row = rowOf_[l]; row; row &= row - 1) touchers_[__builtin_ctz(row)] += perLayer_[l];
  }
  // By layer first (a counting sort that keeps slot order within a layer), so that each
  // bucket lists its colliders layer by layer: a scan skips a whole layer it ignores at once.
  std::uint32_t layerStart[33] = {};
  for (int l = 0; l < 32; ++l) layerStart[l + 1] = layerStart[l] + static_cast<std::uint32_t>(perLayer_[l]);
  // Positions rather than copies: each item is copied once, into the grid's order.
  byLayer_.resize(crowd_.size());
  for (std::size_t i = 0; i < crowd_.size(); ++i)
    byLayer_[layerStart[crowd_[i].layer]++] = static_cast<std::uint32_t>(i);
  grid_.SetCellSize(std::max(kSmallestCell, 2 * reach_));
  // Each collider's cell is worked out once, as it is filed (kept by position in crowd_).
  cellsGathered_.resize(crowd_.size());
  grid_.Build(byLayer_.size(), [&](std::size_t i, float& x, float& z) {
    const Item& item = crowd_[byLayer_[i]];
    x = item.x;
    z = item.z;
    cellsGathered_[byLayer_[i]] = PackCell(grid_.CellOf(x), grid_.CellOf(z));
    return true;
  });
  const std::vector<std::uint32_t>& order = grid_.order();
  items_.resize(order.size());
  cells_.resize(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::uint32_t i = byLayer_[order[k]];
    items_[k] = crowd_[i];
    cells_[k] = cellsGathered_[i];
  }
  // From the back, with the run's end in a register (no store to wait on at each step).
  layerRunEnd_.resize(items_.size());
  std::uint32_t runEnd = static_cast<std::uint32_t>(items_.size());
  for (std::size_t k = items_.size(); k-- > 0;) {
    if (k + 1 < items_.size() && items_[k + 1].layer != items_[k].layer) runEnd = static_cast<std::uint32_t>(k + 1);
    layerRunEnd_[k] = runEnd;
  }
  visited_.resize(items_.size(), 0u);
  for (int k = 0; k < 2; ++k) {
    cellMin_[k] = crowd_.empty() ? 0 : grid_.CellOf(lo_[k]);
    cellMax_[k] = crowd_.empty() ? -1 : grid_.CellOf(hi_[k]);
  }
}

void CrowdGrid::VisitAround(float x, float z, void (*visit)(void*, int), void* context) const {
  SpatialHash::Range runs[6];
  const int n = grid_.NeighbourRanges(x, z, runs);
  for (int k = 0; k < n; ++k)
    for (std::uint32_t i = runs[k].begin; i < runs[k].end; ++i) visit(context, items_[i].slot);
}

void CrowdGrid::VisitAlongRay(float ox, float oz, float dx, float dz, std::uint32_t mask, const float& best,
                              void (*visit)(void*, int), void* context) const {
  for (int slot : late_) visit(context, slot);
  if (items_.empty() || !(mask & layers_)) return;
  const float cell = grid_.cellSize();
  if (dx * dx + dz * dz < 1e-12f) {
    VisitAround(ox, oz, visit, context);
    return;
  }
  // Clip to the grid's cells, one cell wider all round.
  float t0 = 0, t1 = best;
  const float lo[2] = {(cellMin_[0] - 1) * cell, (cellMin_[1] - 1) * cell};
  const float hi[2] = {(cellMax_[0] + 2) * cell, (cellMax_[1] + 2) * cell};
  const float o[2] = {ox, oz}, d[2] = {dx, dz};
  for (int k = 0; k < 2; ++k) {
    if (std::fabs(d[k]) < 1e-9f) {
      if (o[k] < lo[k] || o[k] > hi[k]) return;
      continue;
    }
    float a = (lo[k] - o[k]) / d[k], b = (hi[k] - o[k]) / d[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  if (t0 > t1) return;
  // Cell by cell (Amanatides and Woo).
  int c[2];
  float next[2], delta[2];
  int step[2];
  for (int k = 0; k < 2; ++k) {
    const float at = o[k] + d[k] * t0;
    c[k] = grid_.CellOf(at);
    if (std::fabs(d[k]) < 1e-9f) {
      step[k] = 0;
      next[k] = delta[k] = std::numeric_limits<float>::infinity();
      continue;
    }
    step[k] = d[k] > 0 ? 1 : -1;
    const float boundary = (static_cast<float>(c[k]) + (d[k] > 0 ? 1.0f : 0.0f)) * cell;
    next[k] = t0 + (boundary - at) / d[k];
    delta[k] = cell / std::fabs(d[k]);
  }
  float t = t0;
  while (t <= std::min(t1, best)) {
    VisitAround((static_cast<float>(c[0]) + 0.5f) * cell, (static_cast<float>(c[1]) + 0.5f) * cell, visit, context);
    const int k = next[0] < next[1] ? 0 : 1;
    t = next[k];
    next[k] += delta[k];
    c[k] += step[k];
  }
}

}  // namespace engine
