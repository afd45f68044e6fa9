/*
 * Reads the end of a log and then what is added to it. lastLines reports the file size it worked
 * from, which can be handed to LogFollower::open as the offset, so that following goes on where
 * the text ended. The follower keeps an inotify watch on the folder and a descriptor on the log;
 * readAdded reads from `offset_`, waits if nothing was there, and switches files when the events
 * show a new log under the name.
 */
#include "kovane/files/log_tail.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include "kovane/platform/os_error.hpp"

namespace kovane::files {
namespace {

constexpr std::size_t blockSize = 64 * 1024;

// pread may return fewer bytes than asked, so this loops until the range is full; meeting the end
// of the file first counts as failure.
bool readAt(int fd, char* buffer, std::size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = ::pread(fd, buffer, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

}  // namespace

std::string lastLines(const std::filesystem::path& path, std::size_t count, std::string& error,
                      std::uintmax_t* end) {
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    error = platform::osError("open", path, errno);
    return {};
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) {
    error = platform::osError("stat", path, errno);
    return {};
  }
  const off_t size = status.st_size;
  if (end != nullptr) *end = static_cast<std::uintmax_t>(size);
  if (count == 0 || size == 0) return {};
  // The blocks read so far, the last of the file first; `start` is where the
  // wanted lines begin once enough line ends lie before the last line.
  std::string tail;
  off_t position = size;
  std::size_t separators = 0;
  std::optional<std::size_t> start;
  while (position > 0 && !start) {
    std::size_t length = static_cast<std::size_t>(std::min<off_t>(position, blockSize));
    position -= static_cast<off_t>(length);
    std::string block(length, '\0');
    if (!readAt(fd.get(), block.data(), length, position)) {
      error = platform::osError("read", path, errno == 0 ? EIO : errno);
      return {};
    }
    // The file's own last line end closes the last line; it separates nothing.
    std::size_t last =
        position + static_cast<off_t>(length) == size && block.back() == '\n' ? length - 1 : length;
    // Counts line ends backwards. For "a\nb\nc\n" and a count of 2, `last` is 5, the line ends at
    // 3 and 1 are counted, and `start` becomes 2, where the b is.
    for (std::size_t at = last; at-- > 0;) {
      if (block[at] == '\n' && ++separators == count) {
        start = at + 1;
        break;
      }
    }
    // Earlier blocks go in front, so `start`, an index into the block just read, is also an index
    // into `tail`.
    tail.insert(0, block);
  }
  return start ? tail.substr(*start) : tail;
}

std::unique_ptr<LogFollower> LogFollower::open(const std::filesystem::path& path, std::uintmax_t offset,
                                               std::string& error) {
  platform::UniqueFd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!watch) {
    error = platform::osError("inotify_init", path, errno);
    return nullptr;
  }
  std::filesystem::path folder = path.parent_path();
  // The folder is watched because a watch on the file itself would stay with the old log when it
  // is renamed and not tell of a new one taking its name.
  if (::inotify_add_watch(watch.get(), folder.c_str(), IN_MODIFY | IN_CREATE | IN_MOVED_TO) < 0) {
    error = platform::osError("inotify_add_watch", folder, errno);
    return nullptr;
  }
  // Opened after the watch is set, so that nothing written in between is missed.
  platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) {
    error = platform::osError("open", path, errno);
    return nullptr;
  }
  return std::unique_ptr<LogFollower>(new LogFollower(path, std::move(watch), std::move(file), offset));
}

std::string LogFollower::readToEnd() {
  struct stat status {};
  if (::fstat(file_.get(), &status) == 0 && static_cast<std::uintmax_t>(status.st_size) < offset_)
    offset_ = 0;
  std::string text;
  char buffer[blockSize];
  for (;;) {
    ssize_t n = ::pread(file_.get(), buffer, sizeof buffer, static_cast<off_t>(offset_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
    offset_ += static_cast<std::uintmax_t>(n);
  }
}

bool LogFollower::drainEvents() {
  const std::string name = path_.filename().string();
  bool replaced = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    // The watch is non-blocking, so an empty queue ends the loop with EAGAIN instead of hanging
    // here.
    ssize_t n = ::read(watch_.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return replaced;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if ((event->mask & (IN_CREATE | IN_MOVED_TO)) && event->len > 0 && name == event->name) replaced = true;
      // `len` counts the name with its padding, so this step lands on the next event's header.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

std::string LogFollower::readAdded(std::chrono::milliseconds limit) {
  std::string text = readToEnd();
  if (text.empty()) {
    // poll takes an int and waits without end on a negative one, hence the clamp. Its result is
    // not needed, as the steps below run either way.
    pollfd ready{watch_.get(), POLLIN, 0};
    ::poll(&ready, 1, static_cast<int>(std::clamp<std::int64_t>(limit.count(), 0, INT_MAX)));
  }
  if (drainEvents()) {
    // What the old log got before it was moved aside, then the new one from its start.
    text += readToEnd();
    // `file_` refers to the moved log through its descriptor, so it has to be read out before it
    // is replaced here.
    platform::UniqueFd next(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (next) {
      file_ = std::move(next);
      offset_ = 0;
    }
  }
  return text + readToEnd();
}

}  // namespace kovane::files
