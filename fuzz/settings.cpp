// The settings file's text: any bytes parse without fault, and a value taken from them is one
// the app may use.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetStderr(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const engine::Settings s = engine::Settings::Parse(text, "fuzz input");
  if (!engine::Application::IsWebAddress(s.privacyPolicyUrl)) std::abort();
  return 0;
}
