// The replays of a batch's failed matches: each worker records its match into the batch's
// scratch data folder and removes the file when the match played out; what is left there
// (crashed, thrown, timed out) is kept beside the report, or in a folder of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/batch_row.h"

/// Where the worker of `seed` records its match, in the data folder; empty without one.
std::string BatchReplayPath(std::uint64_t seed);

/// Moves the replays of the failed rows out of `dataFolder` into "<reportFile>.replays" (or,
/// with no report, a new folder under $TMPDIR); returns that folder, empty when no failed row
/// left a replay. `error` says why a replay could not be kept.
std::string KeepFailedReplays(const std::string& dataFolder, const std::vector<BatchRow>& rows,
                              const std::string& reportFile, std::string& error);
