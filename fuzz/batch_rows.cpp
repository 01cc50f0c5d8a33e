// A rows file of a batch's slice: any bytes are read without fault; a file that is accepted
// holds a row for every seed of its slice and combination, writes out as a file that reads back
// the same, counts in the balance table without fault, and merges alone only when it is the whole
// batch.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/balance_table.h"
#include "app/batch_merge.h"
#include "app/batch_rows_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto file = ParseRowsFile(text, error);
  auto bad = [](bool b) {
    if (b) std::abort();
  };
  if (!file) {
    bad(error.empty());
    return 0;
  }
  const SliceRange range = SliceOf(file->batch.matches, file->slice);
  bad(range.size() < 1 || file->rows.size() != file->batch.combinations());
  for (const auto& rows : file->rows) {
    bad(rows.size() != static_cast<std::size_t>(range.size()));
    const BalanceTable table = BalanceTable::FromRows(rows);
    bad(table.matches != range.size() || table.Text().empty());
    bad(RowsCsv(rows).empty() || RowsJson(rows).empty());
  }
  const std::string again = RowsFileText(*file);
  const auto back = ParseRowsFile(again, error);
  bad(!back || RowsFileText(*back) != again);
  const auto merged = MergeSlices({{"fuzz input", *file}}, error);
  bad(merged.has_value() != (file->slice.count == 1));
  return 0;
}
