// A uniform grid of square cells over the ground plane (x, z), folded into a power-of-two table
// of buckets and rebuilt from scratch whenever its points move: a counting sort, so a rebuild
// and a neighbour lookup cost the same per point whatever the crowd's size, and the buffers are
// reused (no allocation once they have reached the crowd's size).
//
// The table is a window of cells repeated over the plane (a cell's bucket is its coordinates
// modulo the window), so the points of neighbouring cells lie near each other in order(): a
// scan of a crowd's neighbourhoods reads memory mostly in sequence. Cells a window apart share
// a bucket: a bucket's points are candidates, and the caller tests them. Within a bucket the
// points keep the order of their indices, so scans are repeatable.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class SpatialHash {
 public:
  explicit SpatialHash(float cellSize) : cell_(cellSize), inverseCell_(1.0f / cellSize) {}

  float cellSize() const { return cell_; }
  /// Takes effect at the next Build.
  void SetCellSize(float cellSize) {
    cell_ = cellSize;
    inverseCell_ = 1.0f / cellSize;
  }
  int CellOf(float v) const { return static_cast<int>(std::floor(v * inverseCell_)); }

  /// Files points 0..count-1; `place(i, x, z)` gives point i and returns false to leave it out.
  /// Afterwards order() lists the filed points by bucket.
  template <class Place>
  void Build(std::size_t count, Place&& place) {
    // Twice as many buckets as points, so that most buckets hold one cell.
    int bits = 6;
    while ((std::size_t{1} << bits) < count * 2) ++bits;
    const std::uint32_t size = 1u << bits;
    columnBits_ = (bits + 1) / 2;
    columnMask_ = (1u << columnBits_) - 1;
    rowMask_ = (1u << (bits - columnBits_)) - 1;
    start_.assign(size + 1, 0);
    bucketOf_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      float x = 0, z = 0;
      if (!place(i, x, z)) {
        bucketOf_[i] = kLeftOut;
        continue;
      }
      bucketOf_[i] = BucketOfCell(CellOf(x), CellOf(z));
      ++start_[bucketOf_[i] + 1];
    }
    for (std::uint32_t b = 0; b < size; ++b) start_[b + 1] += start_[b];
    order_.resize(start_[size]);
    fill_.assign(start_.begin(), start_.end() - 1);
    for (std::size_t i = 0; i < count; ++i)
      if (bucketOf_[i] != kLeftOut) order_[fill_[bucketOf_[i]]++] = static_cast<std::uint32_t>(i);
  }

  /// The filed points, by bucket; NeighbourRanges counts positions in this list.
  const std::vector<std::uint32_t>& order() const { return order_; }

  /// A run of positions in order(): [begin, end).
  struct Range {
    std::uint32_t begin, end;
  };
  /// The points filed in the 3 x 3 cells around (x, z), as runs of order(): one per row of
  /// three cells, two where the row wraps around the window. Returns how many (at most 6).
  /// The window is at least 8 cells each way, so the nine cells have nine buckets.
  int NeighbourRanges(float x, float z, Range out[6]) const { return NeighbourRangesOfCell(CellOf(x), CellOf(z), out); }
  /// The same around the cell (cx, cz), for a caller that knows it.
  int NeighbourRangesOfCell(int cx, int cz, Range out[6]) const {
    const std::uint32_t column = static_cast<std::uint32_t>(cx) & columnMask_;
    int n = 0;
    for (int dz = -1; dz <= 1; ++dz) {
      const std::uint32_t row = (static_cast<std::uint32_t>(cz + dz) & rowMask_) << columnBits_;
      if (column == 0) {
        out[n++] = {start_[row], start_[row + 2]};
        out[n++] = {start_[row + columnMask_], start_[row + columnMask_ + 1]};
      } else if (column == columnMask_) {
        out[n++] = {start_[row + column - 1], start_[row + column + 1]};
        out[n++] = {start_[row], start_[row + 1]};
      } else {
        out[n++] = {start_[row + column - 1], start_[row + column + 2]};
      }
    }
    return n;
  }

 private:
  std::uint32_t BucketOfCell(int cx, int cz) const {
    return (static_cast<std::uint32_t>(cz) & rowMask_) << columnBits_ | (static_cast<std::uint32_t>(cx) & columnMask_);
  }

  static constexpr std::uint32_t kLeftOut = 0xffffffffu;
  float cell_, inverseCell_;
  int columnBits_ = 0;
  std::uint32_t columnMask_ = 0, rowMask_ = 0;
  std::vector<std::uint32_t> start_;  // bucket -> first position in order_
  std::vector<std::uint32_t> fill_;   // running fill position per bucket
  std::vector<std::uint32_t> bucketOf_;
  std::vector<std::uint32_t> order_;
};

}  // namespace engine
