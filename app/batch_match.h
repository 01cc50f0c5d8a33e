// The match a batch plays for one seed: headless, autopiloted, the command line's roster and
// crowd, played to its end.
#pragma once

#include <cstdint>

#include "app/batch_row.h"
#include "app/options.h"

/// Plays the match of `seed` with `options`' leaders and people; its row.
BatchRow PlayBatchMatch(const Options& options, std::uint64_t seed);

/// Does, in the calling process, the work that every match of a batch with `options` does
/// alike and keeps for the process: the bake of their city's navigation mesh. Workers forked
/// afterwards copy the mesh instead of each baking it; what they play is the same either way.
/// False when the mesh could not be baked: no match could be played.
bool PrepareBatchMatches(const Options& options);
