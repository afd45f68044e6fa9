/*
 * Converts between RFC 3339 text, system clock points and a stored triple of UTC seconds,
 * nanoseconds and zone offset. Parsing moves one cursor from left to right through small readers,
 * and checks the calendar ranges only once the whole text has matched. Printing adds the offset
 * back before it splits the seconds into date and time of day. The fraction counts forward from
 * the stored second even before 1970, which is why seconds and days are split with floor division.
 */
#include "kovane/json/timestamp.hpp"

#include <cstdio>

namespace kovane::json {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Reads exactly `count` digits at `position`.
bool readDigits(std::string_view text, std::size_t& position, std::size_t count, int& value) {
  if (position + count > text.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    char c = text[position + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // The cursor moves only when all digits matched. After a failure value may hold part of a number
  // and must not be used.
  position += count;
  return true;
}

// Steps over one character if it is wanted or the alternative; an alternative of 0 means there is
// none. On a mismatch the cursor stays where it is.
bool expect(std::string_view text, std::size_t& position, char wanted, char alternative = 0) {
  if (position >= text.size()) return false;
  char c = text[position];
  if (c != wanted && (alternative == 0 || c != alternative)) return false;
  ++position;
  return true;
}

// Rounds towards minus infinity where C++ division rounds towards zero: -750000000 by 1000000000
// gives 0 with a remainder, so the result becomes -1. The divisor must be positive.
std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
  std::int64_t quotient = value / divisor;
  if (value % divisor != 0 && value < 0) --quotient;
  return quotient;
}

}  // namespace

util::Result<Timestamp> Timestamp::parse(std::string_view text) {
  auto fail = [&](const char* reason) {
    return util::Failure{"parsing time \"" + std::string(text) + "\" as RFC 3339: " + reason};
  };
  std::size_t at = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The order of the operands is the grammar: each one starts where the previous one left the
  // cursor, and the first mismatch stops the chain.
  if (!readDigits(text, at, 4, year) || !expect(text, at, '-') || !readDigits(text, at, 2, month) ||
      !expect(text, at, '-') || !readDigits(text, at, 2, day) || !expect(text, at, 'T', 't') ||
      !readDigits(text, at, 2, hour) || !expect(text, at, ':') || !readDigits(text, at, 2, minute) ||
      !expect(text, at, ':') || !readDigits(text, at, 2, second)) {
    return fail("not of the form YYYY-MM-DDTHH:MM:SS");
  }
  std::uint32_t nanoseconds = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    std::size_t digits = 0;
    std::uint32_t scale = 100000000;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // The first digit is worth 100000000, so .5 becomes 500000000. Digits after the ninth are
      // cut off, not rounded, but still consumed and counted.
      if (digits < 9) {
        nanoseconds += static_cast<std::uint32_t>(text[at] - '0') * scale;
        scale /= 10;
      }
      ++digits;
      ++at;
    }
    if (digits == 0) return fail("fractional second without digits");
  }
  int offset = 0;
  if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    int sign = text[at] == '-' ? -1 : 1;
    ++at;
    int offsetHours = 0, offsetMinutes = 0;
    if (!readDigits(text, at, 2, offsetHours) || !expect(text, at, ':') ||
        !readDigits(text, at, 2, offsetMinutes)) {
      return fail("zone offset not of the form +HH:MM");
    }
    if (offsetHours > 23 || offsetMinutes > 59) return fail("zone offset out of range");
    // The sign covers hours and minutes alike: -01:30 becomes -90.
    offset = sign * (offsetHours * 60 + offsetMinutes);
  } else {
    return fail("missing zone offset");
  }
  if (at != text.size()) return fail("extra text after the time");
  if (month < 1 || month > 12) return fail("month out of range");
  year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                      std::chrono::day(static_cast<unsigned>(day))};
  // ok() knows the length of each month and leap years, so 2020-02-29 passes and 2019-02-29 does
  // not.
  if (!date.ok()) return fail("day out of range");
  if (hour > 23 || minute > 59 || second > 59) return fail("time of day out of range");

  Timestamp result;
  std::int64_t dayNumber = sys_days(date).time_since_epoch().count();
  // Local time minus offset gives UTC: 2019-03-05T02:30:00+02:30 is 17960 * 86400 + 9000 - 9000 =
  // 1551744000.
  result.seconds_ = dayNumber * 86400 + hour * 3600 + minute * 60 + second - offset * 60;
  result.nanoseconds_ = nanoseconds;
  // Kept for printing, but operator== compares it too, so one moment under two offsets is unequal.
  result.offsetMinutes_ = offset;
  return result;
}

Timestamp Timestamp::fromTimePoint(std::chrono::system_clock::time_point time, int offsetMinutes) {
  auto count = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
  Timestamp result;
  // Flooring keeps the remainder within 0 to 999999999, as the unsigned field needs: -750 ms
  // becomes second -1 plus 250000000 ns.
  result.seconds_ = floorDiv(count, 1000000000);
  result.nanoseconds_ = static_cast<std::uint32_t>(count - result.seconds_ * 1000000000);
  result.offsetMinutes_ = offsetMinutes;
  return result;
}

std::string Timestamp::text() const {
  std::int64_t local = seconds_ + offsetMinutes_ * 60;
  // For local second -1 this gives day -1 and 86399 seconds into it, which prints as
  // 1969-12-31T23:59:59.
  std::int64_t dayNumber = floorDiv(local, 86400);
  std::int64_t ofDay = local - dayNumber * 86400;
  year_month_day date{sys_days(days(dayNumber))};
  char buffer[64];
  int length = std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d",
                             static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                             static_cast<unsigned>(date.day()), static_cast<int>(ofDay / 3600),
                             static_cast<int>(ofDay / 60 % 60), static_cast<int>(ofDay % 60));
  std::string out(buffer, static_cast<std::size_t>(length));
  // A nonzero fraction has a nonzero digit, so the trimming below stops before the point:
  // .250000000 becomes .25.
  if (nanoseconds_ != 0) {
    std::snprintf(buffer, sizeof buffer, ".%09u", nanoseconds_);
    std::string fraction(buffer);
    while (fraction.back() == '0') fraction.pop_back();
    out += fraction;
  }
  if (offsetMinutes_ == 0) {
    out += 'Z';
  } else {
    // The sign is printed on its own, because -90 / 60 and -90 % 60 would both come out negative.
    int magnitude = offsetMinutes_ < 0 ? -offsetMinutes_ : offsetMinutes_;
    std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", offsetMinutes_ < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    out += buffer;
  }
  return out;
}

}  // namespace kovane::json
