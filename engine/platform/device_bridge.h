// The little of the phone's operating system that the store jump needs: an intent (an action,
// a data address, optionally the one app that may answer it), address parsing and the current
// activity that starts it. On a desktop the only app there is is the browser: an intent for a
// named app finds nothing, and a view intent for an http or https address opens the browser
// through Application::OpenURL.
#pragma once

#include <string>

namespace engine {

class Uri {
 public:
  static Uri parse(std::string text);
  const std::string& toString() const { return text_; }
  /// The part before the first ':' ("market", "https"), or "" when there is none.
  const std::string& getScheme() const { return scheme_; }

 private:
  std::string text_;
  std::string scheme_;
};

class Intent {
 public:
  static constexpr const char* ACTION_VIEW = "android.intent.action.VIEW";

  Intent() = default;
  Intent& setAction(std::string action);
  Intent& setData(Uri data);
  /// Only this app may answer.
  Intent& setPackage(std::string package);

  const std::string& action() const { return action_; }
  const Uri& data() const { return data_; }
  const std::string& package() const { return package_; }
  /// "Intent { act=... dat=... pkg=... }", for messages.
  std::string describe() const;

 private:
  std::string action_;
  Uri data_;
  std::string package_;
};

class Activity {
 public:
  /// The activity the game runs in.
  static Activity& currentActivity();
  /// Starts what answers `intent`. Empty on success, else why nothing answered.
  std::string startActivity(const Intent& intent);
};

}  // namespace engine
