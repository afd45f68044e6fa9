/*
 * Reads and deflates a list of files on worker threads and hands the results to a writer by index.
 * Workers take indices in order from next_, work without the lock and publish each result under
 * it; waitFor blocks until its file is done, and release gives the memory back. One mutex guards
 * the shared counters and one condition variable carries every change, so each waiter checks its
 * own condition again after a wake-up.
 */
#include "kovane/archive/parallel_deflater.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "kovane/platform/unique_fd.hpp"

namespace kovane::archive {
namespace {

constexpr int compressionLevel = 6;  // as zip's default
// How far the workers may get ahead of the writer.
constexpr std::size_t filesAhead = 256;
// Only finished results count against this, so the files being deflated at the moment come on top.
constexpr std::uint64_t bytesAhead = 256u << 20;
// A file that grew this far after it was listed (a running server writing it)
// is not held whole: the backup fails on it instead.
constexpr std::size_t grownLimit = 64u << 20;

}  // namespace

ParallelDeflater::ParallelDeflater(const DeflateLibrary& deflate, std::vector<std::filesystem::path> files,
                                   unsigned threads)
    : deflate_(deflate), files_(std::move(files)), results_(files_.size()), done_(files_.size(), 0) {
  // Zero threads still gives one worker, without which waitFor would never return. The threads
  // start after all other members are built, as they use them at once.
  for (unsigned i = 0; i < std::max(1u, threads); ++i) workers_.emplace_back([this] { work(); });
}

ParallelDeflater::~ParallelDeflater() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so that a worker between testing its condition and going to sleep cannot
    // miss it. A file already begun is still finished before the join.
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& worker : workers_) worker.join();
}

ParallelDeflater::Result& ParallelDeflater::waitFor(std::size_t index) {
  std::unique_lock lock(mutex_);
  // wanted_ only rises: asking for an earlier file later does not narrow the window. `index` must
  // be below the number of files.
  if (index > wanted_) {
    wanted_ = index;
    changed_.notify_all();
  }
  changed_.wait(lock, [&] { return done_[index] != 0; });
  return results_[index];
}

void ParallelDeflater::release(std::size_t index) {
  std::vector<char> freed;
  {
    std::lock_guard lock(mutex_);
    Result& result = results_[index];
    heldBytes_ -= result.data.size();
    // Swapped out so that the memory is freed after the lock is dropped. The slot is left empty,
    // so a second release subtracts 0.
    freed.swap(result.data);
  }
  changed_.notify_all();
}

void ParallelDeflater::work() {
  struct libdeflate_compressor* compressor = deflate_.allocCompressor(compressionLevel);
  for (;;) {
    std::size_t index = 0;
    {
      std::unique_lock lock(mutex_);
      // Within the window, or the very file the writer waits for.
      changed_.wait(lock, [&] {
        // With wanted_ at 10, files up to 265 may be taken while under 256 MiB are held. Files up
        // to 10 are taken whatever is held; otherwise a full budget could block the writer for
        // good.
        return stopping_ || next_ >= files_.size() || next_ <= wanted_ ||
               (next_ < wanted_ + filesAhead && heldBytes_ < bytesAhead);
      });
      if (stopping_ || next_ >= files_.size()) break;
      index = next_++;
    }
    deflateOne(index, compressor);
  }
  if (compressor != nullptr) deflate_.freeCompressor(compressor);
}

void ParallelDeflater::deflateOne(std::size_t index, struct libdeflate_compressor* compressor) {
  Result result;
  std::vector<char> raw;
  platform::UniqueFd fd(::open(files_[index].c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (!fd || ::fstat(fd.get(), &status) != 0) {
    result.error = errno;
  } else {
    result.mtime = status.st_mtime;
    raw.resize(static_cast<std::size_t>(status.st_size));
    std::size_t filled = 0;
    for (;;) {
      if (filled == raw.size()) {  // grown since it was looked at
        if (raw.size() >= grownLimit) {
          result.error = EFBIG;
          break;
        }
        // A file of 100 bytes fills its first buffer exactly; this makes room for 64 KiB, and the
        // next read returns 0 and ends the loop.
        raw.resize(std::min(grownLimit, std::max<std::size_t>(2 * raw.size(), 64 * 1024)));
      }
      ssize_t count = ::read(fd.get(), raw.data() + filled, raw.size() - filled);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) {
        result.error = errno;
        break;
      }
      if (count == 0) break;
      filled += static_cast<std::size_t>(count);
    }
    raw.resize(filled);
  }
  if (result.error == 0) {
    result.size = raw.size();
    result.crc = deflate_.crc32(0, raw.data(), raw.size());
    std::size_t written = 0;
    if (compressor != nullptr && !raw.empty()) {
      result.data.resize(deflate_.compressBound(compressor, raw.size()));
      written = deflate_.compress(compressor, raw.data(), raw.size(), result.data.data(), result.data.size());
    }
    // compress returns 0 when its output does not fit, and `written` also stays 0 for an empty
    // file or without a compressor; all of these are stored as they are.
    if (written > 0 && written < raw.size()) {
      result.data.resize(written);
      result.deflated = true;
    } else {
      result.data = std::move(raw);
    }
    result.storedSize = result.data.size();
  }
  {
    std::lock_guard lock(mutex_);
    // Counted before the move below empties `result`. A failed file adds 0 bytes but is still
    // marked done, so its waiter wakes and sees the error.
    heldBytes_ += result.data.size();
    results_[index] = std::move(result);
    done_[index] = 1;
  }
  changed_.notify_all();
}

}  // namespace kovane::archive
