// One field of a CSV line, as the batch's rows and the sweep's lines print them.
#pragma once

#include <string>

/// `text` as a CSV field: quoted (its quotes doubled) when it holds a comma, a quote or a line
/// break, else as it is.
std::string CsvField(const std::string& text);
