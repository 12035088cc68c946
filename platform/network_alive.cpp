// Whether the machine has a live network connection: a running interface other than
// loopback that holds an IPv4 or IPv6 address.
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "platform/network.h"

int checkNetworkAlive() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  int alive = 0;
  for (const ifaddrs* entry = list; entry && !alive; entry = entry->ifa_next) {
    if (!entry->ifa_addr || (entry->ifa_flags & IFF_LOOPBACK)) continue;
    if (!(entry->ifa_flags & IFF_UP) || !(entry->ifa_flags & IFF_RUNNING)) continue;
    const int family = entry->ifa_addr->sa_family;
    alive = family == AF_INET || family == AF_INET6;
  }
  freeifaddrs(list);
  return alive;
}
