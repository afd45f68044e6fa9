#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kovane::testing {

// A server on 127.0.0.1 (a free port) that answers every connection in one
// scripted, broken way, for tests of what a client makes of a server that
// misbehaves. Each request is read up to the end of its headers first.
class RawHttpServer {
 public:
  enum class Behaviour {
    Hang,        // never answers
    Drop,        // closes the connection without a word
    Short,       // declares `declared` bytes, sends the body (fewer), closes
    Long,        // declares `declared` bytes, sends the whole body (more)
    HangInBody,  // declares `declared` bytes, sends the body (fewer), then waits
  };

  explicit RawHttpServer(Behaviour behaviour, std::string body = {}, std::size_t declared = 0);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int connections() const { return connections_; }
  // Requests whose path ends with `suffix` get a plain 404 instead (set before the first request).
  void answerNotFound(std::string suffix) { notFoundSuffixes_.push_back(std::move(suffix)); }
  // The Content-Type of the answers, application/json unless set (before the first request).
  void setContentType(std::string type) { contentType_ = std::move(type); }

 private:
  void serve();
  void answer(int fd);

  Behaviour behaviour_;
  std::string body_;
  std::size_t declared_;
  std::vector<std::string> notFoundSuffixes_;
  std::string contentType_ = "application/json";
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::vector<int> open_;  // connections left open (hanging ones), closed at the end
  std::thread thread_;
};

}  // namespace kovane::testing
