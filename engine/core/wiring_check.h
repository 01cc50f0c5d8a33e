// Checks for a scene wired wrong: a reference the scene builder should have set is missing, a
// list holds fewer entries than another part of the scene needs.
//
//   ENGINE_CHECK_WIRING(camera != nullptr, "Follower: no camera to follow");
//   ENGINE_CHECK_WIRING(!rows.empty(), "Table: no rows", false);  // the value to return
//
// When the condition fails: one error log line with the message, then the wiring-fault
// handler. By default the handler stops the program in a debug build (an assert, with the
// caller's file and line on stderr) and does nothing in a release build, where the function
// returns its safe value and the game carries on. Tests that build a mis-wired scene on
// purpose install a handler that records the faults instead (ScopedWiringFaultHandler).
// Bad outside input (files, settings, the player) is not a wiring fault: log it plainly.
#pragma once

#include <functional>
#include <string_view>

namespace engine {

using WiringFaultHandler = std::function<void(std::string_view message, const char* file, int line)>;

/// Logs `message` as an error, then calls the current handler. Use ENGINE_CHECK_WIRING.
void ReportWiringFault(std::string_view message, const char* file, int line);

/// Replaces the handler while alive; the one before comes back at the end of the scope.
class ScopedWiringFaultHandler {
 public:
  explicit ScopedWiringFaultHandler(WiringFaultHandler handler);
  ~ScopedWiringFaultHandler();
  ScopedWiringFaultHandler(const ScopedWiringFaultHandler&) = delete;
  ScopedWiringFaultHandler& operator=(const ScopedWiringFaultHandler&) = delete;

 private:
  WiringFaultHandler previous_;
};

}  // namespace engine

/// Returns from the enclosing function (with the value after the message, if any) when `cond`
/// fails, after reporting the fault. The message is only built when the check fails.
#define ENGINE_CHECK_WIRING(cond, message, ...)                   \
  do {                                                            \
    if (!(cond)) [[unlikely]] {                                   \
      ::engine::ReportWiringFault((message), __FILE__, __LINE__); \
      return __VA_ARGS__;                                         \
    }                                                             \
  } while (0)
