// The few ZIP records read without libzip, which needs the whole archive: the
// local headers of an archive still being downloaded, and the central
// directory's local header offsets, which libzip does not expose.
#include "kovane/archive/zip_records.hpp"

namespace kovane::archive {
namespace {

// Values as read in little-endian order: 0x04034b50 stands in the file as the bytes 50 4b 03 04,
// "PK" and two numbers.
constexpr std::uint32_t localHeaderSignature = 0x04034b50;
constexpr std::uint32_t centralHeaderSignature = 0x02014b50;
constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint32_t zip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t zip64EndSignature = 0x06064b50;
// The sizes cover the fixed parts only; names, extra fields and comments follow them with lengths
// of their own.
constexpr std::size_t localHeaderSize = 30;
constexpr std::size_t centralHeaderSize = 46;
constexpr std::size_t endSize = 22;
constexpr std::size_t zip64LocatorSize = 20;
constexpr std::size_t zip64EndSize = 56;
constexpr std::uint16_t zip64ExtraId = 0x0001;
constexpr std::uint16_t encryptedFlag = 0x0001;
constexpr std::uint16_t dataDescriptorFlag = 0x0008;

// Little-endian: the bytes 34 12 give 0x1234. None of these readers checks its range, so the
// caller must have made sure the bytes are there.
std::uint16_t read16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
std::uint32_t read32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(read16(bytes, at)) | static_cast<std::uint32_t>(read16(bytes, at + 2))
                                                             << 16;
}
std::uint64_t read64(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint64_t>(read32(bytes, at)) | static_cast<std::uint64_t>(read32(bytes, at + 4))
                                                             << 32;
}

// Replaces the 32-bit fields that say "see the ZIP64 field" with its values, in
// the order the format gives them; false when the field is missing or short.
bool applyZip64Extra(std::span<const std::uint8_t> extra, EntryRecord& record, bool offsetToo) {
  // Settled before any value is replaced, because the ZIP64 field holds only the values that are
  // called for. With just the size and the offset at 0xffffffff, the size is at byte 0 of the
  // field and the offset at byte 8.
  const bool sizeWanted = record.size == 0xffffffff;
  const bool compressedWanted = record.compressedSize == 0xffffffff;
  const bool offsetWanted = offsetToo && record.headerOffset == 0xffffffff;
  if (!sizeWanted && !compressedWanted && !offsetWanted) return true;
  // Extra data is a row of blocks, each with a 2-byte id, a 2-byte length and that many bytes;
  // other ids are stepped over.
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const std::uint16_t id = read16(extra, at);
    const std::size_t length = read16(extra, at + 2);
    if (at + 4 + length > extra.size()) return false;
    if (id == zip64ExtraId) {
      std::span<const std::uint8_t> field = extra.subspan(at + 4, length);
      std::size_t next = 0;
      for (auto [wanted, value] :
           {std::pair{sizeWanted, &record.size}, std::pair{compressedWanted, &record.compressedSize},
            std::pair{offsetWanted, &record.headerOffset}}) {
        if (!wanted) continue;
        if (next + 8 > field.size()) return false;
        *value = read64(field, next);
        next += 8;
      }
      return true;
    }
    at += 4 + length;
  }
  return false;
}

}  // namespace

// Works on as many bytes as have arrived: when they are too few, `needed` says how many to come
// back with, first 4, then 30. The name and extra field need not be present, as only their lengths
// are used.
LocalHeader readLocalHeader(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  LocalHeader header;
  if (bytes.size() < 4) {
    header.needed = 4;
    return header;
  }
  // Entries stand one after the other, so anything other than a local header, such as the central
  // directory, means there are no more.
  if (read32(bytes, 0) != localHeaderSignature) {
    header.kind = LocalHeaderKind::End;
    return header;
  }
  if (bytes.size() < localHeaderSize) {
    header.needed = localHeaderSize;
    return header;
  }
  const std::size_t nameLength = read16(bytes, 26);
  const std::size_t extraLength = read16(bytes, 28);
  EntryRecord& record = header.record;
  record.headerOffset = offset;
  record.flags = read16(bytes, 6);
  record.method = read16(bytes, 8);
  record.crc = read32(bytes, 14);
  record.compressedSize = read32(bytes, 18);
  record.size = read32(bytes, 22);
  // With a data descriptor the sizes and checksum come only after the data, and 0xffffffff sends
  // the reader to the ZIP64 field. Either way the header does not tell where the data ends.
  if ((record.flags & (dataDescriptorFlag | encryptedFlag)) != 0 || record.compressedSize == 0xffffffff ||
      record.size == 0xffffffff) {
    header.kind = LocalHeaderKind::Unsupported;
    return header;
  }
  header.kind = LocalHeaderKind::Entry;
  // A header at 100 with a 5-byte name and no extra field has its data at 135.
  header.dataOffset = offset + localHeaderSize + nameLength + extraLength;
  return header;
}

