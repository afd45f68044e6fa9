/*
 * Serves scripted faulty HTTP answers from one thread, which accepts a connection, reads its
 * request and answers it before taking the next. Connections that are meant to hang are parked in
 * open_ until the destructor, so the client sees neither data nor a close.
 */
#include "support/raw_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "support/loopback.hpp"

namespace kovane::testing {
namespace {

void sendAll(int fd, std::string_view text) {
  while (!text.empty()) {
    // MSG_NOSIGNAL turns a client that has gone away into an error return instead of a SIGPIPE
    // that would end the test process.
    ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// Reads up to the blank line that ends the request's headers (or the end) and
// returns the request's path.
std::string readHeaders(int fd) {
  std::string received;
  char buffer[4096];
  while (received.find("\r\n\r\n") == std::string::npos) {
    ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
    if (count <= 0) break;
    received.append(buffer, static_cast<std::size_t>(count));
  }
  std::size_t start = received.find(' ');
  // In "GET /a/b HTTP/1.1" the blanks are at 3 and 8, which gives the 4 characters "/a/b". With
  // fewer than two blanks the path is empty.
  std::size_t end = start == std::string::npos ? start : received.find(' ', start + 1);
  return end == std::string::npos ? std::string{} : received.substr(start + 1, end - start - 1);
}

}  // namespace

RawHttpServer::RawHttpServer(Behaviour behaviour, std::string body, std::size_t declared)
    : behaviour_(behaviour), body_(std::move(body)), declared_(declared) {
  listener_ = listenOnLoopback(16, port_);
  thread_ = std::thread([this] { serve(); });
}

RawHttpServer::~RawHttpServer() {
  // Set before the shutdown, so that serve() finds it when it wakes. The listener is closed only
  // after the join, while no thread uses it.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
  for (int fd : open_) ::close(fd);
}

void RawHttpServer::serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 50) <= 0) continue;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Counted before the request is read, so dropped connections and 404 answers are included.
    ++connections_;
    answer(fd);
  }
}

void RawHttpServer::answer(int fd) {
  std::string path = readHeaders(fd);
  // Checked before the behaviour is applied, so these paths get their 404 even from a server that
  // otherwise hangs or drops.
  for (const std::string& suffix : notFoundSuffixes_) {
    if (path.ends_with(suffix)) {
      sendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      ::close(fd);
      return;
    }
  }
  std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType_ +
                     "\r\nContent-Length: " + std::to_string(declared_) + "\r\n\r\n";
  switch (behaviour_) {
    case Behaviour::Hang:
      break;
    case Behaviour::Drop:
      ::close(fd);
      return;
    case Behaviour::Short:
    case Behaviour::Long:
      // The two cases differ only in the numbers: with 10 bytes declared and a body of 3, the
      // client misses 7 when the connection closes.
      sendAll(fd, head + body_);
      ::close(fd);
      return;
    case Behaviour::HangInBody:
      sendAll(fd, head + body_);
      break;
  }
  std::lock_guard lock(mutex_);
  open_.push_back(fd);
}

}  // namespace kovane::testing
