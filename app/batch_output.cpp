/*
 * Turns a batch's rows into the text or report page asked for. Without a sweep, the single list of
 * rows is printed row by row as JSON or CSV, or condensed into a balance table. With a sweep,
 * Summary first condenses each combination into one line, and every format shows those lines
 * instead of the rows.
 */
#include "app/batch_output.h"

#include "app/balance_report.h"
#include "app/balance_table.h"
#include "app/sweep_table.h"

namespace {
SweepSummary Summary(const std::vector<SweepAxis>& sweep, const std::vector<std::vector<BatchRow>>& rows) {
  const std::vector<SweepPoint> points = SweepPoints(sweep);
  SweepSummary summary{sweep, {}};
  // Rows and points are paired by index, so the rows must be in SweepPoints order. Points that a
  // stopped sweep did not reach get no line.
  for (std::size_t i = 0; i < rows.size() && i < points.size(); ++i)
    summary.lines.push_back({points[i], BalanceTable::FromRows(rows[i])});
  return summary;
}
}  // namespace

std::string BatchPrintout(const std::vector<SweepAxis>& sweep, const std::vector<std::vector<BatchRow>>& rows,
                          BatchPrint print) {
  if (sweep.empty()) {
    const std::vector<BatchRow>& only = rows.front();
    return print == BatchPrint::Json  ? RowsJson(only)
           : print == BatchPrint::Csv ? RowsCsv(only)
                                      : BalanceTable::FromRows(only).Text();
  }
  const SweepSummary summary = Summary(sweep, rows);
  return print == BatchPrint::Json ? summary.Json() : print == BatchPrint::Csv ? summary.Csv() : summary.Text();
}

bool WriteBatchReport(const std::string& path, const std::vector<SweepAxis>& sweep,
                      const std::vector<std::vector<BatchRow>>& rows, std::string& error) {
  if (sweep.empty()) return WriteBalanceReport(path, BalanceTable::FromRows(rows.front()), error);
  const SweepSummary summary = Summary(sweep, rows);
  // The title counts the lines present: rows for 3 of 8 points make it a sweep of 3 combinations.
  return WriteReport(
      path,
      SweepReportHtml(summary, "Throng balance: a sweep of " + std::to_string(summary.lines.size()) + " combinations"),
      error);
}
