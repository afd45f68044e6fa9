#pragma once

// Tests eight bytes at once for the bytes JSON strings treat specially, so
// that long runs of plain text are read and written at word speed.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kovane::json::bytes {

inline std::uint64_t load8(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t highs = 0x8080808080808080ULL;

// Non-zero when some byte of `word` equals `byte`.
constexpr std::uint64_t hasByte(std::uint64_t word, unsigned char byte) {
  std::uint64_t x = word ^ (ones * byte);
  return (x - ones) & ~x & highs;
}

// Non-zero when some byte is below 0x20 or at or above 0x80.
constexpr std::uint64_t hasControlOrHigh(std::uint64_t word) { return ((word - ones * 0x20) | word) & highs; }

// The offset of the first flagged byte in a non-zero result of the tests above
// (of a word loaded on a little-endian machine). The tests may also flag bytes
// after a true match, never before one, so the first flag is exact.
constexpr std::size_t firstFlagged(std::uint64_t flags) {
  static_assert(std::endian::native == std::endian::little);
  return static_cast<std::size_t>(std::countr_zero(flags)) / 8;
}

}  // namespace kovane::json::bytes
