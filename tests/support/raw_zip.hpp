#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kovane::testing {

// ZIP archives written record by record, for archives no archiver would make
// (as an attacker builds them): local headers and central directories are
// appended in any order and number, each field as given, so that the records
// can disagree with each other and with the data.
//
//   RawZip zip;
//   auto a = zip.local(RawEntry::stored("top/a", "data"));
//   zip.directory({a});
//   std::string bytes = zip.bytes();
struct RawEntry {
  std::string name;
  std::string data;  // as it stands in the archive: compressed when `method` is 8
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;   // the size it declares, uncompressed (past 4 GiB: in a ZIP64 field)
  unsigned mode = 0100644;  // Unix mode in the central record's external attributes

  static RawEntry stored(std::string name, std::string content, unsigned mode = 0100644);
  // Deflated, declaring the content's true size and CRC-32.
  static RawEntry deflated(std::string name, std::string_view content, unsigned mode = 0100644);
  static RawEntry folder(std::string name);
};

// A local header written, as a central record refers to it.
struct RawLocal {
  RawEntry entry;
  std::uint64_t offset = 0;
};

class RawZip {
 public:
  // Appends a local header and the entry's data.
  RawLocal local(const RawEntry& entry);
  // Appends a central directory listing `entries` in this order and, unless
  // `withEnd` is false, its end record declaring `declaredEntries` (default:
  // the count) and the directory's true offset and size plus `sizeSlack`.
  // Returns the directory's offset.
  std::uint64_t directory(const std::vector<RawLocal>& entries, bool withEnd = true, int sizeSlack = 0,
                          std::uint16_t commentLength = 0);
  // Appends an end record of its own.
  void end(std::uint64_t directoryOffset, std::uint64_t directorySize, std::uint16_t entries,
           std::uint16_t commentLength = 0);
  // Appends a ZIP64 end record for the directory and its locator, which must
  // be followed by an end record (of any content) to be read.
  void zip64End(std::uint64_t directoryOffset, std::uint64_t directorySize, std::uint64_t entries);
  void append(std::string_view bytes) { bytes_ += bytes; }

  const std::string& bytes() const { return bytes_; }
  std::uint64_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

std::uint32_t crc32Of(std::string_view data);
// `data` with four bytes added that make its CRC-32 `crc`: two entries of
// different content then look alike to everything that checks only that.
std::string withCrc(std::string data, std::uint32_t crc);
// Raw deflate (no zlib header), as ZIP entries hold it.
std::string deflateRaw(std::string_view data);

}  // namespace kovane::testing
