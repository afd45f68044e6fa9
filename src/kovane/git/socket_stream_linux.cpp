#include <fmt/format.h>
#include <git2/sys/stream.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "kovane/git/socket_stream.hpp"
#include "kovane/platform/unique_fd.hpp"

namespace kovane::git {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// libgit2 makes and uses a transfer's connections on the thread that called
// clone or fetch, and a stream registration carries no payload for them: the
// limit reaches the stream through the thread, so that transfers on two
// threads keep their own limits.
thread_local milliseconds transferLimit = std::chrono::minutes(1);
thread_local std::string timeOutText;
thread_local TransferTrace transferTrace;

const Git2Library* library = nullptr;

// libgit2's SSH transport takes the descriptor straight out of the standard
// stream, where libgit2's own socket stream keeps it.
struct LibGit2SocketStreamLayout {
  git_stream parent;
  char* host;
  char* port;
  int socket;
};

struct SocketStream {
  git_stream parent;  // first, as libgit2 requires
  // The layout of libgit2's own socket stream, for its SSH transport.
  const char* hostText;
  const char* portText;
  platform::UniqueFd socket;
  std::string host;
  std::string port;
  milliseconds limit;
};
static_assert(std::is_standard_layout_v<SocketStream>);
static_assert(sizeof(platform::UniqueFd) == sizeof(int));
static_assert(offsetof(SocketStream, socket) == offsetof(LibGit2SocketStreamLayout, socket));

SocketStream& self(git_stream* stream) { return *reinterpret_cast<SocketStream*>(stream); }

std::string place(const SocketStream& stream) {
  if (stream.host.find(':') != std::string::npos) return "[" + stream.host + "]:" + stream.port;
  return stream.host + ":" + stream.port;
}

std::string duration(milliseconds limit) {
  if (limit.count() % 1000 != 0) return fmt::format("{} milliseconds", limit.count());
  const auto seconds = limit.count() / 1000;
  return fmt::format("{} second{}", seconds, seconds == 1 ? "" : "s");
}

std::string systemMessage(int error) { return std::generic_category().message(error); }

int fail(const std::string& text) {
  library->errorSetStr(GIT_ERROR_NET, text.c_str());
  return -1;
}

int timeOut(const std::string& text) {
  timeOutText = text;
  return fail(text);
}

// Waits, through signals, until the socket is ready for `events` or the
// deadline has passed: 1 ready (or failed: the next call tells), 0 timed out,
// -1 with errno set.
int waitUntil(int socket, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::max(std::chrono::ceil<milliseconds>(deadline - Clock::now()), milliseconds(0));
    pollfd waiting{socket, events, 0};
    const int ready =
        ::poll(&waiting, 1, static_cast<int>(std::min<milliseconds::rep>(left.count(), INT_MAX)));
    if (ready >= 0) return ready;
    if (errno != EINTR) return -1;
  }
}

// Tries each address of the host in turn, all within one limit.
int connectOnce(git_stream* stream) noexcept {
  SocketStream& s = self(stream);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (int error = ::getaddrinfo(s.host.c_str(), s.port.c_str(), &hints, &found); error != 0) {
    return fail(fmt::format("could not resolve {}: {}", s.host,
                            error == EAI_SYSTEM ? systemMessage(errno) : ::gai_strerror(error)));
  }
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, &::freeaddrinfo);
  const Clock::time_point deadline = Clock::now() + s.limit;
  int lastError = EHOSTUNREACH;
  for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
    platform::UniqueFd socket(::socket(
        address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address->ai_protocol));
    if (!socket) {
      lastError = errno;
      continue;
    }
    // libgit2 sends a request's headers and body, and TLS its handshake
    // records, in separate small writes: with Nagle's algorithm each later one
    // waits for the server's delayed acknowledgement, some 40 ms a time.
    const int noDelay = 1;
    ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    // Interrupted, the connection goes on being made, as one in progress does.
    if (::connect(socket.get(), address->ai_addr, address->ai_addrlen) != 0) {
      if (errno != EINPROGRESS && errno != EINTR) {
        lastError = errno;
        continue;
      }
      const int ready = waitUntil(socket.get(), POLLOUT, deadline);
      if (ready == 0)
        return timeOut(
            fmt::format("timed out: could not connect to {} within {}", place(s), duration(s.limit)));
      int error = 0;
      socklen_t length = sizeof error;
      if (ready < 0 || ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
      if (error != 0) {
        lastError = error;
        continue;
      }
    }
    s.socket = std::move(socket);
    return 0;
  }
  return fail(fmt::format("could not connect to {}: {}", place(s), systemMessage(lastError)));
}

