#include "engine/platform/settings.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"

namespace engine {
namespace {

std::optional<Settings>& Loaded() {
  static std::optional<Settings> s;
  return s;
}

std::filesystem::path ExecutableDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

}  // namespace

std::string Settings::path() {
  if (const char* env = std::getenv("THRONG_SETTINGS"); env && *env) return env;
  const std::filesystem::path dir = ExecutableDir();
  std::error_code ec;
  const std::filesystem::path beside = dir / "config" / "settings.json";
  const std::filesystem::path above = dir.parent_path() / "config" / "settings.json";
  if (!std::filesystem::exists(beside, ec) && std::filesystem::exists(above, ec)) return above.string();
  return beside.string();
}

Settings Settings::Parse(const std::string& text, const std::string& source) {
  Settings s;
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 9: ..." without its prefix;
    // it quotes the text it stopped at, so it is escaped.
    std::string why = e.what();
    if (const auto at = why.find(" at line "); at != std::string::npos) why = why.substr(at + 4);
    Log::Warning("settings " + source + " are not a JSON object (" + EscapeForLog(why, 200) + "): using the defaults");
    return s;
  }
  if (!doc.is_object()) {
    Log::Warning("settings " + source + " are not a JSON object: using the defaults");
    return s;
  }
  // Each bad value is replaced by its default alone; the rest of the file still counts.
  if (const auto it = doc.find("privacyPolicyUrl"); it != doc.end()) {
    if (it->is_string() && Application::IsWebAddress(it->get<std::string>()))
      s.privacyPolicyUrl = it->get<std::string>();
    else
      Log::Warning("settings " + source + ": privacyPolicyUrl must be an http or https address; using " +
                   kDefaultPrivacyPolicyUrl);
  }
  return s;
}

Settings Settings::Load(const std::string& file) {
  std::string text;
  const FileReadResult read = ReadSmallFile(file, kMaxFileBytes, text);
  if (read.status == FileReadStatus::Missing) {
    Log::Warning("settings file " + file + " not found: using the defaults");
    return {};
  }
  if (!read.ok()) {
    Log::Warning("settings file " + file + " " + read.reason + ": using the defaults");
    return {};
  }
  return Parse(text, file);
}

const Settings& Settings::Get() {
  if (!Loaded()) Loaded() = Load(path());
  return *Loaded();
}

void Settings::Reload() { Loaded().reset(); }

}  // namespace engine
