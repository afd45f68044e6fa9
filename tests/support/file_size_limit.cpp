/*
 * Caps file size through the soft limit alone, leaving the hard one as it was, so that an
 * unprivileged process can raise it again.
 */
#include "support/file_size_limit.hpp"

namespace kovane::testing {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &savedSignal_);
  ::getrlimit(RLIMIT_FSIZE, &saved_);
  rlimit limited = saved_;
  limited.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &saved_);
  ::sigaction(SIGXFSZ, &savedSignal_, nullptr);
}

}  // namespace kovane::testing
