#include "engine/nav/nav_tile_check.h"

#include <DetourNavMesh.h>

#include <cmath>
#include <cstring>

namespace engine {
namespace {

// Far beyond any city: a header that claims more is damaged, and the sums below cannot overflow.
constexpr int kMostItems = 1 << 20;

template <typename T>
T At(const unsigned char* base, std::size_t offset, int index) {
  T value;
  std::memcpy(&value, base + offset + sizeof(T) * static_cast<std::size_t>(index), sizeof value);
  return value;
}

// Far beyond any city, and small enough that squared distances across it stay finite: Detour
// finds a polygon's nearest edge by comparing them, and finds none if they are all infinite.
constexpr float kFarthest = 1e6f;

bool InReach(float v) { return std::fabs(v) <= kFarthest; }  // false for NaN too

bool InReach(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!InReach(v[i])) return false;
  return true;
}

std::size_t Aligned(std::size_t bytes) { return (bytes + 3) & ~std::size_t{3}; }

}  // namespace

bool NavTileIsSound(const unsigned char* data, std::size_t size, std::string& why) {
  if (!data || size < sizeof(dtMeshHeader)) {
    why = "is shorter than a tile header";
    return false;
  }
  dtMeshHeader h;
  std::memcpy(&h, data, sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) {
    why = "is not a tile of this navigation format";
    return false;
  }
  const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                        h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
  for (int c : counts)
    if (c < 0 || c > kMostItems) {
      why = "has a count out of range";
      return false;
    }
  if (h.polyCount == 0 || h.vertCount < 3 || h.detailMeshCount != h.polyCount || h.offMeshConCount != 0 ||
      h.offMeshBase != h.polyCount) {
    why = "has counts that do not agree";
    return false;
  }
  if (!InReach(h.bmin, 3) || !InReach(h.bmax, 3) || !std::isfinite(h.bvQuantFactor) || h.bvQuantFactor <= 0 ||
      h.bmax[0] <= h.bmin[0] || h.bmax[2] <= h.bmin[2] || h.bmax[1] < h.bmin[1]) {
    why = "has bounds that are not a box";
    return false;
  }

  // The layout Detour reads the sections in, each padded to four bytes.
  const std::size_t verts = Aligned(sizeof(dtMeshHeader));
  const std::size_t polys = verts + Aligned(sizeof(float) * 3 * static_cast<std::size_t>(h.vertCount));
  const std::size_t links = polys + Aligned(sizeof(dtPoly) * static_cast<std::size_t>(h.polyCount));
  const std::size_t details = links + Aligned(sizeof(dtLink) * static_cast<std::size_t>(h.maxLinkCount));
  const std::size_t detailVerts = details + Aligned(sizeof(dtPolyDetail) * static_cast<std::size_t>(h.detailMeshCount));
  const std::size_t detailTris = detailVerts + Aligned(sizeof(float) * 3 * static_cast<std::size_t>(h.detailVertCount));
  const std::size_t bvNodes = detailTris + Aligned(4 * static_cast<std::size_t>(h.detailTriCount));
  const std::size_t end = bvNodes + Aligned(sizeof(dtBVNode) * static_cast<std::size_t>(h.bvNodeCount));
  if (end > size) {
    why = "is shorter than its counts say";
    return false;
  }

  const auto inReach = [&](std::size_t offset, int count) {
    for (int i = 0; i < count; ++i)
      if (!InReach(At<float>(data, offset, i))) return false;
    return true;
  };
  if (!inReach(verts, 3 * h.vertCount) || !inReach(detailVerts, 3 * h.detailVertCount)) {
    why = "has a vertex out of reach";
    return false;
  }
  // Links are Detour's own to fill in when it takes the tile; each polygon needs one per edge.
  long linksNeeded = 0;
  for (int p = 0; p < h.polyCount; ++p) {
    const dtPoly poly = At<dtPoly>(data, polys, p);
    if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON || poly.getType() != DT_POLYTYPE_GROUND) {
      why = "has a polygon of no usable shape";
      return false;
    }
    linksNeeded += poly.vertCount;
    for (int v = 0; v < poly.vertCount; ++v) {
      const unsigned short nei = poly.neis[v];
      if (poly.verts[v] >= h.vertCount || (!(nei & DT_EXT_LINK) && nei > h.polyCount)) {
        why = "has a polygon that points outside the tile";
        return false;
      }
    }
    const dtPolyDetail d = At<dtPolyDetail>(data, details, p);
    // A point's nearest spot on a polygon is sought on its detail triangles: Detour assumes one.
    if (d.triCount == 0 || static_cast<long>(d.vertBase) + d.vertCount > h.detailVertCount ||
        static_cast<long>(d.triBase) + d.triCount > h.detailTriCount) {
      why = "has a detail mesh that points outside the tile";
      return false;
    }
    bool outlined = false;
    for (int t = 0; t < d.triCount; ++t) {
      const unsigned char* tri = data + detailTris + 4 * (static_cast<std::size_t>(d.triBase) + t);
      // Each edge has two bits of flags; the low one marks an edge on the polygon's outline.
      outlined = outlined || (tri[3] & 0x15) != 0;
      for (int k = 0; k < 3; ++k)
        if (tri[k] >= poly.vertCount + d.vertCount) {
          why = "has a detail triangle that points outside its polygon";
          return false;
        }
      // Detour looks for the nearest edge of a triangle and counts on finding one.
      if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2]) {
        why = "has a detail triangle with two corners in one place";
        return false;
      }
    }
    // A point off the polygon is brought to its nearest outline edge: Detour counts on one.
    if (!outlined) {
      why = "has a detail mesh with no edge on its polygon's outline";
      return false;
    }
  }
  if (linksNeeded > h.maxLinkCount) {
    why = "has too few links for its polygons";
    return false;
  }
  // The tree is walked in order: a leaf names a polygon, an inner node skips its subtree.
  for (int n = 0; n < h.bvNodeCount; ++n) {
    const dtBVNode node = At<dtBVNode>(data, bvNodes, n);
    if (node.i >= 0 ? node.i >= h.polyCount : static_cast<long>(n) - node.i > h.bvNodeCount) {
      why = "has a bounding-volume node that points outside the tree";
      return false;
    }
  }
  why.clear();
  return true;
}

}  // namespace engine
