#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kovane::archive {

// The fields of a ZIP entry that say where its data lies and what it must
// decode to, as a local header or the central directory gives them.
struct EntryRecord {
  std::uint64_t headerOffset = 0;  // of the local header, from the start of the archive
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  std::string name;  // as stored; read from the central directory only
};

inline constexpr std::uint16_t storedMethod = 0;
inline constexpr std::uint16_t deflatedMethod = 8;

// What the bytes at a local header's place hold.
enum class LocalHeaderKind {
  Entry,        // a local header: `record` and `dataOffset` are set
  Incomplete,   // more bytes are needed to tell
  End,          // another record: the entries are over (the central directory follows)
  Unsupported,  // a header whose data cannot be found without the central directory
};

struct LocalHeader {
  LocalHeaderKind kind = LocalHeaderKind::Incomplete;
  EntryRecord record;
  std::uint64_t dataOffset = 0;  // where the entry's data starts
  // Bytes needed from `offset` on to read the header (set when Incomplete).
  std::size_t needed = 0;
};

// Reads the local header that `bytes` (the archive from `offset` on) starts
// with. Headers whose sizes come after the data (a data descriptor) or in a
// ZIP64 field are Unsupported: where the next entry starts is not known then.
LocalHeader readLocalHeader(std::span<const std::uint8_t> bytes, std::uint64_t offset);

// Where the central directory lies.
struct DirectoryLocation {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint64_t entries = 0;
};

// The bytes at the archive's end that hold its end records, whatever the
// length of its comment.
inline constexpr std::size_t longestArchiveTail = 65535 + 22 + 20 + 56;

// Finds the central directory from the archive's last bytes (`tail`, which
// ends the archive and starts at `tailOffset`), ZIP64 records included, when
// libzip cannot but find the same one: nullopt unless `tail` holds exactly one
// end record signature, whose comment reaches the archive's end, and the
// directory ends where the end records begin. Like libzip, the ZIP64 records
// are followed whenever their locator stands before the end record. nullopt
// too for an archive spanning several disks. The tail must cover what libzip
// searches: longestArchiveTail bytes, or the whole archive.
std::optional<DirectoryLocation> findCentralDirectory(std::span<const std::uint8_t> tail,
                                                      std::uint64_t tailOffset);

// The central directory's entries in its order (the order libzip indexes them
// in), with their local header offsets and names; nullopt when `directory` is
// not exactly `entries` whole entries.
std::optional<std::vector<EntryRecord>> readCentralEntries(std::span<const std::uint8_t> directory,
                                                           std::uint64_t entries);

}  // namespace kovane::archive
