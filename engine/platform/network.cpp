#include "engine/platform/network.h"

#include <ifaddrs.h>
#include <net/if.h>

#include "engine/platform/settings.h"

namespace engine {

bool Network::HasInterfaceUp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (const ifaddrs* a = list; a && !up; a = a->ifa_next)
    up = a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK);
  freeifaddrs(list);
  return up;
}

namespace {
// Not reset with each engine: the test program sets it once for the whole run.
int forced = -1;
}  // namespace

void Network::Force(bool available) { forced = available ? 1 : 0; }
void Network::ClearForce() { forced = -1; }

bool Network::IsAvailable() {
  if (forced >= 0) return forced == 1;
  return Settings::Get().network != "off" && HasInterfaceUp();
}

}  // namespace engine
