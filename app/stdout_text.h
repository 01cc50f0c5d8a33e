// What the program prints as its result: the match report, the batch's table, rows or merge.
#pragma once

#include <string>

/// Writes `text` to stdout and flushes it; false (with a line on stderr) when it did not all
/// arrive, as on a full disk or a closed stream.
bool PrintToStdout(const std::string& text);
