#pragma once

#include <chrono>
#include <string>

#include "kovane/context/context_fwd.hpp"

// Whether a server answers at all: one request without credentials, with a
// short connect limit, for telling a starting or stopped server from one that
// serves (an answer of any status counts; only its absence is a failure).
namespace kovane::remote {

// The server's information endpoint: on the local machine, whatever the active remote.
inline constexpr const char* informationUrl = "http://localhost:2609/server";
// The management interface of a server on the local machine (the default remote).
inline constexpr const char* localManagementUrl = "http://localhost:4848/";

// The longest a probe takes: a connection is refused or made on loopback at once.
inline constexpr std::chrono::milliseconds probeConnectLimit{200};
inline constexpr std::chrono::milliseconds probeLimit{1000};

struct ProbeResult {
  bool answered = false;
  int status = 0;                    // the answer's status
  std::chrono::milliseconds took{};  // until the answer's headers were in, or the failure
  std::string error{};               // why no answer came

  // A server that answers 5xx is up but does not serve yet.
  bool serves() const { return answered && status < 500; }
};

ProbeResult probeServer(context::Context& context, const std::string& url);

}  // namespace kovane::remote
