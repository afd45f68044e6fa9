#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace kovane::testing {

// A slow link on loopback: listens on a free port of 127.0.0.1 and relays each
// connection to a port of 127.0.0.1, pausing before every piece it passes on,
// either way. For tests of clients that must tell a slow server that keeps
// sending from one that has fallen silent.
class SlowRelay {
 public:
  SlowRelay(int targetPort, std::chrono::milliseconds pause);
  ~SlowRelay();
  SlowRelay(const SlowRelay&) = delete;
  SlowRelay& operator=(const SlowRelay&) = delete;

  int port() const { return port_; }

 private:
  void serve();
  void pump(int from, int to);

  int targetPort_;
  std::chrono::milliseconds pause_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<int> open_;  // both ends of every relayed connection, closed at the end
  std::vector<std::thread> pumps_;
  std::thread thread_;
};

}  // namespace kovane::testing
