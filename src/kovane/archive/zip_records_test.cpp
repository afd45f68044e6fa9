/*
 * Checks the ZIP record readers against three kinds of input: headers laid out byte by byte here,
 * archives from ZipBuilder, and deliberately awkward archives from RawZip. The tests on whole
 * archives follow the path a caller takes: findCentralDirectory gives an offset, a size and a
 * count, which cut out the span that readCentralEntries then parses. One test also walks the local
 * headers from the front and compares both views entry by entry. The helpers write fields at fixed
 * offsets of the ZIP format, so the numbers in the tests are positions within a record.
 */
#include "kovane/archive/zip_records.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "support/raw_zip.hpp"
#include "support/temp_dir.hpp"
#include "support/zip_builder.hpp"

namespace kovane::archive {
namespace {

using testing::ZipBuilder;

// The span borrows the string's memory, so the string must outlive it and must not be resized
// while the span is in use.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Overwrites two bytes in place, low byte first as ZIP stores numbers. The string must already
// reach past `at + 1`, since nothing is appended.
void put16(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xff);
  bytes[at + 1] = static_cast<char>(value >> 8);
}
// Low half first, so 0x04034b50 lands as 50 4b 03 04, the "PK\x03\x04" that opens a local header.
void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  put16(bytes, at, static_cast<std::uint16_t>(value & 0xffff));
  put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// A local header for a stored entry named "a" holding "xy", with `flags`.
std::string localHeader(std::uint16_t flags = 0, std::uint32_t size = 2) {
  // The fixed part of a local header is 30 bytes. Fields not set below stay zero, which makes the
  // method 0, stored.
  std::string bytes(30, '\0');
  put32(bytes, 0, 0x04034b50);
  put16(bytes, 6, flags);
  put32(bytes, 14, 0x1234abcd);
  put32(bytes, 18, size);
  put32(bytes, 22, size);
  // Name length 1 and extra field length 4: together with the fixed 30 bytes they put the data 35
  // bytes after the header's start.
  put16(bytes, 26, 1);
  put16(bytes, 28, 4);
  return bytes + "a" + "\x01\x02\x00\x00" + "xy";
}

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ZipRecords, LocalHeadersSayWhereTheDataIsOrWhyNot) {
  struct Case {
    std::string bytes;
    LocalHeaderKind kind;
  };
  // The cut headers probe both limits: 3 bytes cannot hold the four-byte signature, and 29 are one
  // short of the fixed part.
  const Case cases[] = {
      {localHeader(), LocalHeaderKind::Entry},
      {localHeader().substr(0, 3), LocalHeaderKind::Incomplete},
      {localHeader().substr(0, 29), LocalHeaderKind::Incomplete},
      {std::string("PK\x01\x02", 4) + std::string(40, '\0'), LocalHeaderKind::End},
      {localHeader(0x0008), LocalHeaderKind::Unsupported},         // sizes after the data
      {localHeader(0x0001), LocalHeaderKind::Unsupported},         // encrypted
      {localHeader(0, 0xffffffff), LocalHeaderKind::Unsupported},  // sizes in a ZIP64 field
  };
  for (const Case& c : cases) {
    LocalHeader header = readLocalHeader(bytesOf(c.bytes), 100);
    EXPECT_EQ(header.kind, c.kind) << c.bytes.size();
    if (header.kind != LocalHeaderKind::Entry) continue;
    // Offsets count from the archive's start, not from the span's: a header at 100 has its data at
    // 100 + 35 = 135.
    EXPECT_EQ(header.dataOffset, 100u + 30 + 1 + 4);
    EXPECT_EQ(header.record.headerOffset, 100u);
    EXPECT_EQ(header.record.crc, 0x1234abcdu);
    EXPECT_EQ(header.record.compressedSize, 2u);
  }
}

