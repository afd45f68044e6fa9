/*
 * Copies a folder tree with one walking thread and a pool of file workers. The walk makes folders
 * and links itself and queues regular files, which workers copy meanwhile; when it ends, the
 * calling thread helps to empty the queue. Queue and failure record have separate mutexes that are
 * not held together. A failure carries its place in walk order, so the earliest one wins whichever
 * thread meets it first. Folder bits are applied after the workers have joined.
 */
#include "kovane/files/copy_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kovane/platform/available_cores.hpp"
#include "kovane/platform/os_error.hpp"
#include "kovane/platform/unique_fd.hpp"

namespace kovane::files {
namespace {

namespace fs = std::filesystem;

// Larger than any real position, so it stands for "no failure" and the first real failure compares
// as earlier.
constexpr std::size_t noJob = std::numeric_limits<std::size_t>::max();
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::size_t fallbackBufferSize = 128 * 1024;
// A worker is started for every so many files found, up to the thread count:
// a small tree is not worth many threads.
constexpr std::size_t filesPerWorker = 64;

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// A path below both roots, with the bits to give its copy.
struct Entry {
  std::string path;
  mode_t mode = 0;
};

struct Failure {
  std::size_t order = noJob;  // the position of the entry in a walk one after the other
  std::string text;
};

class TreeCopy {
 public:
  TreeCopy(fs::path source, fs::path target) : source_(std::move(source)), target_(std::move(target)) {}

  std::string run(unsigned threads) {
    // No O_NOFOLLOW here: the source root itself may be a link to a folder, while links below it
    // are copied as links.
    sourceRoot_.reset(::open(source_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!sourceRoot_) return platform::osError("open", source_, errno);
    struct stat status {};
    if (::fstat(sourceRoot_.get(), &status) != 0) return platform::osError("stat", source_, errno);
    // Fails when the target exists. The mode 0700 lets this process fill a folder whose final bits
    // lack write.
    if (::mkdir(target_.c_str(), 0700) != 0) return platform::osError("mkdir", target_, errno);
    targetRoot_.reset(::open(target_.c_str(), folderFlags));
    if (!targetRoot_) return platform::osError("open", target_, errno);
    folders_.push_back({"", status.st_mode & 0777});

    // The limit counts the calling thread: 1 starts no pool thread, 4 starts at most three.
    maxWorkers_ = threads == 0 ? platform::availableCores() : threads;
    // The files are copied while the walk goes on; this thread joins in when it is done.
    walk(::dup(sourceRoot_.get()), "");
    {
      // Set under the lock, so that a worker between its check and its wait cannot miss the
      // wake-up.
      std::lock_guard lock(jobsMutex_);
      walkDone_ = true;
    }
    jobsChanged_.notify_all();
    work();
    pool_.clear();  // joins the workers
    if (failure_.order != noJob) return failure_.text;
    // Folder bits last, deepest first, so that a read-only folder is filled before it becomes read-only.
    for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) {
      // fchmodat refuses an empty path, so the root goes by ".". It was recorded first and is done
      // last: for "a" and "a/b" the order is "a/b", "a", root.
      const char* path = folder->path.empty() ? "." : folder->path.c_str();
      if (::fchmodat(targetRoot_.get(), path, folder->mode, 0) != 0)
        return platform::osError("chmod", target_ / folder->path, errno);
    }
    return {};
  }

