// How deep JSON text nests, told by a scan of its brackets before any parser sees it. A parsed
// value's copies, comparisons and printing recurse once per level, so text from outside that
// nests far deeper than anything of ours could exhaust the stack; it is refused unread instead.
#pragma once

#include <string_view>

namespace engine {

/// Deeper than any record, answer, settings file or row the program reads or writes.
inline constexpr int kMostJsonNesting = 64;

/// False when an array or object in `text` lies more than `most` levels deep (brackets inside
/// strings do not count). Text that is not JSON at all may pass: the parser refuses it.
bool JsonNestsWithin(std::string_view text, int most = kMostJsonNesting);

}  // namespace engine
