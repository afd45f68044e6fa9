#include "kovane/platform/os.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "kovane/platform/unique_fd.hpp"

namespace kovane::platform {
namespace {

TEST(Platform, NamesThisSystem) { EXPECT_EQ(GetCurrentOs(), "linux"); }

// A listener on the loopback address of `family`, at `port` (0: one the system
// chooses); its port is returned in `port`.
UniqueFd listenOn(int family, std::uint16_t& port) {
  UniqueFd fd(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_storage address{};
  socklen_t length = 0;
  if (family == AF_INET) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    v4->sin_family = AF_INET;
    v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    v4->sin_port = htons(port);
    length = sizeof *v4;
  } else {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    v6->sin6_family = AF_INET6;
    v6->sin6_addr = in6addr_loopback;
    v6->sin6_port = htons(port);
    length = sizeof *v6;
  }
  if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(fd.get(), 1) != 0) {
    return {};
  }
  ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                 : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return fd;
}

// A port that no socket holds on any local address right now, as the system
// chooses one for a socket bound to all of them (IPv6 and IPv4 at once); 0 when
// none can be bound. A port chosen for one loopback address only may be held on
// another meanwhile (by any connection of the machine from 127.0.0.1, for ::1's).
std::uint16_t portFreeOnAllAddresses() {
  UniqueFd fd(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in6 any6{};
  any6.sin6_family = AF_INET6;
  any6.sin6_addr = in6addr_any;
  int off = 0;
  sockaddr_in any4{};
  any4.sin_family = AF_INET;
  any4.sin_addr.s_addr = htonl(INADDR_ANY);
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  if (fd && ::setsockopt(fd.get(), IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) == 0 &&
      ::bind(fd.get(), reinterpret_cast<sockaddr*>(&any6), sizeof any6) == 0) {
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&bound), &length);
    return ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
  }
  fd = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));  // no IPv6 here
  if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&any4), sizeof any4) != 0) return 0;
  ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&bound), &length);
  return ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

TEST(Platform, APortSomeoneListensOnIsNotAvailable) {
  for (int family : {AF_INET, AF_INET6}) {
    std::uint16_t any = 0;
    if (!listenOn(family, any)) continue;  // no such address family here
    // Another process of the machine may take the port in the moment between
    // two steps; a turn counts once the port is free again when the listener
    // is gone. A port that stays unavailable without a listener fails every turn.
    bool freedAgain = false;
    for (int turn = 0; turn < 3 && !freedAgain; ++turn) {
      std::uint16_t port = portFreeOnAllAddresses();
      UniqueFd listener = port == 0 ? UniqueFd() : listenOn(family, port);
      if (!listener) continue;
      EXPECT_FALSE(IsPortAvailable(port)) << family;
      listener.reset();
      freedAgain = IsPortAvailable(port);
    }
    EXPECT_TRUE(freedAgain) << family;
  }
}

}  // namespace
}  // namespace kovane::platform
