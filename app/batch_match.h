// The match a batch plays for one seed: headless, autopiloted, the command line's roster and
// crowd, played to its end.
#pragma once

#include <cstdint>

#include "app/batch_row.h"
#include "app/options.h"

/// Plays the match of `seed` with `options`' leaders and people; its row.
BatchRow PlayBatchMatch(const Options& options, std::uint64_t seed);
