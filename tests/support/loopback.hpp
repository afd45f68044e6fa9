#pragma once

#include <netinet/in.h>

namespace kovane::testing {

// 127.0.0.1 at `port` (0: whichever port is free).
sockaddr_in loopbackAddress(int port);

// A socket listening on a free port of 127.0.0.1, with `backlog` (for the
// caller to close), its port set in `port`; throws std::runtime_error when
// none can be made.
int listenOnLoopback(int backlog, int& port);

}  // namespace kovane::testing
