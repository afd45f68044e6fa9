#pragma once

#include "kovane/context/context_fwd.hpp"
#include "kovane/platform/unique_fd.hpp"

namespace kovane::store {

// Lets tool processes take turns at the distributions folder: making a
// distribution present, and the listing that deletes every stray entry (which
// would include another process's archive in flight). An advisory lock (flock)
// on ~/.kovane/distributions.lock, outside the distributions folder so that no
// listing removes it; it is released with the object, or by the system when
// the process ends however it ends. Child processes do not inherit it.
class DistrosLock {
 public:
  // Waits for the lock, saying so once on standard error when another process
  // holds it. A lock file that cannot be opened or locked ends the process.
  explicit DistrosLock(context::Context& context);

 private:
  platform::UniqueFd fd_;
};

}  // namespace kovane::store
