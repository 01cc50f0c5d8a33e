// The stored preferences' text: any bytes parse without fault, and what was read writes back to
// a text that reads the same and whole.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/platform/prefs_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const engine::PrefsText parsed = engine::ParsePrefsText(text);
  if (parsed.whole() != (parsed.badLines == 0 && parsed.version == engine::kPrefsFormatVersion)) std::abort();
  if (!parsed.problem.empty() != (parsed.badLines > 0)) std::abort();
  if (parsed.newer()) return 0;
  const engine::PrefsText again = engine::ParsePrefsText(engine::FormatPrefsText(parsed.values));
  if (!again.whole() || again.values != parsed.values) std::abort();
  return 0;
}
