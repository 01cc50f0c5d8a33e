#include "engine/nav/nav_bake_store.h"

#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "engine/core/file_read.h"
#include "engine/core/file_write.h"
#include "engine/core/log.h"
#include "engine/nav/nav_tile_check.h"

namespace engine {
namespace {

constexpr char kMagic[8] = {'T', 'H', 'R', 'N', 'A', 'V', 'M', 'S'};
// 2: a grid of tiles in place of a single one.
constexpr std::uint32_t kFormat = 2;
constexpr const char* kSuffix = ".navmesh";
// A city grown for 100,000 people bakes to some tens of MB; anything far larger is not one of ours.
constexpr std::size_t kMostFileBytes = std::size_t{512} << 20;
// Tiles of a grid: far more than any city has, and few enough to check against each other.
constexpr std::uint32_t kMostTiles = 1u << 20;
constexpr int kMostTileIndex = 1 << 12;

struct Folder {
  std::mutex mutex;
  std::string path;
};

// Built on first use, which the language makes thread-safe, so no static initialisation order
// matters.
Folder& TheFolder() {
  static Folder folder;
  return folder;
}

// 64-bit FNV-1a; an empty input gives the starting constant. It makes both the file names and the
// checksums, so a change here would leave stored files unfound.
std::uint64_t Fnv1a(const unsigned char* p, std::size_t n) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

void AppendBytes(std::vector<unsigned char>& out, const void* p, std::size_t n) {
  const std::size_t at = out.size();
  out.resize(at + n);
  // An empty vector may hand over a null pointer, which memcpy must not get even for zero bytes.
  if (n) std::memcpy(out.data() + at, p, n);
}

// Copies the value's bytes as they lie in memory, so `T` must be trivially copyable and its width
// fixes the layout; hence the casts to fixed-width types in SerializeStoredNavBake.
template <typename T>
void Append(std::vector<unsigned char>& out, const T& value) {
  AppendBytes(out, &value, sizeof value);
}

/// Reads the next `T` into `value`, or says there is not enough left.
template <typename T>
bool Take(std::span<const unsigned char>& in, T& value) {
  // Checked before anything is read, so a failed Take leaves both `in` and `value` as they were.
  // The copy goes through memcpy because the bytes need not be aligned for `T`.
  if (in.size() < sizeof value) return false;
  std::memcpy(&value, in.data(), sizeof value);
  in = in.subspan(sizeof value);
  return true;
}

/// Drops the oldest files beyond the limit, so that cities of many sizes do not pile up.
void Prune(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    // A temporary file ends in ".tmp" and a process id, so its extension differs and another
    // process's unfinished write is left alone.
    if (entry.path().extension() != kSuffix || !entry.is_regular_file(ec)) continue;
    files.emplace_back(entry.last_write_time(ec), entry.path());
  }
  if (static_cast<int>(files.size()) <= kStoredNavBakes) return;
  // Pairs sort by write time, then by path. Loading does not renew the write time, so a mesh read
  // at every start still ages from when it was written.
  std::sort(files.begin(), files.end());
  // With 10 files and a limit of 8, only i = 0 and i = 1 pass the test, so the two oldest go.
  for (std::size_t i = 0; i + kStoredNavBakes < files.size(); ++i) std::filesystem::remove(files[i].second, ec);
}

}  // namespace

void SetNavBakeFolder(std::string folder) {
  Folder& f = TheFolder();
  std::lock_guard lock(f.mutex);
  f.path = std::move(folder);
  // Writes a killed process left half done are of no use to anyone.
  if (!f.path.empty()) RemoveStaleTemporaries(f.path);
}

std::string NavBakeFolder() {
  Folder& f = TheFolder();
  std::lock_guard lock(f.mutex);
  return f.path;
}

