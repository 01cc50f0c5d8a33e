// A stand-in for the analytics service: it appends each event as one line to an event log in a
// folder the app names (the user's data folder), so that a person or a test can read what would
// have been sent. The log is bounded: past its cap the old log moves aside (one older file is
// kept) and a new one starts. A folder that cannot be written costs one log line per session.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

struct AnalyticsDef {
  /// Where the event log goes; "" keeps no log.
  std::string folder;
  std::size_t maxBytes = 256u << 10;
};

class Analytics {
 public:
  static constexpr const char* kLogName = "analytics.log";

  /// Where the events of the next calls go.
  static void Configure(AnalyticsDef def);
  /// Starts the service for an application key and a channel.
  static void Start(const std::string& appKey, const std::string& channel);
  /// Signs a user profile in.
  static void ProfileSignIn(const std::string& userId);
  /// Any other event, with a free text.
  static void Event(const std::string& name, const std::string& text);

  static bool started();
  /// The event log's path ("" without a folder).
  static std::string logPath();
};

}  // namespace engine
