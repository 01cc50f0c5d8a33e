// The balance table, or a sweep's summary, as one self-contained HTML page: the distributions
// (or each figure by combination) drawn as bar charts in inline SVG, with their numbers beside
// them; no scripts, styles or pictures from elsewhere.
#pragma once

#include <string>

#include "app/balance_table.h"
#include "app/sweep_table.h"

std::string BalanceReportHtml(const BalanceTable& table, const std::string& title);
std::string SweepReportHtml(const SweepSummary& sweep, const std::string& title);
/// Writes a page; false (with `error` set) when the file cannot be written in full.
bool WriteReport(const std::string& path, const std::string& html, std::string& error);
/// Writes the table's page.
bool WriteBalanceReport(const std::string& path, const BalanceTable& table, std::string& error);
