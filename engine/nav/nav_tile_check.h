// Private to engine/nav: whether bytes are a navigation tile that Detour can take without
// reading or writing outside them. Detour trusts its tile data: a count or an index that points
// past the end is followed, not refused. A mesh read back from a file passes this first.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

/// True when `data` is one Detour tile of this build's format whose every count fits in `size`
/// and whose every index (polygon vertices and neighbours, detail meshes and triangles, the
/// bounding-volume tree) stays in range; otherwise false, with the first fault in `why`.
bool NavTileIsSound(const unsigned char* data, std::size_t size, std::string& why);

}  // namespace engine