// Walking the local headers and reading the central directory find the same
// entries at the same offsets, whatever the archive's comment.
TEST(ZipRecords, TheDirectoryAgreesWithTheLocalHeaders) {
  testing::TempDir folder;
  const auto path = folder.path() / "a.zip";
  ZipBuilder()
      .folder("top")
      .file("top/deflated", std::string(100000, 'd'))
      .file("top/stored", "stored text", 0644, ZipBuilder::Compression::Store)
      .link("top/link", "stored")
      .write(path);
  // The first pass reads the archive as it was written, the second with a comment added to the
  // same bytes.
  for (const std::string& comment : {std::string(), std::string("a comment")}) {
    std::string bytes = readAll(path);
    if (!comment.empty()) {
      // Without a comment the end record closes the archive, and its last two bytes are the
      // comment length. They must be set to 9 before the text is appended, while they are still
      // the last two.
      put16(bytes, bytes.size() - 2, static_cast<std::uint16_t>(comment.size()));
      bytes += comment;
    }
    // The whole archive serves as the tail, so it starts at offset 0 and the location can be used
    // directly on `bytes`.
    auto location = findCentralDirectory(bytesOf(bytes), 0);
    ASSERT_TRUE(location) << comment;
    EXPECT_EQ(location->entries, 4u);
    auto directory =
        readCentralEntries(bytesOf(bytes).subspan(location->offset, location->size), location->entries);
    ASSERT_TRUE(directory);
    ASSERT_EQ(directory->size(), 4u);

    // Starts at the first local header and steps over each entry's data to the next. This works
    // because the entries lie back to back, in the order the directory lists them.
    std::uint64_t offset = 0;
    for (const EntryRecord& central : *directory) {
      LocalHeader local = readLocalHeader(bytesOf(bytes).subspan(offset), offset);
      ASSERT_EQ(local.kind, LocalHeaderKind::Entry);
      EXPECT_EQ(central.headerOffset, offset);
      EXPECT_EQ(central.crc, local.record.crc);
      EXPECT_EQ(central.compressedSize, local.record.compressedSize);
      EXPECT_EQ(central.size, local.record.size);
      EXPECT_EQ(central.method, local.record.method);
      offset = local.dataOffset + local.record.compressedSize;
    }
    // After the fourth entry the walk stands on the central directory's first record, whose
    // signature is not a local header's.
    EXPECT_EQ(readLocalHeader(bytesOf(bytes).subspan(offset), offset).kind, LocalHeaderKind::End);
  }
}

TEST(ZipRecords, ADamagedDirectoryIsNotRead) {
  testing::TempDir folder;
  const auto path = folder.path() / "a.zip";
  ZipBuilder().file("one", "1").file("two", "2").write(path);
  const std::string bytes = readAll(path);
  auto location = findCentralDirectory(bytesOf(bytes), 0);
  ASSERT_TRUE(location);
  auto directory = bytesOf(bytes).subspan(location->offset, location->size);
  // In turn: the last entry lacks its final byte, the count asks for a third entry, and a start
  // one byte late misses the signature.
  EXPECT_FALSE(readCentralEntries(directory.first(directory.size() - 1), 2));
  EXPECT_FALSE(readCentralEntries(directory, 3));
  EXPECT_FALSE(readCentralEntries(directory.subspan(1), 2));
  EXPECT_FALSE(readCentralEntries(directory, 1)) << "the second entry is left over";

  EXPECT_FALSE(findCentralDirectory(bytesOf(bytes).first(bytes.size() - 1), 0));  // cut short
  std::string spanned = bytes;
  // The archive has no comment, so its end record is the last 22 bytes; the field at 6 is the disk
  // on which the directory starts.
  put16(spanned, bytes.size() - 22 + 6, 1);  // the directory on another disk
  EXPECT_FALSE(findCentralDirectory(bytesOf(spanned), 0));
  // One byte less than the smallest end record.
  EXPECT_FALSE(findCentralDirectory(bytesOf(std::string(21, '\0')), 0));
}

