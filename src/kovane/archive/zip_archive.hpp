#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "kovane/archive/zip_library.hpp"

namespace kovane::archive {

// An archive opened read-only; discarded (never rewritten) with the object.
// One handle serves one thread at a time.
class ZipArchive {
 public:
  ZipArchive(const ZipLibrary& zip, const std::filesystem::path& path);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  bool isOpen() const { return archive_ != nullptr; }
  // Why opening failed.
  const std::string& error() const { return error_; }
  const ZipLibrary& zip() const { return zip_; }
  zip_t* get() const { return archive_; }

 private:
  const ZipLibrary& zip_;
  zip_t* archive_ = nullptr;
  std::string error_;
};

// The decompressed data of one entry, read front to back.
class ZipEntryReader {
 public:
  ZipEntryReader(const ZipArchive& archive, std::uint64_t index);
  ~ZipEntryReader();
  ZipEntryReader(const ZipEntryReader&) = delete;
  ZipEntryReader& operator=(const ZipEntryReader&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  // Bytes placed in `buffer`, 0 at the end, -1 on failure (bad data or checksum).
  std::int64_t read(char* buffer, std::size_t size);
  // Why opening or the last read failed.
  std::string error() const;

 private:
  const ZipArchive& archive_;
  zip_file_t* file_ = nullptr;
};

}  // namespace kovane::archive
