/*
 * Reports scene wiring faults through one handler shared by the whole process. A report is logged
 * first and then passed to the handler, so the message is in the log even if the handler stops the
 * program. A scoped object swaps the handler and puts the old one back.
 */
#include "engine/core/wiring_check.h"

#include <cassert>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/core/log.h"

namespace engine {
namespace {

void StopInDebug(std::string_view message, const char* file, int line) {
#ifndef NDEBUG
  // A string_view need not end in a null character, so the length is passed along with the
  // pointer.
  std::fprintf(stderr, "%s:%d: the scene is wired wrong: %.*s\n", file, line, static_cast<int>(message.size()),
               message.data());
  assert(false && "the scene is wired wrong (see the line above)");
#else
  (void)message;
  (void)file;
  (void)line;
#endif
}

// A local static is built on first use, so a report made during static initialization still finds
// the default handler.
WiringFaultHandler& Handler() {
  static WiringFaultHandler handler = StopInDebug;
  return handler;
}

}  // namespace

void ReportWiringFault(std::string_view message, const char* file, int line) {
  Log::Error(message);
  // An empty handler is skipped, which leaves the fault logged only.
  if (const WiringFaultHandler& h = Handler()) h(message, file, line);
}

// The old handler is kept in this object, so nested scopes must end in reverse order to restore
// the right one.
ScopedWiringFaultHandler::ScopedWiringFaultHandler(WiringFaultHandler handler)
    : previous_(std::exchange(Handler(), std::move(handler))) {}

ScopedWiringFaultHandler::~ScopedWiringFaultHandler() { Handler() = std::move(previous_); }

}  // namespace engine
