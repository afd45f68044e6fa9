#pragma once

#include "kovane/platform/unique_fd.hpp"

namespace kovane::testing {

// A port of 127.0.0.1 that refuses every connection for as long as the object
// lives: a socket is bound to it and never listens. A port merely closed again
// may be handed to another process's listener (or connection) before the test
// connects; this one stays held, and without SO_REUSEADDR no other socket of
// the machine can bind it meanwhile. Throws std::runtime_error when none can
// be held.
class RefusedPort {
 public:
  RefusedPort();

  int port() const { return port_; }

 private:
  platform::UniqueFd socket_;
  int port_ = 0;
};

}  // namespace kovane::testing
