#pragma once

// Debian's squid as an HTTP proxy on loopback, started by the test: it
// tunnels CONNECT requests and forwards plain ones, logging each. Host names
// resolve through a hosts file of the test's own (and a name server on
// 127.0.0.1, where nothing answers), so that what it reaches stays on loopback.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace kovane::testing {

class BackgroundProcess;

class SquidProxy {
 public:
  // `hosts`: lines of a hosts file ("127.0.0.1 git.test"). Throws
  // std::runtime_error when squid cannot be started.
  explicit SquidProxy(const std::vector<std::string>& hosts = {});
  ~SquidProxy();
  SquidProxy(const SquidProxy&) = delete;
  SquidProxy& operator=(const SquidProxy&) = delete;

  // "http://127.0.0.1:<port>".
  std::string url() const;
  // One line per request that squid has handled so far: "<method> <target>".
  // Squid logs a request once it is over, so the log is read after one more
  // request of its own has been refused (a loopback port where nothing listens).
  std::string settledLog() const;

 private:
  TempDir folder_;
  std::unique_ptr<BackgroundProcess> squid_;
  int port_ = 0;
};

}  // namespace kovane::testing
