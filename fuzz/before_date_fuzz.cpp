// The date form of `snapshot delete --before`: any text parses or is refused
// without a crash; a parsed date is a day that exists, written back in the form
// it parses to the same date, and its midnight is a well-formed RFC 3339 text.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "fuzz_check.hpp"
#include "kovane/commands/snapshot/before_date.hpp"
#include "kovane/json/timestamp.hpp"

namespace {

using kovane::commands::snapshot::BeforeDate;

constexpr std::string_view monthNames[] = {"jan", "FEB", "Mar", "aPr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string describe(const BeforeDate& date) {
  return fmt::format("{}-{}-{}", date.year, date.month, date.day);
}

void checkDate(const BeforeDate& date, std::string_view text) {
  using namespace std::chrono;
  year_month_day day{year{date.year}, month{date.month}, std::chrono::day{date.day}};
  kovane::fuzz::check(day.ok(), "a parsed date exists", text);
  kovane::fuzz::check(date.year >= 1969 && date.year <= 2068, "a two-digit year lies in 1969-2068", text);

  std::string midnight = kovane::commands::snapshot::formatMidnightUtc(date);
  auto stamp = kovane::json::Timestamp::parse(midnight);
  kovane::fuzz::check(stamp.ok(), "midnight is RFC 3339", midnight + "\n" + stamp.error());
  kovane::fuzz::check(stamp->unixSeconds() == sys_days(day).time_since_epoch().count() * 86400,
                      "midnight is the start of the day", midnight);

  std::string written = fmt::format("{} {} {:02}", date.day, monthNames[date.month - 1], date.year % 100);
  auto again = kovane::commands::snapshot::parseBeforeDate(written);
  kovane::fuzz::check(
      again && again->year == date.year && again->month == date.month && again->day == date.day,
      "a date written in the form parses to itself", written + " from " + describe(date));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (auto date = kovane::commands::snapshot::parseBeforeDate(input)) checkDate(*date, input);

  // The example shown in the question is a date in the form, for any moment.
  if (size >= sizeof(std::int64_t)) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    auto seconds = static_cast<std::int64_t>(bits % 4'000'000'000ULL);  // 1970-2096
    std::string example = kovane::commands::snapshot::formatBeforeDateExample(
        std::chrono::system_clock::time_point(std::chrono::seconds(seconds)));
    auto parsed = kovane::commands::snapshot::parseBeforeDate(example);
    kovane::fuzz::check(parsed.has_value(), "the example date parses", example);
  }
  return 0;
}
