#include "engine/platform/player_prefs.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/application.h"

namespace engine {
namespace {

// File layout: a header line, then one "key<TAB>value" line per key, sorted by key.
constexpr const char* kHeader = "throng-prefs 1";

struct Store {
  bool loaded = false;
  std::string file;
  std::map<std::string, int> values;
};

Store& S() {
  static Store s;
  return s;
}

bool ParseFile(const std::string& text, std::map<std::string, int>& out) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return false;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const auto tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) return false;
    int v = 0;
    const char* b = line.data() + tab + 1;
    const char* e = line.data() + line.size();
    const auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e || b == e) return false;
    out[line.substr(0, tab)] = v;
  }
  return true;
}

void Load() {
  Store& s = S();
  if (s.loaded) return;
  s.loaded = true;
  s.values.clear();
  s.file = Application::persistentDataPath() + "/prefs";
  std::ifstream in(s.file, std::ios::binary);
  if (!in) return;  // never saved: every key has its default
  std::stringstream text;
  text << in.rdbuf();
  std::map<std::string, int> values;
  if (!ParseFile(text.str(), values)) {
    Log::Warning("stored preferences in " + s.file + " are damaged: using the defaults");
    return;
  }
  s.values = std::move(values);
}

bool ValidKey(const std::string& key) {
  if (!key.empty() && key.find_first_of("\t\n\r") == std::string::npos) return true;
  Log::Warning("preference key \"" + key + "\" refused: it must be non-empty, without tabs or line breaks");
  return false;
}

}  // namespace

std::string PlayerPrefs::path() {
  Load();
  return S().file;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  Load();
  const auto it = S().values.find(key);
  return it == S().values.end() ? defaultValue : it->second;
}

bool PlayerPrefs::HasKey(const std::string& key) {
  Load();
  return S().values.count(key) != 0;
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
  if (!ValidKey(key)) return;
  Load();
  auto [it, inserted] = S().values.try_emplace(key, value);
  if (!inserted && it->second == value) return;
  it->second = value;
  Save();
}

void PlayerPrefs::DeleteKey(const std::string& key) {
  Load();
  if (S().values.erase(key)) Save();
}

void PlayerPrefs::DeleteAll() {
  Load();
  S().values.clear();
  Save();
}

void PlayerPrefs::Reload() { S().loaded = false; }

bool PlayerPrefs::Save() {
  Load();
  const Store& s = S();
  std::error_code ec;
  const std::filesystem::path file(s.file);
  std::filesystem::create_directories(file.parent_path(), ec);
  std::string text = std::string(kHeader) + "\n";
  for (const auto& [k, v] : s.values) text += k + "\t" + std::to_string(v) + "\n";
  // Write a temporary file beside the real one, flush it to disk, then rename over: readers
  // see either the old file or the new one, never half of one.
  const std::string tmp = s.file + ".tmp" + std::to_string(getpid());
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  bool ok = f != nullptr;
  if (f) {
    ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
  }
  if (ok) ok = std::rename(tmp.c_str(), s.file.c_str()) == 0;
  if (!ok) {
    std::remove(tmp.c_str());
    Log::Warning("stored preferences could not be written to " + s.file);
  }
  return ok;
}

}  // namespace engine
