// Bakes kept on disk: a file gives back exactly the mesh of the inputs it was baked from; a
// file of other inputs, damaged, cut short or holding a tile that would lead Detour outside
// its bytes is refused with a log line, and the city is baked again.
#include <DetourNavMesh.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/nav/nav_bake_cache.h"
#include "engine/core/file_write.h"
#include "engine/nav/nav_bake_store.h"
#include "engine/nav/nav_mesh_bake.h"
#include "engine/nav/nav_tile_check.h"

namespace engine {
namespace {

// A square centred on the origin: a half of 15 gives 30 by 30. Each half makes a key of its own,
// which the folder test uses to fill the folder with separate files.
NavMeshBakeSettings Area(float half) {
  NavMeshBakeSettings s;
  s.boundsMin = {-half, 0, -half};
  s.boundsMax = {half, 0, half};
  return s;
}

// The shift moves only the first box, along x. A shift of 0.01 is enough to change the key, and
// one of 3 gives a mesh that compares unequal.
std::vector<NavMeshObstacleBox> TwoBuildings(float shift = 0) {
  return {{{-5 + shift, 4, 0}, {3, 4, 3}, 0}, {{6, 4, 5}, {2, 4, 4}, 20}};
}

// Asks for an uncached bake, to serve as the reference that files and cached results are compared
// with. A failed bake is reported but does not stop the caller, which then gets whatever was
// filled in.
CachedNavBake Baked(const NavMeshBakeSettings& s, const std::vector<NavMeshObstacleBox>& boxes) {
  CachedNavBake bake;
  std::string error;
  EXPECT_TRUE(BakeNavMeshData(s, boxes, bake, error, {.cached = false})) << error;
  return bake;
}

// A file that cannot be opened reads as no bytes, so a missing file shows up as a failed
// comparison and not as an error here.
std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the bytes are written out before the next step opens the file.
void WriteAll(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives each test an empty folder and an empty memory cache, and gathers the log lines that are
// not Info. The navmesh folder itself is not made here, so a test can first put a file or a link
// in its way. The process id in the name keeps test processes running side by side apart.
class NavBakeStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("throng-navmesh-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    SetNavBakeFolder((folder_ / "navmesh").string());
    // A bake still held in memory from an earlier test could answer in place of the file.
    ClearNavBakeCache();
    sink_ = Log::AddSink([this](LogLevel level, std::string_view m) {
      if (level != LogLevel::Info) lines_.emplace_back(m);
    });
  }
  void TearDown() override {
    // The sink writes to this fixture's lines_, so it has to go before the fixture does.
    Log::RemoveSink(sink_);
    SetNavBakeFolder("");
    ClearNavBakeCache();
    std::filesystem::remove_all(folder_);
  }

  const NavMeshBakeSettings settings_ = Area(15);
  const std::vector<NavMeshObstacleBox> boxes_ = TwoBuildings();
  // Built from the two members above, so it must stay declared after them: members are initialised
  // in the order of declaration.
  const NavBakeKey key_ = MakeNavBakeKey(settings_, boxes_);
  std::filesystem::path folder_;
  std::vector<std::string> lines_;
  int sink_ = 0;
};

TEST_F(NavBakeStoreTest, AFileGivesBackTheBakeOfItsInputsOnly) {
  const CachedNavBake bake = Baked(settings_, boxes_);
  const std::vector<unsigned char> bytes = SerializeStoredNavBake(key_, bake);
  std::string why;
  const std::optional<CachedNavBake> back = ParseStoredNavBake(bytes, key_, why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(*back, bake);
  EXPECT_EQ(back->polygons, bake.polygons);
  // One building a centimetre over is another city.
  EXPECT_FALSE(ParseStoredNavBake(bytes, MakeNavBakeKey(settings_, TwoBuildings(0.01f)), why));
  EXPECT_EQ(why, "was baked from other inputs");
}

TEST_F(NavBakeStoreTest, ADamagedFileIsRefusedWithItsReason) {
  const std::vector<unsigned char> good = SerializeStoredNavBake(key_, Baked(settings_, boxes_));
  // The mesh follows the magic, the format, the key and its length, the polygon count, the
  // mesh's length and its checksum.
  const std::size_t dataAt = 8 + 4 + 4 + 4 * key_.words.size() + 4 + 4 + 8;
  // Byte 8 is the first of the format, right after the magic. A cut to 20 bytes leaves 4 past the
  // 16 that come before the key's words, so one word of the key remains. Reasons are compared in
  // full, which also fixes the order of the checks: a file cut inside the key counts as one of
  // other inputs, not as cut short.
  const struct {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> damage;
    const char* reason;
  } cases[] = {
      {"empty", [](auto& b) { b.clear(); }, "is not a stored navigation mesh"},
      {"another file", [](auto& b) { b[0] = '{'; }, "is not a stored navigation mesh"},
      {"the format of one tile only", [](auto& b) { b[8] = 1; }, "is of another format"},
      {"a later format", [](auto& b) { b[8] = 3; }, "is of another format"},
      {"cut inside the key", [](auto& b) { b.resize(20); }, "was baked from other inputs"},
      {"cut inside the mesh", [&](auto& b) { b.resize(dataAt + 10); }, "is cut short or has bytes past its end"},
      {"a byte past the end", [](auto& b) { b.push_back(0); }, "is cut short or has bytes past its end"},
      {"a mesh byte flipped", [&](auto& b) { b[dataAt + 200] ^= 0x10; }, "is damaged (its checksum does not match)"},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> bytes = good;
    c.damage(bytes);
    std::string why;
    EXPECT_FALSE(ParseStoredNavBake(bytes, key_, why)) << c.what;
    EXPECT_EQ(why, c.reason) << c.what;
  }
}

/// Offsets of a tile's sections, as Detour lays them out.
struct Layout {
  // The sections lie in the order header, vertices, polygons, links, detail meshes, detail
  // vertices, detail triangles, tree nodes. Their sizes come from the counts in the header, so the
  // offsets hold only for a tile whose counts are still right.
  explicit Layout(const std::vector<unsigned char>& d) {
    std::memcpy(&h, d.data(), sizeof h);
    // Rounds up to a multiple of 4: 13 becomes 16 and 12 stays 12.
    const auto align = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
    polys = align(sizeof h) + align(12 * static_cast<std::size_t>(h.vertCount));
    details = polys + align(sizeof(dtPoly) * h.polyCount) + align(sizeof(dtLink) * h.maxLinkCount);
    detailTris = details + align(sizeof(dtPolyDetail) * h.detailMeshCount) + align(12 * h.detailVertCount);
    bvNodes = detailTris + align(4 * static_cast<std::size_t>(h.detailTriCount));
  }
  dtMeshHeader h;
  std::size_t polys, details, detailTris, bvNodes;
};

// Copies the value out, changes it and copies it back, so the bytes need no alignment for T.
// Callers must name T, as it cannot be deduced from a lambda, and must leave sizeof(T) bytes from
// `at` on, since nothing here checks the range.
template <typename T>
void Edit(std::vector<unsigned char>& d, std::size_t at, const std::function<void(T&)>& change) {
  T value;
  std::memcpy(&value, d.data() + at, sizeof value);
  change(value);
  std::memcpy(d.data() + at, &value, sizeof value);
}

TEST_F(NavBakeStoreTest, ATileThatPointsOutsideItselfIsNeverLoaded) {
  const CachedNavBake good = Baked(settings_, boxes_);
  std::string why;
  ASSERT_EQ(good.tiles.size(), 1u);
  ASSERT_TRUE(NavTileIsSound(good.tiles[0].data(), good.tiles[0].size(), why)) << why;
  // Taken from the undamaged tile. The faults overwrite bytes in place and never move a section,
  // so these offsets fit every damaged copy.
  const Layout l(good.tiles[0]);
  // One case below edits the second tree node, so there must be at least two.
  ASSERT_GT(l.h.bvNodeCount, 1);
  // Each fault breaks one rule that Detour relies on when it follows a tile's indices. A polygon
  // has at most six corners. In a tree node a negative i is the number of nodes to skip and any
  // other i is a polygon index, so a root with -(count + 1) leads one past the end of the tree.
  const struct {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> fault;
  } cases[] = {
      {"another format", [](auto& d) { Edit<dtMeshHeader>(d, 0, [](auto& h) { h.version += 1; }); }},
      {"more polygons than bytes",
       [](auto& d) {
         // The three counts are raised together so that they still agree with each other; what
         // contradicts them is the number of bytes in the tile.
         Edit<dtMeshHeader>(d, 0, [](auto& h) { h.polyCount = h.detailMeshCount = h.offMeshBase = 1 << 19; });
       }},
      {"a negative count", [](auto& d) { Edit<dtMeshHeader>(d, 0, [](auto& h) { h.detailTriCount = -4; }); }},
      {"bounds that are no number",
       [](auto& d) { Edit<dtMeshHeader>(d, 0, [](auto& h) { h.bmax[0] = std::numeric_limits<float>::quiet_NaN(); }); }},
      {"a vertex so far out that distances to it overflow",
       [](auto& d) { Edit<float>(d, (sizeof(dtMeshHeader) + 3) & ~std::size_t{3}, [](auto& x) { x = 1e30f; }); }},
      {"a polygon vertex past the vertices",
       [&](auto& d) {
         // Vertex indices run from 0 to vertCount - 1, so vertCount is the first one outside.
         Edit<dtPoly>(d, l.polys, [&](auto& p) { p.verts[1] = static_cast<unsigned short>(l.h.vertCount); });
       }},
      {"a neighbour past the polygons",
       [&](auto& d) {
         // Detour stores a neighbour as its index plus one, with 0 for none. polyCount therefore
         // still names the last polygon, and polyCount + 1 is the first value out of range.
         Edit<dtPoly>(d, l.polys, [&](auto& p) { p.neis[0] = static_cast<unsigned short>(l.h.polyCount + 1); });
       }},
      {"a polygon of seven sides", [&](auto& d) { Edit<dtPoly>(d, l.polys, [](auto& p) { p.vertCount = 7; }); }},
      {"a detail mesh past the triangles",
       [&](auto& d) {
         // The first triangle past the end, so even a detail mesh of a single triangle would read
         // outside its section.
         Edit<dtPolyDetail>(d, l.details, [&](auto& p) { p.triBase = static_cast<unsigned>(l.h.detailTriCount); });
       }},
      {"a polygon with no detail triangles",
       [&](auto& d) { Edit<dtPolyDetail>(d, l.details, [](auto& p) { p.triCount = 0; }); }},
      {"a detail triangle folded to a point", [&](auto& d) { std::memset(d.data() + l.detailTris, 0, 3); }},
      {"a detail mesh with no edge on the outline",
       [&](auto& d) {
         const dtPolyDetail first = [&] {
           dtPolyDetail p;
           std::memcpy(&p, d.data() + l.details, sizeof p);
           return p;
         }();
         // A detail triangle takes 4 bytes: three corners, then flags for the edges that lie on
         // the polygon's outline. Clearing the flags of all the first polygon's triangles leaves
         // it without an outline edge.
         for (unsigned t = 0; t < first.triCount; ++t) d[l.detailTris + 4 * (first.triBase + t) + 3] = 0;
       }},
      {"a tree node that skips past the tree",
       [&](auto& d) { Edit<dtBVNode>(d, l.bvNodes, [&](auto& n) { n.i = -(l.h.bvNodeCount + 1); }); }},
      {"a tree leaf past the polygons",
       [&](auto& d) { Edit<dtBVNode>(d, l.bvNodes + sizeof(dtBVNode), [&](auto& n) { n.i = l.h.polyCount; }); }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so faults do not add up and a refusal belongs to the one fault
    // made here.
    CachedNavBake bad = good;
    c.fault(bad.tiles[0]);
    EXPECT_FALSE(NavTileIsSound(bad.tiles[0].data(), bad.tiles[0].size(), why)) << c.what;
    // Its checksum is right: only the check of the tile itself stands between it and Detour.
    EXPECT_FALSE(ParseStoredNavBake(SerializeStoredNavBake(key_, bad), key_, why)) << c.what;
    // rfind from position 0 tests for a prefix: the store puts these words in front of the reason,
    // which may differ from case to case.
    EXPECT_EQ(why.rfind("holds a mesh that ", 0), 0u) << c.what << ": " << why;
  }
}

TEST_F(NavBakeStoreTest, AGridOfTilesIsReadBackWholeAndATileOutOfItsPlaceIsRefused) {
  NavMeshBakeSettings tiled = settings_;
  tiled.tileCells = 32;
  const NavBakeKey key = MakeNavBakeKey(tiled, boxes_);
  const CachedNavBake good = Baked(tiled, boxes_);
  // The cases below reach into tiles 0, 1 and 2, and a grid needs more than one tile to have
  // places to mix up.
  ASSERT_GT(good.tiles.size(), 4u);
  ASSERT_GT(good.tileSize, 0);
  std::string why;
  const std::optional<CachedNavBake> back = ParseStoredNavBake(SerializeStoredNavBake(key, good), key, why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(*back, good);

  const auto header = [](std::vector<unsigned char>& tile, const std::function<void(dtMeshHeader&)>& change) {
    Edit<dtMeshHeader>(tile, 0, change);
  };
  // Some faults break more than one rule, and the exact reason shows which check comes first. A
  // tile put in twice can also upset the polygon total, yet it must be reported as two tiles in
  // one place.
  const struct {
    const char* what;
    std::function<void(CachedNavBake&)> fault;
    const char* reason;
  } cases[] = {
      {"no tiles", [](auto& b) { b.tiles.clear(); }, "has a grid of tiles that is not one"},
      {"two tiles and no grid", [](auto& b) { b.tileSize = 0; }, "has a grid of tiles that is not one"},
      {"a grid of no number", [](auto& b) { b.tileSize = std::numeric_limits<float>::quiet_NaN(); },
       "has a grid of tiles that is not one"},
      {"a tile named for another place", [&](auto& b) { header(b.tiles[1], [](auto& h) { h.x += 1; }); },
       "holds a tile outside its place in the grid"},
      {"a tile far out of the grid", [&](auto& b) { header(b.tiles[1], [](auto& h) { h.y = 1 << 30; }); },
       "holds a tile outside its place in the grid"},
      {"a tile of a negative place", [&](auto& b) { header(b.tiles[0], [](auto& h) { h.x = -1; }); },
       "holds a tile outside its place in the grid"},
      {"a tile twice", [](auto& b) { b.tiles.push_back(b.tiles[0]); }, "holds two tiles in one place of the grid"},
      {"a polygon count not the tiles'", [](auto& b) { b.polygons += 1; },
       "has a polygon count that is not its tiles'"},
      {"a damaged tile", [&](auto& b) { header(b.tiles[2], [](auto& h) { h.polyCount = -1; }); },
       "holds a mesh that has a count out of range"},
  };
  for (const auto& c : cases) {
    CachedNavBake bad = good;
    c.fault(bad);
    EXPECT_FALSE(ParseStoredNavBake(SerializeStoredNavBake(key, bad), key, why)) << c.what;
    EXPECT_EQ(why, c.reason) << c.what;
  }
}

TEST_F(NavBakeStoreTest, ABakeIsReadBackAtTheNextStartAndADamagedFileIsBakedAgain) {
  CachedNavBake baked;
  std::string error;
  // This first bake leaves its result both in memory and in the file, which is why the memory is
  // cleared before each later bake that should read the file.
  ASSERT_TRUE(BakeNavMeshData(settings_, boxes_, baked, error));
  CachedNavBake out;
  const std::string file = StoredNavBakePath((folder_ / "navmesh").string(), key_);
  ASSERT_TRUE(std::filesystem::exists(file));

  // What a new process finds is the file: another city's sound mesh put under this key is
  // what comes back, so nothing was baked.
  const CachedNavBake other = Baked(Area(15), TwoBuildings(3));
  // The two meshes must differ, or the result below could not tell a read file from a new bake.
  ASSERT_NE(other, baked);
  WriteAll(file, SerializeStoredNavBake(key_, other));
  ClearNavBakeCache();
  ASSERT_TRUE(BakeNavMeshData(settings_, boxes_, out, error));
  EXPECT_EQ(out, other);
  EXPECT_TRUE(lines_.empty());

  // A damaged file costs one line, and the bake it is replaced with.
  std::vector<unsigned char> damaged = ReadAll(file);
  // Half the length still reaches past the key, so the refusal is for being cut short and not for
  // other inputs.
  damaged.resize(damaged.size() / 2);
  WriteAll(file, damaged);
  ClearNavBakeCache();
  ASSERT_TRUE(BakeNavMeshData(settings_, boxes_, out, error));
  EXPECT_EQ(out, baked);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_NE(lines_[0].find("is cut short"), std::string::npos) << lines_[0];
  // The new bake has also replaced the damaged file, byte for byte what serializing the first one
  // gives, so the next start reads it without a complaint.
  EXPECT_EQ(ReadAll(file), SerializeStoredNavBake(key_, baked));
}

TEST_F(NavBakeStoreTest, OnlyTheNewestBakesStayInTheFolder) {
  // Every pass has another area and so a key and a file of its own, three more than the folder may
  // keep.
  for (int i = 0; i < kStoredNavBakes + 3; ++i) {
    CachedNavBake out;
    std::string error;
    ASSERT_TRUE(BakeNavMeshData(Area(10.0f + static_cast<float>(i)), {}, out, error));
  }
  // Only the extension counts: a leftover such as x.navmesh.tmp12 has the extension .tmp12 and is
  // not taken for a bake.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder_ / "navmesh"))
    files += e.path().extension() == ".navmesh";
  EXPECT_EQ(files, kStoredNavBakes);
  // The newest is among them.
  EXPECT_TRUE(std::filesystem::exists(
      StoredNavBakePath((folder_ / "navmesh").string(), MakeNavBakeKey(Area(10.0f + kStoredNavBakes + 2), {}))));
}

TEST_F(NavBakeStoreTest, AFolderThatCannotBeWrittenCostsALineAndNotTheBake) {
  std::filesystem::create_directories(folder_);
  // A plain file at the folder's path makes creating the folder fail whatever rights the user has,
  // root included, so the test does not depend on who runs it.
  std::ofstream(folder_ / "navmesh") << "a file where the folder should be";
  CachedNavBake out;
  std::string error;
  ASSERT_TRUE(BakeNavMeshData(settings_, boxes_, out, error));
  // Keeping the bake is a side step: the caller still gets a mesh with polygons and a true result.
  EXPECT_GT(out.polygons, 0);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_NE(lines_[0].find("could not be kept"), std::string::npos) << lines_[0];
  EXPECT_NE(lines_[0].find("its folder " + (folder_ / "navmesh").string() + " could not be made (Not a directory)"),
            std::string::npos)
      << "the reason: " << lines_[0];
}

TEST_F(NavBakeStoreTest, ALinkPlantedAtTheTemporaryIsNotFollowedAndDeadWritersTemporariesGo) {
  const std::filesystem::path navmesh = folder_ / "navmesh";
  std::filesystem::create_directories(navmesh);
  const std::string file = StoredNavBakePath(navmesh.string(), key_);
  std::ofstream(folder_ / "target") << "the target's own bytes";
  // The link sits at the very name this process will use for its temporary, so a writer that
  // simply opened that name would write into the target.
  std::filesystem::create_symlink(folder_ / "target", TemporaryName(file));
  std::ofstream(navmesh / "0123456789abcdef.navmesh.tmp999999999") << "half a mesh";
  SetNavBakeFolder(navmesh.string());  // as a new start does
  // Gone as soon as the folder is set, before any bake has run.
  EXPECT_FALSE(std::filesystem::exists(navmesh / "0123456789abcdef.navmesh.tmp999999999"));

  CachedNavBake out;
  std::string error;
  ASSERT_TRUE(BakeNavMeshData(settings_, boxes_, out, error));
  std::ifstream target(folder_ / "target");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "the target's own bytes");
  // The bake has to arrive under its final name as well: an untouched target alone would also be
  // seen if nothing had been written.
  EXPECT_EQ(ReadAll(file), SerializeStoredNavBake(key_, Baked(settings_, boxes_)));
  // The message is only put together when the check fails, so lines_[0] is not read while the list
  // is empty.
  EXPECT_TRUE(lines_.empty()) << lines_[0];
}

}  // namespace
}  // namespace engine
