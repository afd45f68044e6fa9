#pragma once

// A network namespace of a test's own, with only its loopback up, for tests of
// the server's fixed ports (8080, 2609, 4848): inside it, those ports are the
// test's alone, whatever else runs on the machine, and tests run side by side.
//
//   LoopbackNamespace network;
//   if (!network.available()) GTEST_SKIP() << network.why();
//   runner.runInside(network.command());   // every later run enters it
//
// A process kept asleep in it holds the namespace; root enters it directly,
// another user through a user namespace of the keeper's (util-linux's unshare
// and nsenter, iproute2's ip). Destroying it ends the keeper; processes still
// in the namespace are the test's to end.

#include <sys/types.h>

#include <string>
#include <vector>

namespace kovane::testing {

class LoopbackNamespace {
 public:
  LoopbackNamespace();
  ~LoopbackNamespace();
  LoopbackNamespace(const LoopbackNamespace&) = delete;
  LoopbackNamespace& operator=(const LoopbackNamespace&) = delete;

  bool available() const { return keeper_ > 0; }
  const std::string& why() const { return why_; }
  // The words in front of a program's own that run it inside the namespace.
  std::vector<std::string> command() const;

 private:
  pid_t keeper_ = -1;
  bool asRoot_ = false;
  std::string why_;
};

}  // namespace kovane::testing
