#include "support/raw_zip.hpp"

#include <zlib.h>

#include <stdexcept>

namespace kovane::testing {
namespace {

constexpr std::uint32_t zip64Marker = 0xffffffff;

void put16(std::string& out, std::uint64_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}
void put32(std::string& out, std::uint64_t value) {
  put16(out, value & 0xffff);
  put16(out, (value >> 16) & 0xffff);
}
void put64(std::string& out, std::uint64_t value) {
  put32(out, value & 0xffffffff);
  put32(out, value >> 32);
}

bool needsZip64(const RawEntry& entry) { return entry.size > zip64Marker || entry.data.size() > zip64Marker; }

// The ZIP64 field with both sizes, for an entry past 4 GiB.
std::string zip64Extra(const RawEntry& entry) {
  std::string extra;
  if (!needsZip64(entry)) return extra;
  put16(extra, 0x0001);
  put16(extra, 16);
  put64(extra, entry.size);
  put64(extra, entry.data.size());
  return extra;
}

void putSizes(std::string& out, const RawEntry& entry) {
  put32(out, entry.crc);
  put32(out, needsZip64(entry) ? zip64Marker : entry.data.size());
  put32(out, needsZip64(entry) ? zip64Marker : entry.size);
}

}  // namespace

RawEntry RawEntry::stored(std::string name, std::string content, unsigned mode) {
  RawEntry entry{std::move(name), std::move(content), 0, 0, 0, mode};
  entry.crc = crc32Of(entry.data);
  entry.size = entry.data.size();
  return entry;
}

RawEntry RawEntry::deflated(std::string name, std::string_view content, unsigned mode) {
  return {std::move(name), deflateRaw(content), 8, crc32Of(content), content.size(), mode};
}

RawEntry RawEntry::folder(std::string name) { return {std::move(name), "", 0, 0, 0, 040755}; }

RawLocal RawZip::local(const RawEntry& entry) {
  RawLocal written{entry, bytes_.size()};
  const std::string extra = zip64Extra(entry);
  put32(bytes_, 0x04034b50);
  put16(bytes_, needsZip64(entry) ? 45 : 20);  // version needed
  put16(bytes_, 0);                            // flags
  put16(bytes_, entry.method);
  put32(bytes_, 0);  // time and date
  putSizes(bytes_, entry);
  put16(bytes_, entry.name.size());
  put16(bytes_, extra.size());
  bytes_ += entry.name;
  bytes_ += extra;
  bytes_ += entry.data;
  return written;
}

std::uint64_t RawZip::directory(const std::vector<RawLocal>& entries, bool withEnd, int sizeSlack,
                                std::uint16_t commentLength) {
  const std::uint64_t start = bytes_.size();
  for (const RawLocal& local : entries) {
    const RawEntry& entry = local.entry;
    const std::string extra = zip64Extra(entry);
    put32(bytes_, 0x02014b50);
    put16(bytes_, 3 << 8 | 63);  // made by Unix
    put16(bytes_, needsZip64(entry) ? 45 : 20);
    put16(bytes_, 0);
    put16(bytes_, entry.method);
    put32(bytes_, 0);
    putSizes(bytes_, entry);
    put16(bytes_, entry.name.size());
    put16(bytes_, extra.size());
    put16(bytes_, 0);  // comment
    put16(bytes_, 0);  // disk
    put16(bytes_, 0);  // internal attributes
    put32(bytes_, static_cast<std::uint64_t>(entry.mode) << 16);
    put32(bytes_, local.offset);
    bytes_ += entry.name;
    bytes_ += extra;
  }
  if (withEnd) {
    end(start, bytes_.size() - start + static_cast<std::uint64_t>(sizeSlack),
        static_cast<std::uint16_t>(entries.size()), commentLength);
  }
  return start;
}

void RawZip::end(std::uint64_t directoryOffset, std::uint64_t directorySize, std::uint16_t entries,
                 std::uint16_t commentLength) {
  put32(bytes_, 0x06054b50);
  put16(bytes_, 0);
  put16(bytes_, 0);
  put16(bytes_, entries);
  put16(bytes_, entries);
  put32(bytes_, directorySize);
  put32(bytes_, directoryOffset);
  put16(bytes_, commentLength);
}

void RawZip::zip64End(std::uint64_t directoryOffset, std::uint64_t directorySize, std::uint64_t entries) {
  const std::uint64_t record = bytes_.size();
  put32(bytes_, 0x06064b50);
  put64(bytes_, 44);  // the size of what follows
  put16(bytes_, 45);
  put16(bytes_, 45);
  put32(bytes_, 0);
  put32(bytes_, 0);
  put64(bytes_, entries);
  put64(bytes_, entries);
  put64(bytes_, directorySize);
  put64(bytes_, directoryOffset);
  put32(bytes_, 0x07064b50);
  put32(bytes_, 0);
  put64(bytes_, record);
  put32(bytes_, 1);
}

std::string withCrc(std::string data, std::uint32_t crc) {
  std::uint32_t table[256];
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xedb88320 ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  // Each table entry has its own top byte, so the register before a byte can
  // be told from the one after it: walk back from the wanted register four
  // bytes; what is left differs from the register after `data` by those bytes.
  std::uint32_t wanted = crc ^ 0xffffffff;
  for (int step = 0; step < 4; ++step) {
    std::uint32_t index = 0;
    while ((table[index] >> 24) != (wanted >> 24)) ++index;
    wanted = ((wanted ^ table[index]) << 8) | index;
  }
  const std::uint32_t patch = wanted ^ (crc32Of(data) ^ 0xffffffff);
  for (int shift = 0; shift < 32; shift += 8) data += static_cast<char>((patch >> shift) & 0xff);
  if (crc32Of(data) != crc) throw std::logic_error("the CRC-32 could not be forged");
  return data;
}

std::uint32_t crc32Of(std::string_view data) {
  return static_cast<std::uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string deflateRaw(std::string_view data) {
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  return out;
}

}  // namespace kovane::testing
