// A uniform grid of square cells over the ground plane (x, z), hashed into a power-of-two table
// of buckets and rebuilt from scratch whenever its points move: a counting sort, so a rebuild
// and a neighbour lookup cost the same per point whatever the crowd's size, and the buffers are
// reused (no allocation once they have reached the crowd's size).
//
// Two cells may share a bucket: a bucket's points are candidates, and the caller tests them.
// Within a bucket the points keep the order of their indices, so scans are repeatable.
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
  int CellOf(float v) const { return static_cast<int>(std::floor(v * inverseCell_)); }

  std::uint32_t BucketOfCell(int cx, int cz) const {
    const std::uint32_t h = static_cast<std::uint32_t>(cx) * 73856093u ^ static_cast<std::uint32_t>(cz) * 19349663u;
    return h & mask_;
  }

  /// Files points 0..count-1; `place(i, x, z)` gives point i and returns false to leave it out.
  /// Afterwards order() lists the filed points by bucket.
  template <class Place>
  void Build(std::size_t count, Place&& place) {
    // Twice as many buckets as points, so that most buckets hold one cell.
    std::uint32_t size = 64;
    while (size < count * 2) size <<= 1;
    mask_ = size - 1;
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

  /// The filed points, by bucket; positions in this list are what begin() and end() count.
  const std::vector<std::uint32_t>& order() const { return order_; }
  std::uint32_t begin(std::uint32_t bucket) const { return start_[bucket]; }
  std::uint32_t end(std::uint32_t bucket) const { return start_[bucket + 1]; }

  /// The distinct buckets of the 3 x 3 cells around (x, z); returns how many (at most 9).
  int NeighbourBuckets(float x, float z, std::uint32_t out[9]) const {
    const int cx = CellOf(x), cz = CellOf(z);
    int n = 0;
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) {
        const std::uint32_t b = BucketOfCell(cx + dx, cz + dz);
        bool seen = false;
        for (int k = 0; k < n && !seen; ++k) seen = out[k] == b;
        if (!seen) out[n++] = b;
      }
    return n;
  }

 private:
  static constexpr std::uint32_t kLeftOut = 0xffffffffu;
  float cell_, inverseCell_;
  std::uint32_t mask_ = 0;
  std::vector<std::uint32_t> start_;  // bucket -> first position in order_
  std::vector<std::uint32_t> fill_;   // running fill position per bucket
  std::vector<std::uint32_t> bucketOf_;
  std::vector<std::uint32_t> order_;
};

}  // namespace engine
