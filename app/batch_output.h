// What a batch prints for its rows and the report page it writes, the same whether the rows were
// played here or merged from a cluster's slices: the balance table (a sweep's line for each
// combination), or the rows (the sweep's lines) as JSON or CSV.
#pragma once

#include <string>
#include <vector>

#include "app/batch_row.h"
#include "app/settings_sweep.h"

enum class BatchPrint { Table, Json, Csv };

/// rows[c]: the rows of the sweep's combination c, of the first combinations played (the one
/// combination without a sweep). [Limit: 1 <= rows.size() <= the sweep's combinations]
std::string BatchPrintout(const std::vector<SweepAxis>& sweep, const std::vector<std::vector<BatchRow>>& rows,
                          BatchPrint print);
/// Writes the report page of the same; false with `error` set when it cannot be written in full.
bool WriteBatchReport(const std::string& path, const std::vector<SweepAxis>& sweep,
                      const std::vector<std::vector<BatchRow>>& rows, std::string& error);
