// Private to engine/nav: bakes kept on disk between runs, so that a city baked once is only
// read the next time the game starts (its bake is most of a start's time). A file holds the
// exact inputs it was baked from, a checksum of the mesh, and the mesh; one that is of other
// inputs, damaged or unsound is refused, logged and baked again, never loaded.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/nav/nav_bake_cache.h"

namespace engine {

/// The folder the files go in (made when the first is written); empty, the default, keeps none.
void SetNavBakeFolder(std::string folder);
std::string NavBakeFolder();

/// At most this many files stay in the folder: the oldest go first.
inline constexpr int kStoredNavBakes = 8;

std::vector<unsigned char> SerializeStoredNavBake(const NavBakeKey& key, const CachedNavBake& bake);
/// The bake `bytes` hold for `key`; nothing, with the reason in `why`, when they hold another
/// key's, are damaged, or hold a mesh that is not sound.
std::optional<CachedNavBake> ParseStoredNavBake(std::span<const unsigned char> bytes, const NavBakeKey& key,
                                                std::string& why);
/// The file of `key` in `folder`.
std::string StoredNavBakePath(const std::string& folder, const NavBakeKey& key);

/// `key`'s bake from the folder, if one is set and holds it; a file that cannot be used is
/// logged.
std::optional<CachedNavBake> LoadStoredNavBake(const NavBakeKey& key);
/// Writes `key`'s bake to the folder, whole or not at all; a failure is logged, never fatal.
void KeepStoredNavBake(const NavBakeKey& key, const CachedNavBake& bake);

}  // namespace engine
