// For tests that build a scene wired wrong on purpose: while alive, wiring faults are recorded
// here instead of stopping the debug build, so the test can check that the fault was seen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/wiring_check.h"

class ExpectWiringFaults {
 public:
  ExpectWiringFaults()
      : handler_([this](std::string_view message, const char*, int) { messages_.emplace_back(message); }) {}

  const std::vector<std::string>& messages() const { return messages_; }
  /// How many recorded faults contain `fragment`.
  int Count(std::string_view fragment) const {
    int n = 0;
    for (const std::string& m : messages_) n += m.find(fragment) != std::string::npos;
    return n;
  }

 private:
  std::vector<std::string> messages_;
  engine::ScopedWiringFaultHandler handler_;
};