std::vector<unsigned char> SerializeStoredNavBake(const NavBakeKey& key, const CachedNavBake& bake) {
  // The mesh: its grid, then each tile's size and bytes.
  std::vector<unsigned char> mesh;
  std::size_t bytes = 32;
  for (const std::vector<unsigned char>& t : bake.tiles) bytes += 4 + t.size();
  mesh.reserve(bytes);
  Append(mesh, bake.tileSize);
  for (float v : bake.origin) Append(mesh, v);
  Append(mesh, static_cast<std::uint32_t>(bake.tiles.size()));
  for (const std::vector<unsigned char>& t : bake.tiles) {
    Append(mesh, static_cast<std::uint32_t>(t.size()));
    AppendBytes(mesh, t.data(), t.size());
  }
  std::vector<unsigned char> out;
  out.reserve(sizeof kMagic + 32 + key.words.size() * 4 + mesh.size());
  AppendBytes(out, kMagic, sizeof kMagic);
  Append(out, kFormat);
  Append(out, static_cast<std::uint32_t>(key.words.size()));
  for (std::uint32_t w : key.words) Append(out, w);
  Append(out, static_cast<std::int32_t>(bake.polygons));
  Append(out, static_cast<std::uint32_t>(mesh.size()));
  Append(out, Fnv1a(mesh.data(), mesh.size()));
  AppendBytes(out, mesh.data(), mesh.size());
  return out;
}

namespace {

/// Whether a tile of a grid lies where its header says: at a place of its own in the grid, and
/// with bounds on the grid's lines, as Detour finds tiles by position.
bool InItsPlace(const CachedNavBake& bake, const dtMeshHeader& h, std::vector<std::uint64_t>& places) {
  if (h.x < 0 || h.y < 0 || h.x >= kMostTileIndex || h.y >= kMostTileIndex || h.layer != 0) return false;
  const float slack = bake.tileSize * 0.01f;
  const float x0 = bake.origin[0] + static_cast<float>(h.x) * bake.tileSize;
  const float z0 = bake.origin[2] + static_cast<float>(h.y) * bake.tileSize;
  if (!(std::fabs(h.bmin[0] - x0) <= slack && std::fabs(h.bmin[2] - z0) <= slack &&
        std::fabs(h.bmax[0] - x0 - bake.tileSize) <= slack && std::fabs(h.bmax[2] - z0 - bake.tileSize) <= slack))
    return false;
  places.push_back(static_cast<std::uint64_t>(h.x) << 32 | static_cast<std::uint32_t>(h.y));
  return true;
}

}  // namespace

std::optional<CachedNavBake> ParseStoredNavBake(std::span<const unsigned char> in, const NavBakeKey& key,
                                                std::string& why) {
  if (in.size() < sizeof kMagic || std::memcmp(in.data(), kMagic, sizeof kMagic) != 0) {
    why = "is not a stored navigation mesh";
    return std::nullopt;
  }
  in = in.subspan(sizeof kMagic);
  std::uint32_t format = 0, words = 0;
  if (!Take(in, format) || format != kFormat) {
    why = "is of another format";
    return std::nullopt;
  }
  if (!Take(in, words) || words != key.words.size() || in.size() / 4 < words) {
    why = "was baked from other inputs";
    return std::nullopt;
  }
  for (std::uint32_t w : key.words) {
    std::uint32_t stored = 0;
    Take(in, stored);
    if (stored != w) {
      why = "was baked from other inputs";
      return std::nullopt;
    }
  }
  std::int32_t polygons = 0;
  std::uint32_t size = 0;
  std::uint64_t checksum = 0;
  if (!Take(in, polygons) || !Take(in, size) || !Take(in, checksum) || in.size() != size) {
    why = "is cut short or has bytes past its end";
    return std::nullopt;
  }
  if (Fnv1a(in.data(), in.size()) != checksum) {
    why = "is damaged (its checksum does not match)";
    return std::nullopt;
  }
  CachedNavBake bake;
  std::uint32_t tiles = 0;
  if (!Take(in, bake.tileSize) || !Take(in, bake.origin[0]) || !Take(in, bake.origin[1]) || !Take(in, bake.origin[2]) ||
      !Take(in, tiles)) {
    why = "is cut short or has bytes past its end";
    return std::nullopt;
  }
  const bool grid = bake.tileSize != 0;
  if (tiles == 0 || tiles > kMostTiles || (!grid && tiles != 1) || !(bake.tileSize >= 0 && bake.tileSize <= 1e5f) ||
      !(std::fabs(bake.origin[0]) <= 1e6f) || !(std::fabs(bake.origin[1]) <= 1e6f) ||
      !(std::fabs(bake.origin[2]) <= 1e6f)) {
    why = "has a grid of tiles that is not one";
    return std::nullopt;
  }
  bake.tiles.reserve(std::min<std::size_t>(tiles, in.size() / 4));
  std::vector<std::uint64_t> places;
  long long polygonSum = 0;
  for (std::uint32_t i = 0; i < tiles; ++i) {
    std::uint32_t bytes = 0;
    if (!Take(in, bytes) || in.size() < bytes) {
      why = "is cut short or has bytes past its end";
      return std::nullopt;
    }
    std::string unsound;
    if (!NavTileIsSound(in.data(), bytes, unsound)) {
      why = "holds a mesh that " + unsound;
      return std::nullopt;
    }
    dtMeshHeader h;
    std::memcpy(&h, in.data(), sizeof h);
    if (grid && !InItsPlace(bake, h, places)) {
      why = "holds a tile outside its place in the grid";
      return std::nullopt;
    }
    polygonSum += h.polyCount;
    bake.tiles.emplace_back(in.begin(), in.begin() + bytes);
    in = in.subspan(bytes);
  }
  if (!in.empty()) {
    why = "is cut short or has bytes past its end";
    return std::nullopt;
  }
  std::sort(places.begin(), places.end());
  if (std::adjacent_find(places.begin(), places.end()) != places.end()) {
    why = "holds two tiles in one place of the grid";
    return std::nullopt;
  }
  if (polygons != polygonSum) {
    why = "has a polygon count that is not its tiles'";
    return std::nullopt;
  }
  bake.polygons = polygons;
  why.clear();
  return bake;
}

