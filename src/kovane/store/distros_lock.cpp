/*
 * Takes an exclusive flock, first without blocking so that a wait can be announced, then blocking;
 * the descriptor in fd_ keeps the lock for the object's lifetime.
 */
#include "kovane/store/distros_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "kovane/context/context.hpp"
#include "kovane/platform/os_error.hpp"
#include "kovane/store/store.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::store {
namespace {

constexpr const char* lockFailure = "Could not lock the distributions folder: ";

// A signal can break off flock with EINTR, which says nothing about the lock, so the call is
// repeated. After a failure errno still holds the reason, which the constructor reads.
int lockInterruptibly(int fd, int operation) {
  int result = 0;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

DistrosLock::DistrosLock(context::Context& context) {
  const std::filesystem::path path = getDistrosDir(context).parent_path() / "distributions.lock";
  // O_NOFOLLOW makes the open fail when the lock file's name is a symbolic link.
  fd_.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0640));
  if (!fd_) terminal::Fatal(platform::osError("open", path, errno), lockFailure);
  if (lockInterruptibly(fd_.get(), LOCK_EX | LOCK_NB) == 0) return;
  if (errno != EWOULDBLOCK) terminal::Fatal(platform::osError("lock", path, errno), lockFailure);
  context.err("Waiting for another kovane process to finish with the distributions...\n");
  if (lockInterruptibly(fd_.get(), LOCK_EX) != 0) {
    terminal::Fatal(platform::osError("lock", path, errno), lockFailure);
  }
}

}  // namespace kovane::store
