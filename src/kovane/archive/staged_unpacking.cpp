/*
 * Unpacks ZIP entries into files of a staging folder while the archive is still arriving. grew()
 * reports progress; the scanner thread follows the local headers and queues a job for each entry
 * it can stage, and the workers wait for that entry's bytes, unpack them, check size and CRC-32
 * and record the file under its header offset. complete() lets both finish and then reads the
 * central directory, which moveInto needs to match an entry with its staged file. mutex_ guards
 * the progress, the queue and the records, while file reading and unpacking run outside it.
 */
#include "kovane/archive/staged_unpacking.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "kovane/archive/deflate_library.hpp"
#include "kovane/archive/zlib_library.hpp"
#include "kovane/platform/available_cores.hpp"

namespace kovane::archive {
namespace {

constexpr std::size_t chunkSize = 128 * 1024;
constexpr std::size_t localHeaderSize = 30;
// One worker a core: the unpacking left when the download ends is theirs
// alone, and with fewer a machine of few cores would unpack slower than
// without staging (two cores: one worker made `sandbox create` a third slower).
constexpr unsigned mostWorkers = 12;

// Leaves out the name and the header offset; moveInto compares the name itself and uses the offset
// as its key.
bool sameData(const EntryRecord& a, const EntryRecord& b) {
  return a.crc == b.crc && a.size == b.size && a.compressedSize == b.compressedSize && a.method == b.method;
}

// A write may take only part of the data, so the rest is offered again until nothing is left.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Ties zlib's inflate state to a scope and ends it only if it was started. Copying is barred
// because zlib's state points back to the z_stream it was started with.
class Inflater {
 public:
  explicit Inflater(const ZlibLibrary& zlib) : zlib_(zlib) {
    // Negative window bits select raw deflate, as ZIP entries carry it, without zlib's header and
    // trailer.
    ready_ =
        zlib_.inflateStart(&stream_, -MAX_WBITS, zlib_.version(), static_cast<int>(sizeof stream_)) == Z_OK;
  }
  ~Inflater() {
    if (ready_) zlib_.inflateFinish(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool ready() const { return ready_; }
  z_stream& stream() { return stream_; }

 private:
  const ZlibLibrary& zlib_;
  z_stream stream_{};
  bool ready_ = false;
};

}  // namespace

StagedUnpacking::StagedUnpacking(std::filesystem::path archive, const std::filesystem::path& folder,
                                 unsigned workers, std::uint64_t wholeInflationBudget)
    : archivePath_(std::move(archive)), wholeBudget_(wholeInflationBudget) {
  folder_.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  std::string error;
  // With no threads started, grew() and complete() still work, the directory stays empty and
  // moveInto refuses each entry.
  if (!folder_ || loadZlibLibrary(error) == nullptr) return;  // nothing is staged
  if (workers == 0) workers = std::min(platform::availableCores(), mostWorkers);
  scanner_ = std::thread([this] { scan(); });
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

StagedUnpacking::~StagedUnpacking() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  grown_.notify_all();
  jobsChanged_.notify_all();
  if (scanner_.joinable()) scanner_.join();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

void StagedUnpacking::grew(std::uint64_t size) {
  {
    std::lock_guard lock(mutex_);
    // The maximum keeps a smaller size reported late from taking back bytes already announced.
    written_ = std::max(written_, size);
  }
  grown_.notify_all();
}

// The last grew() must come first: once whole_ is set, a wait for bytes beyond written_ fails
// instead of blocking, and the entries there are not staged.
void StagedUnpacking::complete() {
  {
    std::lock_guard lock(mutex_);
    whole_ = true;
  }
  grown_.notify_all();
  if (scanner_.joinable()) scanner_.join();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  readCentralDirectory();
}

bool StagedUnpacking::waitFor(std::uint64_t end) {
  std::unique_lock lock(mutex_);
  grown_.wait(lock, [&] { return stopping_ || whole_ || written_ >= end; });
  // A stop gives false even when the bytes are there, so threads leave at their next wait.
  return !stopping_ && written_ >= end;
}

bool StagedUnpacking::readAt(std::uint64_t offset, char* buffer, std::size_t size) {
  while (size > 0) {
    // pread leaves the file position alone, so the scanner and all workers can share one
    // descriptor. Reaching the end of the file early counts as failure.
    ssize_t count = ::pread(archive_.get(), buffer, size, static_cast<off_t>(offset));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    buffer += count;
    size -= static_cast<std::size_t>(count);
    offset += static_cast<std::uint64_t>(count);
  }
  return true;
}

void StagedUnpacking::scan() {
  std::uint64_t offset = 0;
  std::uint8_t bytes[localHeaderSize];
  // The archive may not exist when staging begins, so it is opened once its first bytes are
  // reported. This precedes the first job, so a worker that gets one finds archive_ set.
  if (waitFor(localHeaderSize))
    archive_.reset(::open(archivePath_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  while (archive_ && waitFor(offset + localHeaderSize) &&
         readAt(offset, reinterpret_cast<char*>(bytes), sizeof bytes)) {
    LocalHeader header = readLocalHeader(bytes, offset);
    if (header.kind != LocalHeaderKind::Entry) break;
    const EntryRecord& record = header.record;
    // A header at 0 with a five-byte name and no extra field has its data at 35; with 100
    // compressed bytes the next header is expected at 135.
    const std::uint64_t end = header.dataOffset + record.compressedSize;
    // Empty entries and stored ones whose two sizes differ are passed over, but the scan goes on
    // behind them.
    const bool stageable =
        record.size > 0 && (record.method == deflatedMethod ||
                            (record.method == storedMethod && record.compressedSize == record.size));
    if (stageable) {
      {
        std::lock_guard lock(mutex_);
        jobs_.push_back({record, header.dataOffset});
      }
      jobsChanged_.notify_one();
    }
    // Moves on without waiting for this entry's data; the worker that takes the job waits for it.
    offset = end;
  }
  {
    std::lock_guard lock(mutex_);
    // Reached however the loop ended, as workers facing an empty queue would otherwise sleep on
    // and complete() would never return from its joins.
    scanned_ = true;
  }
  jobsChanged_.notify_all();
}

void StagedUnpacking::work() {
  std::vector<char> input(chunkSize);
  std::vector<char> output(chunkSize);
  WholeBuffer whole;
  // Returns this worker's share of the budget on every way out of work(). Declared after `whole`,
  // it is destroyed first, while the size it reads still exists.
  struct Release {
    std::atomic<std::uint64_t>& held;
    WholeBuffer& whole;
    ~Release() { held -= whole.size; }
  } release{wholeBytes_, whole};
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      jobsChanged_.wait(lock, [this] { return stopping_ || scanned_ || !jobs_.empty(); });
      // After scanning ends the queue is still drained: a worker leaves only when it is empty or
      // on a stop.
      if (stopping_ || jobs_.empty()) return;
      job = jobs_.front();
      jobs_.pop_front();
    }
    mode_t mode = 0;
    if (stage(job, input, output, whole, mode)) {
      std::lock_guard lock(mutex_);
      // Recorded only once the file is complete and closed, so moveInto cannot find one still
      // being written.
      staged_[job.record.headerOffset] = Staged{job.record, mode};
    }
  }
}

// Creates the entry's file, fills it by copying, by inflateWhole or by zlib's stream, and removes
// it again on failure. True means that size and CRC-32 matched and the file closed without error.
bool StagedUnpacking::stage(const Job& job, std::vector<char>& input, std::vector<char>& output,
                            WholeBuffer& whole, mode_t& mode) {
  std::string error;
  const ZlibLibrary* zlib = loadZlibLibrary(error);
  const std::string name = std::to_string(job.record.headerOffset);
  // The staging folder is private (0700); the mode the file-creation mask
  // leaves is the one most entries get, which then needs no change.
  platform::UniqueFd out(
      ::openat(folder_.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  struct stat created {};
  if (!out || ::fstat(out.get(), &created) != 0) return false;
  // With a mask of 022, 0666 becomes 0644; moveInto then skips the mode change for entries that
  // want 0644.
  mode = created.st_mode & 07777;

  auto unpack = [&]() -> bool {
    uLong crc = zlib->checksum(0, nullptr, 0);
    std::uint64_t position = job.dataOffset;
    std::uint64_t unread = job.record.compressedSize;
    std::uint64_t produced = 0;
    // Counts before writing, so data beyond the declared size fails here and never reaches the
    // disk.
    auto emit = [&](const char* data, std::size_t size) {
      produced += size;
      crc = zlib->checksum(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size));
      return produced <= job.record.size && writeAll(out.get(), data, size);
    };
    if (job.record.method == storedMethod) {
      while (unread > 0) {
        std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(unread, input.size()));
        if (!waitFor(position + count) || !readAt(position, input.data(), count) ||
            !emit(input.data(), count))
          return false;
        position += count;
        unread -= count;
      }
    } else if (std::optional<bool> inflated = inflateWhole(job, out.get(), whole)) {
      // true or false is final, as inflateWhole has checked size and CRC-32 itself. Only nullopt,
      // which it returns before writing anything, goes on to the stream.
      return *inflated;
    } else {
      Inflater inflater(*zlib);
      if (!inflater.ready()) return false;
      z_stream& stream = inflater.stream();
      for (int status = Z_OK; status != Z_STREAM_END;) {
        // waitFor notices a stop only when more input is needed, and one input chunk can inflate
        // to many output chunks.
        if (stopping_) return false;
        if (stream.avail_in == 0) {
          if (unread == 0) return false;  // the data ends before the stream does
          std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(unread, input.size()));
          if (!waitFor(position + count) || !readAt(position, input.data(), count)) return false;
          position += count;
          unread -= count;
          stream.next_in = reinterpret_cast<Bytef*>(input.data());
          stream.avail_in = static_cast<uInt>(count);
        }
        stream.next_out = reinterpret_cast<Bytef*>(output.data());
        stream.avail_out = static_cast<uInt>(output.size());
        status = zlib->inflateData(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) return false;
        if (!emit(output.data(), output.size() - stream.avail_out)) return false;
      }
      // Data beyond the stream's end is left for libzip to judge.
      if (stream.avail_in != 0 || unread != 0) return false;
    }
    return produced == job.record.size && crc == job.record.crc;
  };
  // The result of close counts too, since some file systems report a failed write only then.
  if (unpack() && out.close() == 0) return true;
  out.reset();
  ::unlinkat(folder_.get(), name.c_str(), 0);
  return false;
}

std::optional<bool> StagedUnpacking::inflateWhole(const Job& job, int out, WholeBuffer& whole) {
  std::string error;
  const DeflateLibrary* deflate = loadDeflateLibrary(error);
  const EntryRecord& record = job.record;
  // Subtracting instead of adding keeps huge declared sizes from wrapping around. With 32 MiB of
  // budget and 10 MiB compressed, at most 22 MiB unpacked passes.
  if (deflate == nullptr || record.compressedSize > wholeBudget_ ||
      record.size > wholeBudget_ - record.compressedSize)
    return std::nullopt;
  const std::uint64_t needed = record.compressedSize + record.size;
  if (needed > whole.size) {
    // Doubled where the budget allows, so that a worker seldom maps fresh memory.
    std::uint64_t grown = 0;
    // Reserves the budget without a lock. If 20 of 32 MiB are taken, 4 of them by this worker,
    // room is 16; needing 6 gives max(6, 8) = 8, and the total becomes 24. When another worker
    // changed the total meanwhile, the exchange reloads `taken` and the sum is done again.
    for (std::uint64_t taken = wholeBytes_.load();;) {
      const std::uint64_t room = wholeBudget_ - taken + whole.size;  // for this worker's buffer
      if (taken > wholeBudget_ || room < needed) return std::nullopt;
      grown = std::min(room, std::max(needed, 2 * whole.size));
      if (wholeBytes_.compare_exchange_weak(taken, taken + grown - whole.size)) break;
    }
    whole.data.reset(new (std::nothrow) char[static_cast<std::size_t>(grown)]);
    if (whole.data == nullptr) {
      // The reset has already freed the old buffer, and `grown` had replaced its share in the
      // total, so all of `grown` goes back and the size becomes 0.
      wholeBytes_ -= grown;
      whole.size = 0;
      return std::nullopt;
    }
    whole.size = grown;
  }
  // The same checks as the stream's: the data must end exactly where the
  // deflate stream does and unpack to exactly the declared size and CRC-32.
  const auto packedSize = static_cast<std::size_t>(record.compressedSize);
  const auto size = static_cast<std::size_t>(record.size);
  char* packed = whole.data.get();
  // One buffer serves both: the compressed data in front, the unpacked data right behind it.
  char* unpacked = packed + packedSize;
  if (!waitFor(job.dataOffset + record.compressedSize) || !readAt(job.dataOffset, packed, packedSize))
    return false;
  std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
      deflate->allocDecompressor(), deflate->freeDecompressor);
  if (decompressor == nullptr) return false;
  std::size_t consumed = 0;
  std::size_t produced = 0;
  if (deflate->decompress(decompressor.get(), packed, packedSize, unpacked, size, &consumed, &produced) !=
          LIBDEFLATE_SUCCESS ||
      consumed != packedSize || produced != size)
    return false;
  if (deflate->crc32(0, unpacked, size) != record.crc) return false;
  // In pieces, as the stream writes: the kernel lays out a single large write
  // in large pages whose preparation costs more than the copy.
  for (std::size_t at = 0; at < size; at += chunkSize) {
    if (!writeAll(out, unpacked + at, std::min(chunkSize, size - at))) return false;
  }
  return true;
}

// Each early return leaves directory_ empty, so the extraction then unpacks everything from the
// archive itself.
void StagedUnpacking::readCentralDirectory() {
  struct stat status {};
  if (!archive_ || ::fstat(archive_.get(), &status) != 0 || status.st_size <= 0) return;
  const auto size = static_cast<std::uint64_t>(status.st_size);
  // For an archive shorter than the longest tail this is 0, and the whole file is read.
  const std::uint64_t tailOffset = size - std::min<std::uint64_t>(size, longestArchiveTail);
  std::vector<char> tail(static_cast<std::size_t>(size - tailOffset));
  if (!readAt(tailOffset, tail.data(), tail.size())) return;
  auto location = findCentralDirectory(
      std::span(reinterpret_cast<const std::uint8_t*>(tail.data()), tail.size()), tailOffset);
  // The offset is checked first so that the subtraction cannot wrap. In a file of 1000 bytes, a
  // directory at 900 may have 100 bytes but not 101.
  if (!location || location->offset > size || location->size > size - location->offset) return;
  std::vector<char> directory(static_cast<std::size_t>(location->size));
  if (!readAt(location->offset, directory.data(), directory.size())) return;
  auto entries =
      readCentralEntries(std::span(reinterpret_cast<const std::uint8_t*>(directory.data()), directory.size()),
                         location->entries);
  if (!entries) return;
  std::lock_guard lock(mutex_);
  directory_ = std::move(*entries);
}

bool StagedUnpacking::moveInto(std::size_t index, const EntryRecord& expected, int folder, const char* leaf,
                               mode_t mode) {
  mode_t stagedMode = 0;
  {
    std::lock_guard lock(mutex_);
    if (index >= directory_.size() || directory_[index].name != expected.name ||
        !sameData(directory_[index], expected))
      return false;
    auto it = staged_.find(directory_[index].headerOffset);
    if (it == staged_.end() || it->second.claimed || !sameData(it->second.record, expected)) return false;
    // Claimed under the lock before the file is touched, so two callers cannot both take it. The
    // claim stays if a later step fails.
    it->second.claimed = true;
    stagedMode = it->second.mode;
  }
  const std::uint64_t offset = directory_[index].headerOffset;
  const std::string name = std::to_string(offset);
  // The mode is set before the move, so the file never appears at its destination with another
  // one.
  if (stagedMode != mode && ::fchmodat(folder_.get(), name.c_str(), mode, 0) != 0) return false;
  // Into a free name: ext4 flushes a file renamed over another one at once,
  // which would make the move as slow as writing the data out.
  if (::unlinkat(folder, leaf, 0) != 0 && errno != ENOENT) return false;
  // Fails rather than replaces if something took the name after the unlink, and also when the two
  // folders are on different file systems.
  return ::renameat2(folder_.get(), name.c_str(), folder, leaf, RENAME_NOREPLACE) == 0;
}

// Counts files already moved out too, unlike stagedBytes, which leaves out claimed ones.
std::size_t StagedUnpacking::stagedCount() const {
  std::lock_guard lock(mutex_);
  return staged_.size();
}

std::uint64_t StagedUnpacking::stagedBytes() const {
  std::lock_guard lock(mutex_);
  std::uint64_t bytes = 0;
  for (const auto& [offset, staged] : staged_) {
    if (!staged.claimed) bytes += staged.record.size;
  }
  return bytes;
}

}  // namespace kovane::archive
