#include "fakes/loopback_http.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <stdexcept>
#include <string>

namespace kovane::testing {

int bindToLoopback(httplib::Server& server, int port) {
  // TCP_NODELAY, inherited by every accepted connection: without it an
  // answer's body waits for the acknowledgement of its headers, which the
  // client delays some 40 ms, as no server in front of real users does.
  server.set_socket_options([](socket_t socket) {
    int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  });
  int bound = 0;
  if (port == 0) {
    bound = server.bind_to_any_port("127.0.0.1");
  } else if (server.bind_to_port("127.0.0.1", port)) {
    bound = port;
  }
  if (bound <= 0) throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
  return bound;
}

std::thread serveInBackground(httplib::Server& server) {
  std::thread thread([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  return thread;
}

void sendChunked(httplib::Response& out, std::shared_ptr<const std::string> body, const std::string& type) {
  out.set_chunked_content_provider(type, [body](std::size_t offset, httplib::DataSink& sink) {
    constexpr std::size_t piece = 1 << 20;
    if (offset >= body->size()) {
      sink.done();
      return true;
    }
    return sink.write(body->data() + offset, std::min(piece, body->size() - offset));
  });
}

}  // namespace kovane::testing
