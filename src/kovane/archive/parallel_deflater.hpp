#pragma once

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kovane/archive/deflate_library.hpp"

namespace kovane::archive {

// Deflates whole files with libdeflate on several threads, ahead of libzip,
// which writes an archive one entry after the other and would otherwise
// compress every file on its one thread. The files are done in their order,
// at most a window of them (and of their bytes) ahead of the one the writer
// waits for, so memory stays bounded whatever the tree holds.
class ParallelDeflater {
 public:
  struct Result {
    std::vector<char> data;  // deflated, or the file's bytes when deflating did not shrink them
    bool deflated = false;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;        // the file's bytes
    std::uint64_t storedSize = 0;  // bytes of `data`, kept once it is released
    std::time_t mtime = 0;
    int error = 0;  // errno of reading the file
  };

  ParallelDeflater(const DeflateLibrary& deflate, std::vector<std::filesystem::path> files, unsigned threads);
  ~ParallelDeflater();
  ParallelDeflater(const ParallelDeflater&) = delete;
  ParallelDeflater& operator=(const ParallelDeflater&) = delete;

  // The file `index` once it is done; the reference stays valid.
  Result& waitFor(std::size_t index);
  // Frees the file's data: the writer has taken it.
  void release(std::size_t index);

 private:
  void work();
  void deflateOne(std::size_t index, struct libdeflate_compressor* compressor);

  const DeflateLibrary& deflate_;
  std::vector<std::filesystem::path> files_;
  std::vector<Result> results_;
  std::vector<char> done_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;    // the next file a worker takes
  std::size_t wanted_ = 0;  // the highest file the writer asked for
  std::uint64_t heldBytes_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace kovane::archive
