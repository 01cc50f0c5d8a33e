// Whether the device has a network to reach the internet through: on a desktop, an interface
// other than loopback that is up. The "network" setting "off" says there is none, whatever the
// interfaces say (tests and offline play).
#pragma once

namespace engine {

class Network {
 public:
  static bool IsAvailable();
  /// The interfaces alone, without the setting.
  static bool HasInterfaceUp();
  /// Overrides the answer for the whole process (the test program starts with none); clear
  /// gives it back to the setting and the interfaces.
  static void Force(bool available);
  static void ClearForce();
};

}  // namespace engine
