#pragma once

namespace kovane::testing {

// A turn on a fixed port of this machine (the information endpoint's 2609, the
// default management port 4848, the 8080 that `sandbox start` tests), across
// test processes and runs of scripts/try, through the lock file
// kovane-e2e-port-<port>.lock in the temporary folder; it lasts as long as the object.
// Turns on several ports are taken in ascending order, as scripts/try takes them.
class PortTurn {
 public:
  explicit PortTurn(int port);
  ~PortTurn();
  PortTurn(const PortTurn&) = delete;
  PortTurn& operator=(const PortTurn&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace kovane::testing
