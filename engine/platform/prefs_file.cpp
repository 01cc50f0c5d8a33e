#include "engine/platform/prefs_file.h"

#include <algorithm>
#include <charconv>

#include "engine/core/file_read.h"
#include "engine/core/log.h"

namespace engine {
namespace {

constexpr std::string_view kHeaderWord = "throng-prefs ";

// A line of the file in quotes, escaped and clipped for the log. Built by appending: GCC 12
// warns falsely (-Wrestrict) on a literal joined to a temporary string.
std::string Quoted(std::string_view text) {
  std::string q = "\"";
  q += LogValue(text, 40);
  q += '"';
  return q;
}

void Bad(PrefsText& p, int lineNo, const std::string& what) {
  if (p.badLines++ == 0) p.problem = "line " + std::to_string(lineNo) + ": " + what;
}

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

PrefsText ParsePrefsText(std::string_view text) {
  PrefsText p;
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    ++lineNo;
    const std::size_t nl = text.find('\n', pos);
    const bool ended = nl != std::string_view::npos;
    std::string_view line = text.substr(pos, ended ? nl - pos : std::string_view::npos);
    pos = ended ? nl + 1 : text.size();
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    if (lineNo == 1) {
      const std::string_view head = TrimEnd(line);
      int version = 0;
      const char* b = head.data() + std::min(head.size(), kHeaderWord.size());
      const char* e = head.data() + head.size();
      const auto r = std::from_chars(b, e, version);
      if (head.substr(0, kHeaderWord.size()) != kHeaderWord || b == e || *b == '-' || r.ec != std::errc() ||
          r.ptr != e || version < 1) {
        p.problem = "line 1: \"" + LogValue(line, 40) + "\" is not the header \"throng-prefs " +
                    std::to_string(kPrefsFormatVersion) + "\"";
        p.badLines = 1;
        return p;  // not our file, or its start is lost: no line of it can be trusted
      }
      p.version = version;
      if (p.newer()) return p;
      if (!ended) Bad(p, lineNo, "the header has no line end (the file is cut short)");
      continue;
    }
    if (TrimEnd(line).empty()) continue;
    // The last line of a file cut short may have lost digits: never trust it.
    if (!ended) {
      Bad(p, lineNo, Quoted(line) + " has no line end (the file is cut short)");
      continue;
    }
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0) {
      Bad(p, lineNo, Quoted(line) + " is not key<TAB>value");
      continue;
    }
    const std::string_view value = TrimEnd(line.substr(tab + 1));
    int v = 0;
    const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
    if (value.empty() || r.ptr != value.data() + value.size() || r.ec != std::errc()) {
      Bad(p, lineNo,
          "value " + Quoted(value) + " " +
              (r.ec == std::errc::result_out_of_range ? "is out of range" : "is not a whole number"));
      continue;
    }
    p.values[std::string(line.substr(0, tab))] = v;
  }
  if (lineNo == 0) {
    p.problem = "the file is empty";
    p.badLines = 1;
  }
  return p;
}

std::string FormatPrefsText(const std::map<std::string, int>& values) {
  std::string text = std::string(kHeaderWord) + std::to_string(kPrefsFormatVersion) + "\n";
  for (const auto& [k, v] : values) text += k + "\t" + std::to_string(v) + "\n";
  return text;
}

}  // namespace engine
