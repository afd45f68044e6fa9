/*
 * Binds a TCP socket to a kernel-chosen port, reads the number back and never listens, so
 * connections to it are refused.
 */
#include "support/refused_port.hpp"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <stdexcept>

#include "support/loopback.hpp"

namespace kovane::testing {

RefusedPort::RefusedPort() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address = loopbackAddress(0);
  socklen_t length = sizeof address;
  // Binding to port 0 makes the kernel choose; getsockname then overwrites address with the
  // result.
  if (!socket_ || ::bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot hold a port of 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
}

}  // namespace kovane::testing
