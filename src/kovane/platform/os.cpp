#include "kovane/platform/os.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "kovane/platform/unique_fd.hpp"

namespace kovane::platform {
namespace {

// Whether a listener opens at the address; nullopt when the system lacks the address family.
std::optional<bool> listens(int family, const sockaddr* address, socklen_t length) {
  UniqueFd socket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return errno == EAFNOSUPPORT ? std::nullopt : std::optional<bool>(false);
  int on = 1;
  // As a server would open it: a port held only by connections in TIME_WAIT counts as free.
  ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (family == AF_INET6) {
    int off = 0;  // one socket for IPv6 and IPv4 alike: "all local addresses"
    if (::setsockopt(socket.get(), IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0) return false;
  }
  return ::bind(socket.get(), address, length) == 0 && ::listen(socket.get(), 1) == 0;
}

}  // namespace

std::string GetCurrentOs() {
#if defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "mac";
#else
  return "linux";
#endif
}

bool IsPortAvailable(std::uint16_t port) {
  sockaddr_in6 any6{};
  any6.sin6_family = AF_INET6;
  any6.sin6_addr = in6addr_any;
  any6.sin6_port = htons(port);
  if (auto result = listens(AF_INET6, reinterpret_cast<const sockaddr*>(&any6), sizeof any6)) return *result;
  // No IPv6 on this machine: all local addresses are the IPv4 ones.
  sockaddr_in any4{};
  any4.sin_family = AF_INET;
  any4.sin_addr.s_addr = htonl(INADDR_ANY);
  any4.sin_port = htons(port);
  return listens(AF_INET, reinterpret_cast<const sockaddr*>(&any4), sizeof any4).value_or(false);
}

std::string hostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace kovane::platform
