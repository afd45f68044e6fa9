/*
 * Relays TCP connections with a delay. One thread accepts clients and connects each to the target
 * port, then starts two pump threads, one per direction. Sockets stay in open_ until the
 * destructor has joined every thread, so a pump can't meet a descriptor number that was closed and
 * reused.
 */
#include "support/slow_relay.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "support/loopback.hpp"

namespace kovane::testing {
namespace {

// Waits for the socket to be readable, looking up every 50 ms whether to stop.
bool readable(int fd, const std::atomic<bool>& stopping) {
  while (!stopping) {
    pollfd waiting{fd, POLLIN, 0};
    // Errors and hangups count as readable too; the accept or recv that follows then reports them.
    if (::poll(&waiting, 1, 50) > 0) return true;
  }
  return false;
}

}  // namespace

SlowRelay::SlowRelay(int targetPort, std::chrono::milliseconds pause)
    : targetPort_(targetPort), pause_(pause) {
  listener_ = listenOnLoopback(16, port_);
  thread_ = std::thread([this] { serve(); });
}

SlowRelay::~SlowRelay() {
  stopping_ = true;
  // serve() adds to pumps_, so it must end before the pumps are joined.
  thread_.join();
  for (std::thread& pump : pumps_) pump.join();
  ::close(listener_);
  for (int fd : open_) ::close(fd);
}

void SlowRelay::serve() {
  while (readable(listener_, stopping_)) {
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in target = loopbackAddress(targetPort_);
    std::lock_guard lock(mutex_);
    open_.push_back(client);
    open_.push_back(server);
    // Both sockets are already in open_, so a failed connection is also closed at the end.
    if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) continue;
    pumps_.emplace_back([this, client, server] { pump(client, server); });
    pumps_.emplace_back([this, client, server] { pump(server, client); });
  }
}

void SlowRelay::pump(int from, int to) {
  char buffer[16384];
  while (readable(from, stopping_)) {
    ssize_t count = ::recv(from, buffer, sizeof buffer, 0);
    if (count <= 0) break;
    // One pause per piece of at most 16384 bytes: 40000 bytes take at least three pauses.
    std::this_thread::sleep_for(pause_);
    for (ssize_t sent = 0; sent < count;) {
      ssize_t more = ::send(to, buffer + sent, static_cast<std::size_t>(count - sent), MSG_NOSIGNAL);
      if (more <= 0) return;
      sent += more;
    }
  }
  // The end of one side is passed on as the end of what the other receives.
  ::shutdown(to, SHUT_WR);
}

}  // namespace kovane::testing