// A directory is read only where libzip cannot but read the same one: an
// archive whose end records leave a choice, or whose directory does not end
// where they begin, is read by nobody here.
TEST(ZipRecords, ADirectoryLibzipMightReadOtherwiseIsNotRead) {
  using testing::RawEntry;
  using testing::RawZip;
  // Braced initialisers are evaluated left to right, so "a" is written before "b" and the records
  // come back in that order.
  auto twoEntries = [](RawZip& zip) {
    return std::vector{zip.local(RawEntry::stored("a", "1111")), zip.local(RawEntry::stored("b", "2222"))};
  };
  struct Case {
    const char* what;
    std::function<void(RawZip&)> build;
    bool found;
  };
  const Case cases[] = {
      {"one directory", [&](RawZip& zip) { zip.directory(twoEntries(zip)); }, true},
      {"two directories, each with its end record",
       [&](RawZip& zip) {
         auto entries = twoEntries(zip);
         zip.directory(entries);
         // Lists the same entries the other way round, so the choice of directory would change
         // what a reader sees.
         zip.directory({entries[1], entries[0]});
       },
       false},
      {"an end record in the comment of the last one",
       [&](RawZip& zip) {
         // The 22 makes room in this record's comment for the 22-byte end record added next, so
         // both records reach the archive's end.
         zip.directory(twoEntries(zip), true, 0, 22);
         zip.end(0, 0, 0);
       },
       false},
      {"an end record that is not the last bytes",
       [&](RawZip& zip) {
         zip.directory(twoEntries(zip));
         zip.append("trailing");
       },
       false},
      {"a directory shorter than its end record says",
       [&](RawZip& zip) { zip.directory(twoEntries(zip), true, -1); }, false},
      {"bytes between the directory and its end record",
       [&](RawZip& zip) {
         auto entries = twoEntries(zip);
         auto offset = zip.directory(entries, false);
         auto size = zip.size() - offset;
         // The directory now ends three bytes before the end record begins, although its offset
         // and size are themselves right.
         zip.append("gap");
         zip.end(offset, size, 2);
       },
       false},
      {"a ZIP64 locator whose record is not there",
       [&](RawZip& zip) {
         auto offset = zip.directory(twoEntries(zip), false);
         auto size = zip.size() - offset;
         // A locator is 20 bytes. The zeros make it point at offset 0, where a local header stands
         // and no ZIP64 end record.
         zip.append(std::string("PK\x06\x07", 4) + std::string(16, '\0'));
         zip.end(offset, size, 2);
       },
       false},
  };
  for (const Case& c : cases) {
    RawZip zip;
    c.build(zip);
    auto location = findCentralDirectory(bytesOf(zip.bytes()), 0);
    EXPECT_EQ(location.has_value(), c.found) << c.what;
    if (!location) continue;
    auto entries =
        readCentralEntries(bytesOf(zip.bytes()).subspan(location->offset, location->size), location->entries);
    ASSERT_TRUE(entries) << c.what;
    EXPECT_EQ((*entries)[1].name, "b");
    // Entry "a" takes 30 bytes of header, 1 of name and 4 of data, so "b" starts at 35.
    EXPECT_EQ((*entries)[1].headerOffset, 30u + 1 + 4);
  }
}

// Sizes and offsets that do not fit 32 bits come from the ZIP64 field.
TEST(ZipRecords, TheZip64FieldGivesLargeSizesAndOffsets) {
  // The fixed part of a central directory entry is 46 bytes; the name and then the extra field
  // follow it.
  std::string entry(46, '\0');
  put32(entry, 0, 0x02014b50);
  put32(entry, 16, 7);
  // All ones in a 32-bit field sends the reader to the ZIP64 field for the real value.
  put32(entry, 20, 0xffffffff);  // compressed size
  put32(entry, 24, 0xffffffff);  // size
  put32(entry, 42, 0xffffffff);  // local header offset
  put16(entry, 28, 1);
  // The extra field is a 4-byte heading (id and length) and three 8-byte values, 28 bytes in all.
  put16(entry, 30, 4 + 24);
  std::string extra(4 + 24, '\0');
  put16(extra, 0, 0x0001);
  put16(extra, 2, 24);
  // Each value is eight bytes, low half first, so writing 5 four bytes into it gives 5 << 32. The
  // size precedes the compressed size here, the reverse of their order in the fixed part.
  put32(extra, 4 + 4, 5);   // size: 5 << 32
  put32(extra, 12 + 4, 6);  // compressed size: 6 << 32
  put32(extra, 20 + 4, 7);  // offset: 7 << 32
  entry += "n" + extra;
  auto records = readCentralEntries(bytesOf(entry), 1);
  ASSERT_TRUE(records);
  EXPECT_EQ((*records)[0].size, 5ull << 32);
  EXPECT_EQ((*records)[0].compressedSize, 6ull << 32);
  EXPECT_EQ((*records)[0].headerOffset, 7ull << 32);
  std::string shortField = entry;  // room for two of the three values only
  put16(shortField, 30, 4 + 16);
  // The extra field starts at 46 + 1, and its length word is two bytes in. Both lengths and the
  // string shrink together, so the entry is still whole and the missing offset is what must make
  // the read fail.
  put16(shortField, 46 + 1 + 2, 16);
  shortField.resize(46 + 1 + 4 + 16);
  EXPECT_FALSE(readCentralEntries(bytesOf(shortField), 1));
}

}  // namespace
}  // namespace kovane::archive
