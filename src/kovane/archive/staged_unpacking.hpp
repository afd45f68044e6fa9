#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "kovane/archive/zip_records.hpp"
#include "kovane/platform/unique_fd.hpp"

namespace kovane::archive {

// Unpacks the entries of a ZIP archive while the archive is still being
// written (downloaded), so that its extraction afterwards only has to move
// their data into place: without this, nothing could be unpacked before the
// central directory, at the archive's very end, has arrived.
//
// The entries are found by their local headers, one after the other, and each
// is inflated as its data reaches the disk into a file of the staging folder
// named after its offset, its CRC-32 and size checked. Nothing here decides
// what an entry is, where it goes or with which mode: the extraction does that
// from the central directory, and takes a staged file only for an entry whose
// directory record matches the local header it came from (moveInto). That is
// libzip's data for the entry only when this reads the directory libzip reads:
// an archive whose end records leave libzip a choice, or whose directory
// does not end where they begin, is read from the archive alone
// (findCentralDirectory), and the names and data of each entry must agree
// with libzip's view of it. Whatever
// cannot be staged (an entry with a data descriptor, a method other than store
// or deflate, corrupt data, any failure at all) is simply not staged, and the
// extraction reads it from the archive as it would without staging.
class StagedUnpacking {
 public:
  // The most bytes (compressed data and unpacked data together) the workers
  // hold at once to inflate deflated entries whole, once all their data is in,
  // with libdeflate: faster than zlib's stream, which takes every entry that
  // would pass the budget, and every entry where libdeflate cannot be loaded.
  // (32 MiB: some 8 % less CPU for a 254 MB distribution, some 30 MiB more
  // memory at the peak; 128 MiB saved little more for 75 MiB more.)
  static constexpr std::uint64_t defaultWholeInflationBudget = 32 * 1024 * 1024;

  // Stages the archive at `archive` into `folder`, an empty folder of the
  // caller's on the file system of the extraction's destination, with
  // `workers` threads (0: one per available core, at most 12).
  StagedUnpacking(std::filesystem::path archive, const std::filesystem::path& folder, unsigned workers = 0,
                  std::uint64_t wholeInflationBudget = defaultWholeInflationBudget);
  // Stops the threads; the staged files stay for the folder's owner to remove.
  ~StagedUnpacking();
  StagedUnpacking(const StagedUnpacking&) = delete;
  StagedUnpacking& operator=(const StagedUnpacking&) = delete;

  // The archive's first `size` bytes are written (called as they are, with
  // growing sizes).
  void grew(std::uint64_t size);
  // The archive is whole: stages what is left, waits for the workers and
  // reads the central directory. Only then does moveInto find anything.
  void complete();

  // Moves the staged data of entry `index` (in the central directory's order)
  // to `leaf` in the folder `folder` with `mode`, in place of any file there,
  // when the entry was staged whole, its directory record bears libzip's name
  // for it (`expected.name`), and both libzip's view of its data (`expected`)
  // and its directory record match the local header it was staged from. Each
  // staged file is handed out once. False when the caller must unpack the
  // entry itself; `leaf` may be gone then.
  bool moveInto(std::size_t index, const EntryRecord& expected, int folder, const char* leaf, mode_t mode);

  // How many entries are staged whole (for tests and measurements).
  std::size_t stagedCount() const;
  // The bytes the staged files hold: space the extraction needs no more.
  std::uint64_t stagedBytes() const;

 private:
  struct Job {
    EntryRecord record;
    std::uint64_t dataOffset = 0;
  };
  struct Staged {
    EntryRecord record;
    mode_t mode = 0;
    bool claimed = false;
  };

  // A worker's buffer for inflating entries whole, kept from one entry to the
  // next (fresh pages cost the kernel as much as the copy); its size counts
  // against the budget while the worker lives.
  struct WholeBuffer {
    std::unique_ptr<char[]> data;
    std::uint64_t size = 0;
  };

  void scan();
  void work();
  bool stage(const Job& job, std::vector<char>& input, std::vector<char>& output, WholeBuffer& whole,
             mode_t& mode);
  // Inflates the deflated entry of `job` whole into `out`; nullopt when the
  // budget has no room for it now, and the stream must do.
  std::optional<bool> inflateWhole(const Job& job, int out, WholeBuffer& whole);
  // Waits until `end` bytes are written or the archive is whole; false when
  // they never will be.
  bool waitFor(std::uint64_t end);
  bool readAt(std::uint64_t offset, char* buffer, std::size_t size);
  void readCentralDirectory();

  std::filesystem::path archivePath_;
  platform::UniqueFd folder_;
  platform::UniqueFd archive_;  // opened by the scanner once bytes are written

  mutable std::mutex mutex_;
  std::condition_variable grown_;
  std::condition_variable jobsChanged_;
  std::uint64_t written_ = 0;
  bool whole_ = false;
  std::atomic<bool> stopping_{false};
  const std::uint64_t wholeBudget_;
  std::atomic<std::uint64_t> wholeBytes_{0};  // held by inflateWhole
  bool scanned_ = false;
  std::deque<Job> jobs_;
  std::unordered_map<std::uint64_t, Staged> staged_;  // by local header offset
  std::vector<EntryRecord> directory_;

  std::thread scanner_;
  std::vector<std::thread> workers_;
};

}  // namespace kovane::archive
