/*
 * Quotes a text only where CSV needs it: a"b becomes "a""b".
 */
#include "app/csv_field.h"

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}
