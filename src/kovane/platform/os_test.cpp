/*
 * Checks the system name and the port probe, the latter against real sockets: listenOn holds a
 * port that the system picked, and the probe must refuse it until the listener is closed. The loop
 * does this for IPv4, then IPv6.
 */
#include "kovane/platform/os.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "kovane/platform/unique_fd.hpp"

namespace kovane::platform {
namespace {

TEST(Platform, NamesThisSystem) { EXPECT_EQ(GetCurrentOs(), "linux"); }

// A listener on a loopback address chosen by the system; its port is returned.
UniqueFd listenOn(int family, std::uint16_t& port) {
  UniqueFd fd(::socket(family, SOCK_STREAM, 0));
  // Large and aligned enough for either family. Zeroed, it leaves the port at 0, which asks bind
  // to choose a free one.
  sockaddr_storage address{};
  socklen_t length = 0;
  if (family == AF_INET) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    v4->sin_family = AF_INET;
    v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    length = sizeof *v4;
  } else {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    v6->sin6_family = AF_INET6;
    v6->sin6_addr = in6addr_loopback;
    length = sizeof *v6;
  }
  if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(fd.get(), 1) != 0) {
    return {};
  }
  ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
  // getsockname has replaced the 0 with the chosen port, in network byte order.
  port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                 : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return fd;
}

TEST(Platform, APortSomeoneListensOnIsNotAvailable) {
  for (int family : {AF_INET, AF_INET6}) {
    std::uint16_t port = 0;
    UniqueFd listener = listenOn(family, port);
    if (!listener) continue;  // no such address family here
    // The probe binds all local addresses, so a listener on loopback alone is enough to make it
    // fail.
    EXPECT_FALSE(IsPortAvailable(port)) << family;
    listener.reset();
    EXPECT_TRUE(IsPortAvailable(port)) << family;
  }
}

}  // namespace
}  // namespace kovane::platform
