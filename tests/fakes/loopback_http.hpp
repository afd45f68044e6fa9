#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace kovane::testing {

// Binds `server` to 127.0.0.1:`port` (0: whichever port is free) and returns
// the port; throws std::runtime_error when it cannot. Without the library's
// SO_REUSEPORT, so that a second server cannot share a fixed port.
int bindToLoopback(httplib::Server& server, int port);

// Serves the bound `server` on a thread of its own, returned once the server
// is running; the caller stops the server and joins the thread.
std::thread serveInBackground(httplib::Server& server);

// Answers with `body` in chunks, declaring no length.
void sendChunked(httplib::Response& out, std::shared_ptr<const std::string> body, const std::string& type);

}  // namespace kovane::testing