// The hash is padded to 16 hex digits: a hash of 255 gives "00000000000000ff.navmesh".
std::string StoredNavBakePath(const std::string& folder, const NavBakeKey& key) {
  const std::uint64_t h = Fnv1a(reinterpret_cast<const unsigned char*>(key.words.data()), key.words.size() * 4);
  char name[32];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
  return (std::filesystem::path(folder) / (std::string(name) + kSuffix)).string();
}

std::optional<CachedNavBake> LoadStoredNavBake(const NavBakeKey& key) {
  const std::string folder = NavBakeFolder();
  std::error_code ec;
  // No folder yet is the first start; a file in its place is said once, when a bake is kept.
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return std::nullopt;
  const std::string path = StoredNavBakePath(folder, key);
  std::string bytes;
  const FileReadResult read = ReadSmallFile(path, kMostFileBytes, bytes);
  // A missing file is normal for a city not baked before, so it is not logged.
  if (read.status == FileReadStatus::Missing) return std::nullopt;
  if (!read.ok()) {
    Log::Warning("NavMesh: the stored mesh " + path + " " + read.reason + "; baking again");
    return std::nullopt;
  }
  std::string why;
  std::optional<CachedNavBake> bake =
      ParseStoredNavBake(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), key, why);
  if (!bake) Log::Warning("NavMesh: the stored mesh " + path + " " + why + "; baking again");
  return bake;
}

void KeepStoredNavBake(const NavBakeKey& key, const CachedNavBake& bake) {
  const std::string folder = NavBakeFolder();
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    Log::Warning("NavMesh: the baked mesh could not be kept: its folder " + folder + " could not be made (" +
                 ec.message() + ")");
    return;
  }
  // Written beside, then renamed over: a reader (another process of a batch) sees the old file
  // or the new one, never half of one. A file cut short by a power cut fails its checksum.
  const std::vector<unsigned char> bytes = SerializeStoredNavBake(key, bake);
  const std::string path = StoredNavBakePath(folder, key);
  const FileWriteResult written =
      WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!written.ok) {
    Log::Warning("NavMesh: the baked mesh could not be kept in " + folder + ": " + path + " " + written.reason);
    return;
  }
  Prune(folder);
}

}  // namespace engine