 private:
  // Lays out folders and links of the folder open as `fd` (taken over) and
  // records its files, in name order within each folder.
  void walk(int fd, const std::string& relative) {
    const fs::path shown = source_ / relative;
    // On success the handle owns fd and closes it; on failure fd is still open, hence the close
    // below.
    DirHandle dir(::fdopendir(fd));
    if (!dir) {
      fail(platform::osError("open", shown, errno));
      ::close(fd);
      return;
    }
    std::vector<std::string> names;
    for (;;) {
      // readdir returns null both at the end and on error; only a cleared errno tells them apart.
      errno = 0;
      const dirent* entry = ::readdir(dir.get());
      if (entry == nullptr) {
        if (errno != 0) return fail(platform::osError("read", shown, errno));
        break;
      }
      std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    // Makes the job numbers, and so the failure reported, independent of the order in which the
    // file system lists names.
    std::sort(names.begin(), names.end());
    const int folder = ::dirfd(dir.get());
    for (const std::string& name : names) {
      if (stopped()) return;
      const std::string path = relative.empty() ? name : relative + "/" + name;
      struct stat status {};
      if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(platform::osError("stat", source_ / path, errno));
      if (S_ISDIR(status.st_mode)) {
        if (::mkdirat(targetRoot_.get(), path.c_str(), 0700) != 0)
          return fail(platform::osError("mkdir", target_ / path, errno));
        // Recorded before its children, which the reversed pass in run() relies on.
        folders_.push_back({path, status.st_mode & 0777});
        const int child = ::openat(folder, name.c_str(), folderFlags);
        if (child < 0) return fail(platform::osError("open", source_ / path, errno));
        walk(child, path);
      } else if (S_ISLNK(status.st_mode)) {
        if (!copyLink(folder, name, path)) return;
      } else if (S_ISREG(status.st_mode)) {
        addFile({path, status.st_mode & 0777});
      }
    }
  }

  bool copyLink(int folder, const std::string& name, const std::string& path) {
    std::string linkTarget(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(folder, name.c_str(), linkTarget.data(), linkTarget.size());
    // A result that fills the buffer may be cut short, so it counts as too long instead of
    // becoming a wrong link.
    if (length < 0 || static_cast<std::size_t>(length) >= linkTarget.size()) {
      fail(platform::osError("readlink", source_ / path, length < 0 ? errno : ENAMETOOLONG));
      return false;
    }
    linkTarget.resize(static_cast<std::size_t>(length));
    if (::symlinkat(linkTarget.c_str(), targetRoot_.get(), path.c_str()) != 0) {
      fail(platform::osError("symlink", target_ / path, errno));
      return false;
    }
    return true;
  }

  // Failures of the walk come before every file job not yet recorded.
  void fail(std::string text) {
    // With 5 files queued the order is 5: files 0 to 4 are still copied, and a failure of one of
    // them replaces this one.
    std::size_t order = 0;
    {
      std::lock_guard lock(jobsMutex_);
      order = files_.size();
    }
    record({order, std::move(text)});
  }

  void addFile(Entry file) {
    bool startWorker = false;
    {
      std::lock_guard lock(jobsMutex_);
      files_.push_back(std::move(file));
      // Files 1, 65, 129 and so on each start a worker until the limit is reached. Only the
      // walking thread changes pool_, so it may grow after the lock is released.
      startWorker = files_.size() % filesPerWorker == 1 && pool_.size() + 1 < maxWorkers_;
    }
    jobsChanged_.notify_one();
    if (startWorker) pool_.emplace_back([this] { work(); });
  }
  bool stopped() const { return firstFailure_.load() != noJob; }

  void record(Failure failure) {
    std::lock_guard lock(failureMutex_);
    // Keeps the lowest order: after a failure at 10, one at 3 replaces it and one at 12 is
    // dropped.
    if (failure.order >= failure_.order) return;
    failure_ = std::move(failure);
    firstFailure_.store(failure_.order);
  }

  void work() {
    std::vector<char> buffer;
    for (;;) {
      const Entry* file = nullptr;
      std::size_t job = 0;
      {
        std::unique_lock lock(jobsMutex_);
        jobsChanged_.wait(lock, [this] { return next_ < files_.size() || walkDone_; });
        if (next_ >= files_.size()) return;
        job = next_++;
        file = &files_[job];  // a deque keeps its elements in place as it grows
      }
      // Jobs are handed out in ascending order, so whatever this thread took next would lie after
      // the failure too. Jobs before the failure still run, as one of them may fail earlier in the
      // order.
      if (job > firstFailure_.load()) return;
      std::string failure = copyFile(*file, buffer);
      if (!failure.empty()) record({job, std::move(failure)});
    }
  }

  std::string copyFile(const Entry& file, std::vector<char>& buffer) {
    platform::UniqueFd in(::openat(sourceRoot_.get(), file.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in) return platform::osError("open", source_ / file.path, errno);
    platform::UniqueFd out(::openat(targetRoot_.get(), file.path.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out) return platform::osError("open", target_ / file.path, errno);
    if (std::string failure = copyContent(in.get(), out.get(), file, buffer); !failure.empty())
      return failure;
    // The bits are set after the content, so that a read-only file can be filled; fchmod is not reduced by
    // the mask.
    if (::fchmod(out.get(), file.mode) != 0) return platform::osError("chmod", target_ / file.path, errno);
    // Closed by hand because a file system may report a delayed write error only here.
    if (out.close() != 0) return platform::osError("close", target_ / file.path, errno);
    return {};
  }

  // Tries a clone, then a copy inside the kernel, then read and write. A way that is refused is
  // switched off for the whole tree. Relaxed order is enough: the flags guard no other data, and a
  // stale one costs only another refused call.
  std::string copyContent(int in, int out, const Entry& file, std::vector<char>& buffer) {
    if (cloneWorks_.load(std::memory_order_relaxed)) {
      if (::ioctl(out, FICLONE, in) == 0) return {};
      cloneWorks_.store(false, std::memory_order_relaxed);
    }
    if (rangeCopyWorks_.load(std::memory_order_relaxed)) {
      bool unsupported = false;
      for (;;) {
        // Null offsets make the call use and advance both file positions, so each turn carries on
        // where the last one stopped; 0 marks the end of the source.
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (copied > 0) continue;
        if (copied == 0) return {};
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL) {
          unsupported = true;
          break;
        }
        return platform::osError("copy", target_ / file.path, errno);
      }
      // Nothing was written when the call is refused at once; a refused file is copied whole below.
      if (unsupported) {
        rangeCopyWorks_.store(false, std::memory_order_relaxed);
        // Both positions go back to the start and the output is emptied, so that the loop below
        // copies from the first byte.
        if (::lseek(in, 0, SEEK_SET) < 0 || ::lseek(out, 0, SEEK_SET) < 0 || ::ftruncate(out, 0) != 0)
          return platform::osError("copy", target_ / file.path, errno);
      }
    }
    buffer.resize(fallbackBufferSize);
    for (;;) {
      const ssize_t count = ::read(in, buffer.data(), buffer.size());
      if (count == 0) return {};
      if (count < 0) {
        if (errno == EINTR) continue;
        return platform::osError("read", source_ / file.path, errno);
      }
      // write may take less than asked: of 131072 bytes read, 100000 written leaves 31072 for the
      // next turn.
      for (ssize_t done = 0; done < count;) {
        const ssize_t written = ::write(out, buffer.data() + done, static_cast<std::size_t>(count - done));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return platform::osError("write", target_ / file.path, errno);
        done += written;
      }
    }
  }

  fs::path source_;
  fs::path target_;
  platform::UniqueFd sourceRoot_;
  platform::UniqueFd targetRoot_;
  std::vector<Entry> folders_;
  // Guards files_, next_ and walkDone_.
  std::mutex jobsMutex_;
  std::condition_variable jobsChanged_;
  std::deque<Entry> files_;
  std::size_t next_ = 0;
  bool walkDone_ = false;
  unsigned maxWorkers_ = 1;
  std::vector<std::jthread> pool_;
  // A copy of failure_.order that can be read without failureMutex_.
  std::atomic<std::size_t> firstFailure_{noJob};
  std::atomic<bool> cloneWorks_{true};
  std::atomic<bool> rangeCopyWorks_{true};
  std::mutex failureMutex_;
  Failure failure_;
};

}  // namespace

std::string copyTree(const fs::path& source, const fs::path& target, unsigned threads) {
  return TreeCopy(source, target).run(threads);
}

}  // namespace kovane::files
