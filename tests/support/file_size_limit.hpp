#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace kovane::testing {

// A full disk stand-in: while it lives, a write that would make a file of this
// process larger than `bytes` fails with EFBIG (SIGXFSZ is ignored meanwhile).
// The limit and the signal's disposition are put back when it goes, also when
// the test throws, so that no later test runs under the limit.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  struct sigaction savedSignal_ {};
};

}  // namespace kovane::testing
