// Private to engine/nav: the polygons that lead an agent to its target, and the agent's place in
// the first of them. It keeps the contract of Detour's path corridor (a move slides along the
// mesh and shortens or lengthens the corridor; the position keeps to the mesh's height) and gives
// the same results to the bit, for less work in the common frames:
//   - a step that ends inside the first polygon needs no search of the mesh, and on a level
//     polygon (the ground of a city) no height query either;
//   - a step into a neighbour of the first polygon, or against its walls with no neighbour within
//     reach, is settled from that polygon's edges, as the search's first ring would settle it.
// Any other step takes Detour's own surface search. The corners are Detour's straightened path,
// pulled through portals the corridor keeps from one call to the next (a portal is read from the
// mesh once per corridor, not once per call); a corridor through anything but the ground
// polygons of one tile takes Detour's own.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <vector>

namespace engine {

class alignas(64) PathCorridor {
 public:
  /// Holds at most `maxPath` polygons; the only allocation. [Limit: >= 1]
  explicit PathCorridor(int maxPath);

  /// One polygon, `ref`, with the agent and the target both at `pos`. Call it whenever the mesh
  /// changes: the polygon kept for the shortcut is forgotten here.
  void Reset(dtPolyRef ref, const float* pos);
  /// Follows `path` (its first polygon holds the agent, its last `target`); cut to capacity.
  void SetCorridor(const float* target, const dtPolyRef* path, int n);
  /// The straightened path from the agent on: up to `maxCorners` corners, those within a
  /// centimetre of the agent left out. Returns how many.
  int FindCorners(float* verts, unsigned char* flags, dtPolyRef* polys, int maxCorners, const dtNavMeshQuery& query);
  /// Moves the agent toward `npos` along the mesh's surface (sliding along walls) and puts it
  /// at the mesh's height; the polygons it walked through become the corridor's start.
  void MovePosition(const float* npos, const dtNavMeshQuery& query, const dtQueryFilter& filter);

  /// Where the path and its portals begin (the corners read them): the buffers are never
  /// reallocated, so the addresses may be kept to ask the processor for them ahead.
  const void* pathBuffer() const { return path_.data(); }
  const void* portalBuffer() const { return portals_.data(); }

  const float* pos() const { return pos_; }
  const float* target() const { return target_; }
  dtPolyRef firstPoly() const { return first_; }
  const dtPolyRef* path() const { return path_.data(); }
  int pathCount() const { return count_; }

 private:
  /// Reads the first polygon's outline and whether it is level.
  void LoadFirst(const dtNavMesh& mesh);
  /// Whether (x, z) of `p` lies in the first polygon, as Detour's crossing test says: settled
  /// by the edges' lines when it is clearly inside, by that test itself near an edge.
  bool InsideFirst(const float* p) const;
  /// Where Detour's surface search would end a step to `npos` from inside the first polygon, if
  /// it ends within the polygon's first ring of neighbours (or at its walls); false otherwise.
  bool StepNearFirst(const float* npos, const dtNavMesh& mesh, const dtQueryFilter& filter, float* result,
                     dtPolyRef* visited, int& nvisited) const;
  /// Detour's straight path from the agent to the target, from the kept portals; false (and
  /// nothing kept that matters) where the corridor leaves the common case.
  bool StraightPath(const dtNavMeshQuery& query, float* verts, unsigned char* flags, dtPolyRef* refs, int maxVerts,
                    int& n);
  /// The portal from path_[i] to path_[i + 1] as its two ends (read once, then kept); false
  /// if it is not an edge between two ground polygons of the first polygon's tile.
  bool Portal(int i, const dtNavMesh& mesh, const float*& left, const float*& right);
  /// Puts the polygons a move walked through at the corridor's start, as Detour's corridor
  /// does, and keeps the portals of the part of the path that stays.
  void MergeStart(const dtPolyRef* visited, int nvisited);
  /// Forgets the portals from index `from` on.
  void ForgetPortals(int from);

  // What a step inside the first polygon reads comes first, in the object's first two cache
  // lines (the crowd's pass asks for those ahead of each agent).
  dtPolyRef first_ = 0;  // path_[0], or 0 with an empty path
  int count_ = 0;
  // The first polygon, as last read from the mesh (0: nothing read since the last reset).
  dtPolyRef shapeRef_ = 0;
  int shapeVerts_ = 0;
  bool level_ = false;  // every vertex of its detail triangles at the very same height
  // The first polygon appears nowhere else in the path: a move inside it leaves the path as it is.
  bool startUnique_ = false;
  float levelY_ = 0;
  float pos_[3] = {0, 0, 0};
  float planes_[DT_VERTS_PER_POLYGON * 3] = {};  // per edge: inward normal (x, z) and offset
  float shape_[DT_VERTS_PER_POLYGON * 3] = {};
  const dtMeshTile* shapeTile_ = nullptr;  // null: not a ground polygon of the mesh
  const dtPoly* shapePoly_ = nullptr;
  float target_[3] = {0, 0, 0};
  // The target as Detour clamps it to the last polygon, for endRef_ (0: not yet).
  dtPolyRef endRef_ = 0;
  float end_[3] = {0, 0, 0};
  std::vector<dtPolyRef> path_;
  // portals_[i]: the portal from path_[i] to path_[i + 1], as the indices of its two vertices in
  // the first polygon's tile (low and high half), or kUnknownPortal.
  std::vector<std::uint32_t> portals_;
};

}  // namespace engine