int connectStream(git_stream* stream) noexcept {
  const int result = connectOnce(stream);
  if (transferTrace) {
    try {
      transferTrace(result == 0 ? fmt::format("git: connected to {}", place(self(stream)))
                                : fmt::format("git: no connection to {}: {}", place(self(stream)),
                                              library->lastError("failed")));
    } catch (...) {
    }
  }
  return result;
}

// The first line of an HTTP request written in the clear, for the trace.
void traceRequest(const char* data, size_t size) noexcept {
  try {
    std::string_view text(data, size);
    for (std::string_view method : {"GET ", "POST ", "CONNECT "}) {
      if (!text.starts_with(method)) continue;
      transferTrace(fmt::format("git: > {}", text.substr(0, text.find("\r\n"))));
      return;
    }
  } catch (...) {
  }
}

ssize_t readStream(git_stream* stream, void* data, size_t size) noexcept {
  SocketStream& s = self(stream);
  for (;;) {
    const ssize_t received = ::recv(s.socket.get(), data, size, 0);
    if (received >= 0) return received;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      const int ready = waitUntil(s.socket.get(), POLLIN, Clock::now() + s.limit);
      if (ready > 0) continue;
      if (ready == 0)
        return timeOut(
            fmt::format("timed out: the git server at {} sent nothing for {}", place(s), duration(s.limit)));
    }
    return fail(fmt::format("could not read from {}: {}", place(s), systemMessage(errno)));
  }
}

// Sends all of it: each wait for room starts the limit afresh.
ssize_t writeStream(git_stream* stream, const char* data, size_t size, int /*flags*/) noexcept {
  SocketStream& s = self(stream);
  if (transferTrace) traceRequest(data, size);
  for (std::size_t sent = 0; sent < size;) {
    // MSG_NOSIGNAL: a server that has gone away is an error here, not SIGPIPE.
    const ssize_t count = ::send(s.socket.get(), data + sent, size - sent, MSG_NOSIGNAL);
    if (count >= 0) {
      sent += static_cast<std::size_t>(count);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      const int ready = waitUntil(s.socket.get(), POLLOUT, Clock::now() + s.limit);
      if (ready > 0) continue;
      if (ready == 0)
        return timeOut(
            fmt::format("timed out: the git server at {} took no data for {}", place(s), duration(s.limit)));
    }
    return fail(fmt::format("could not send to {}: {}", place(s), systemMessage(errno)));
  }
  return static_cast<ssize_t>(size);
}

// A socket's close reports nothing a transfer could act on.
int closeStream(git_stream* stream) noexcept {
  self(stream).socket.reset();
  return 0;
}

void freeStream(git_stream* stream) noexcept { delete &self(stream); }

int createStream(git_stream** out, const char* host, const char* port) noexcept {
  try {
    auto stream = std::make_unique<SocketStream>();
    stream->host = host;
    stream->port = port;
    stream->hostText = stream->host.c_str();
    stream->portText = stream->port.c_str();
    stream->limit = transferLimit;
    git_stream& parent = stream->parent;
    parent.version = GIT_STREAM_VERSION;
    // Plain, with nothing to certify; libgit2 asks an unencrypted stream for no certificate.
    parent.encrypted = 0;
    parent.proxy_support = 0;
    parent.connect = &connectStream;
    parent.certificate = nullptr;
    parent.set_proxy = nullptr;
    parent.read = &readStream;
    parent.write = &writeStream;
    parent.close = &closeStream;
    parent.free = &freeStream;
    *out = &stream.release()->parent;
    return 0;
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
}

}  // namespace

std::string registerSocketStream(const Git2Library& git) {
  library = &git;
  git_stream_registration registration{GIT_STREAM_VERSION, &createStream, nullptr};
  if (git.streamRegister(GIT_STREAM_STANDARD, &registration) < 0)
    return "cannot register the socket stream: " + git.lastError();
  return {};
}

void beginTransfer(std::chrono::milliseconds stallLimit, TransferTrace trace) {
  transferLimit = stallLimit;
  transferTrace = std::move(trace);
  timeOutText.clear();
}

std::string transferTimeOut() { return timeOutText; }

}  // namespace kovane::git
