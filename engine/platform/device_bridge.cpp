#include "engine/platform/device_bridge.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/platform/application.h"

namespace engine {

Uri Uri::parse(std::string text) {
  Uri uri;
  const std::size_t colon = text.find(':');
  if (colon != std::string::npos) uri.scheme_ = text.substr(0, colon);
  uri.text_ = std::move(text);
  return uri;
}

Intent& Intent::setAction(std::string action) {
  action_ = std::move(action);
  return *this;
}

Intent& Intent::setData(Uri data) {
  data_ = std::move(data);
  return *this;
}

Intent& Intent::setPackage(std::string package) {
  package_ = std::move(package);
  return *this;
}

std::string Intent::describe() const {
  // The parts come from outside (a remote record): the message is a log line's.
  std::string out = "Intent { act=" + LogValue(action_) + " dat=" + LogValue(data_.toString());
  if (!package_.empty()) out += " pkg=" + LogValue(package_);
  return out + " }";
}

Activity& Activity::currentActivity() {
  static Activity activity;
  return activity;
}

std::string Activity::startActivity(const Intent& intent) {
  const std::string notFound = "No Activity found to handle " + intent.describe();
  // No app of the phone is installed here; the browser answers web addresses for anyone.
  if (!intent.package().empty() || intent.action() != Intent::ACTION_VIEW) return notFound;
  if (!Application::IsWebAddress(intent.data().toString())) return notFound;
  if (!Application::OpenURL(intent.data().toString())) return "the browser did not open it";
  return {};
}

}  // namespace engine
