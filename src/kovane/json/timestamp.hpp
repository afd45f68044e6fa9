#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kovane/util/result.hpp"

namespace kovane::json {

// A point in time as the server's answers carry it: RFC 3339 text with a zone
// offset and up to nine fractional digits. Written by hand because the
// standard library's chrono parsing cannot be told to accept exactly RFC 3339
// and keep the offset for printing. The default value is the zero timestamp,
// 0001-01-01T00:00:00Z, which is what a record shows for a timestamp the
// answer did not carry.
class Timestamp {
 public:
  Timestamp() = default;

  // Parses RFC 3339 ("2019-03-05T10:00:00.5+02:00"), or says why the text is not that.
  static util::Result<Timestamp> parse(std::string_view text);
  // The moment, shown with the given zone offset (minutes east of UTC).
  static Timestamp fromTimePoint(std::chrono::system_clock::time_point time, int offsetMinutes = 0);

  // RFC 3339 with only the fractional digits needed ("Z" for a zero offset).
  std::string text() const;
  bool isZero() const { return seconds_ == zeroSeconds && nanoseconds_ == 0; }

  // Whole seconds since 1970 in UTC, and the fraction of the second.
  std::int64_t unixSeconds() const { return seconds_; }
  std::uint32_t nanoseconds() const { return nanoseconds_; }
  int offsetMinutes() const { return offsetMinutes_; }

  friend bool operator==(const Timestamp&, const Timestamp&) = default;

 private:
  // 0001-01-01T00:00:00Z in seconds since 1970.
  static constexpr std::int64_t zeroSeconds = -62135596800;

  std::int64_t seconds_ = zeroSeconds;
  std::uint32_t nanoseconds_ = 0;
  int offsetMinutes_ = 0;
};

}  // namespace kovane::json
