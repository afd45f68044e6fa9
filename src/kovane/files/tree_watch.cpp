/*
 * Turns inotify events into paths relative to a root. An inotify watch covers one folder and not
 * those below it, so the tree is walked and each watch descriptor is mapped to its folder's path.
 * Reading events looks the descriptor up in that map, and also extends it when a folder appears.
 */
#include "kovane/files/tree_watch.hpp"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

#include "kovane/platform/os_error.hpp"

namespace kovane::files {
namespace {

constexpr std::uint32_t watchedEvents =
    IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_ATTRIB;

// The root is "", so joined("", "a") gives "a" and not "/a", which would replace root_ when
// appended to it.
std::string joined(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

}  // namespace

std::unique_ptr<TreeWatch> TreeWatch::open(const std::filesystem::path& root, LeftOut leftOut,
                                           std::string& error) {
  // Non-blocking, because changes() reads until the queue is empty and would otherwise hang on its
  // last read.
  platform::UniqueFd fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!fd) {
    error = platform::osError("inotify_init", root, errno);
    return nullptr;
  }
  int rootWatch = ::inotify_add_watch(fd.get(), root.c_str(), watchedEvents | IN_ONLYDIR);
  if (rootWatch < 0) {
    error = platform::osError("inotify_add_watch", root, errno);
    return nullptr;
  }
  std::unique_ptr<TreeWatch> watch(new TreeWatch(root, std::move(leftOut), std::move(fd)));
  watch->folders_[rootWatch] = "";
  watch->watchTree("");
  return watch;
}

void TreeWatch::watchTree(const std::string& relative) {
  std::error_code error;
  std::filesystem::path folder = relative.empty() ? root_ : root_ / relative;
  for (std::filesystem::directory_iterator it(folder, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    // Kept apart from the loop's error, so one unreadable entry does not end the walk.
    std::error_code kind;
    if (!it->is_directory(kind) || it->is_symlink(kind)) continue;
    std::string child = joined(relative, it->path().filename().string());
    if (leftOut_(child, true)) continue;
    int watch =
        ::inotify_add_watch(fd_.get(), it->path().c_str(), watchedEvents | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (watch < 0) continue;  // gone meanwhile, or beyond the user's limit of watches
    folders_[watch] = child;
    watchTree(child);
  }
}

std::vector<std::string> TreeWatch::changes(std::chrono::milliseconds limit) {
  std::vector<std::string> changed;
  pollfd ready{fd_.get(), POLLIN, 0};
  // poll takes an int and waits forever on a negative one, so a limit of -5 becomes 0.
  if (::poll(&ready, 1, static_cast<int>(std::clamp<std::int64_t>(limit.count(), 0, INT_MAX))) <= 0) {
    return changed;
  }
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    ssize_t n = ::read(fd_.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Advances before any continue below; len is the size of the name field, padding included.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      // The kernel has dropped this watch, so its descriptor no longer stands for a folder.
      if (event->mask & IN_IGNORED) {
        folders_.erase(event->wd);
        continue;
      }
      auto folder = folders_.find(event->wd);
      if (folder == folders_.end() || event->len == 0) continue;
      std::string relative = joined(folder->second, event->name);
      bool isFolder = (event->mask & IN_ISDIR) != 0;
      if (leftOut_(relative, isFolder)) continue;
      if (isFolder && (event->mask & (IN_CREATE | IN_MOVED_TO))) {
        int watch = ::inotify_add_watch(fd_.get(), (root_ / relative).c_str(),
                                        watchedEvents | IN_ONLYDIR | IN_DONT_FOLLOW);
        if (watch >= 0) {
          // A folder already watched keeps its descriptor, so renaming "a" to "b" replaces the
          // stored path here.
          folders_[watch] = relative;
          watchTree(relative);  // what was made in it before its watch was set
        }
      }
      // Creating, writing and closing one file gives several events but one path.
      if (std::find(changed.begin(), changed.end(), relative) == changed.end()) changed.push_back(relative);
    }
  }
  return changed;
}

}  // namespace kovane::files