// `tail` has to be the last bytes of the archive and `tailOffset` their position in it. Whatever
// does not fit together gives no result rather than a guess.
std::optional<DirectoryLocation> findCentralDirectory(std::span<const std::uint8_t> tail,
                                                      std::uint64_t tailOffset) {
  if (tail.size() < endSize) return std::nullopt;
  // libzip weighs every end record it finds and may take any of them: with two,
  // which directory it reads cannot be known from here.
  std::optional<std::size_t> found;
  // Goes through the whole tail, comment included, so a signature that merely occurs in the
  // comment also counts as a second one.
  for (std::size_t at = 0; at + 4 <= tail.size(); ++at) {
    if (read32(tail, at) != endSignature) continue;
    if (found) return std::nullopt;
    found = at;
  }
  if (!found || *found + endSize > tail.size()) return std::nullopt;
  const std::size_t at = *found;
  // The comment must end exactly with the archive: a record at 0 with a 10-byte comment needs a
  // tail of 32 bytes.
  if (at + endSize + read16(tail, at + 20) != tail.size()) return std::nullopt;
  // Both disk numbers must be 0, as archives split over volumes are not handled.
  if (read16(tail, at + 4) != 0 || read16(tail, at + 6) != 0) return std::nullopt;
  DirectoryLocation location{read32(tail, at + 16), read32(tail, at + 12), read16(tail, at + 10)};
  if (read16(tail, at + 8) != location.entries) return std::nullopt;
  const bool hasLocator =
      at >= zip64LocatorSize && read32(tail, at - zip64LocatorSize) == zip64LocatorSignature;
  if (!hasLocator) {
    // Fields at their maximum refer to a ZIP64 record, which cannot be found without its locator.
    const bool zip64 =
        location.entries == 0xffff || location.size == 0xffffffff || location.offset == 0xffffffff;
    // The directory must end where the end record begins: offset 1000 and size 500 need that
    // record at 1500.
    if (zip64 || location.offset + location.size != tailOffset + at) return std::nullopt;
    return location;
  }

  const std::size_t locator = at - zip64LocatorSize;
  if (read32(tail, locator + 4) != 0 || read32(tail, locator + 16) > 1) return std::nullopt;
  const std::uint64_t recordOffset = read64(tail, locator + 8);
  // The first test keeps the unsigned subtraction from wrapping; the second wants the whole record
  // ahead of the locator.
  if (recordOffset < tailOffset || recordOffset - tailOffset + zip64EndSize > locator) return std::nullopt;
  const std::size_t record = static_cast<std::size_t>(recordOffset - tailOffset);
  if (read32(tail, record) != zip64EndSignature) return std::nullopt;
  if (read32(tail, record + 16) != 0 || read32(tail, record + 20) != 0) return std::nullopt;
  // From here the 64-bit values replace all three taken from the end record.
  location.entries = read64(tail, record + 32);
  if (read64(tail, record + 24) != location.entries) return std::nullopt;
  location.size = read64(tail, record + 40);
  location.offset = read64(tail, record + 48);
  // The directory has to end where the ZIP64 record starts. Subtracting after the first test
  // avoids a sum that could overflow.
  if (location.offset > recordOffset || recordOffset - location.offset != location.size) return std::nullopt;
  return location;
}

std::optional<std::vector<EntryRecord>> readCentralEntries(std::span<const std::uint8_t> directory,
                                                           std::uint64_t entries) {
  std::vector<EntryRecord> records;
  // Each record takes at least 46 bytes, so 100 bytes hold two at most. Testing this first keeps
  // an absurd count from reaching reserve().
  if (entries > directory.size() / centralHeaderSize) return std::nullopt;
  records.reserve(static_cast<std::size_t>(entries));
  std::size_t at = 0;
  for (std::uint64_t index = 0; index < entries; ++index) {
    // `at` never passes the end, since each record's full length is checked before stepping over
    // it, so the subtraction cannot wrap.
    if (directory.size() - at < centralHeaderSize || read32(directory, at) != centralHeaderSignature)
      return std::nullopt;
    const std::size_t nameLength = read16(directory, at + 28);
    const std::size_t extraLength = read16(directory, at + 30);
    const std::size_t commentLength = read16(directory, at + 32);
    const std::size_t length = centralHeaderSize + nameLength + extraLength + commentLength;
    if (directory.size() - at < length) return std::nullopt;
    EntryRecord record;
    record.flags = read16(directory, at + 8);
    record.method = read16(directory, at + 10);
    record.crc = read32(directory, at + 16);
    record.compressedSize = read32(directory, at + 20);
    record.size = read32(directory, at + 24);
    record.headerOffset = read32(directory, at + 42);
    // Central records also carry the header offset, which may be in the ZIP64 field too. One bad
    // record discards the whole list.
    if (!applyZip64Extra(directory.subspan(at + centralHeaderSize + nameLength, extraLength), record, true))
      return std::nullopt;
    record.name.assign(reinterpret_cast<const char*>(directory.data()) + at + centralHeaderSize, nameLength);
    records.push_back(std::move(record));
    at += length;
  }
  // Bytes left over are records of another directory, or no directory at all.
  if (at != directory.size()) return std::nullopt;
  return records;
}

}  // namespace kovane::archive
