// The balance table as one self-contained HTML page: the distributions drawn as bar charts in
// inline SVG, with their numbers beside them; no scripts, styles or pictures from elsewhere.
#pragma once

#include <string>

#include "app/balance_table.h"

std::string BalanceReportHtml(const BalanceTable& table, const std::string& title);
/// Writes the page; false (with `error` set) when the file cannot be written in full.
bool WriteBalanceReport(const std::string& path, const BalanceTable& table, std::string& error);
