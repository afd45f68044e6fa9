#include "kovane/commands/snapshot/before_date.hpp"

#include <array>
#include <cctype>
#include <ctime>

#include <fmt/format.h>

namespace kovane::commands::snapshot {
namespace {

// Shared by both directions: reading returns the index plus one as the month number, writing uses
// tm_mon, which counts from 0, as the index.
constexpr std::array<std::string_view, 12> monthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<unsigned> monthFromName(std::string_view name) {
  if (name.size() != 3) return std::nullopt;
  for (std::size_t index = 0; index < monthNames.size(); ++index) {
    bool equal = true;
    for (std::size_t i = 0; i < 3; ++i) {
      // std::tolower is undefined for negative values other than EOF, which a plain char can hold,
      // hence the casts.
      if (std::tolower(static_cast<unsigned char>(name[i])) !=
          std::tolower(static_cast<unsigned char>(monthNames[index][i]))) {
        equal = false;
        break;
      }
    }
    if (equal) return static_cast<unsigned>(index + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<BeforeDate> parseBeforeDate(std::string_view text) {
  std::size_t dayLength = 0;
  while (dayLength < text.size() && dayLength < 3 && isDigit(text[dayLength])) ++dayLength;
  if (dayLength < 1 || dayLength > 2) return std::nullopt;
  // day, blank, three letters, blank, two digits
  if (text.size() != dayLength + 1 + 3 + 1 + 2) return std::nullopt;
  if (text[dayLength] != ' ' || text[dayLength + 4] != ' ') return std::nullopt;
  std::string_view yearText = text.substr(dayLength + 5);
  if (!isDigit(yearText[0]) || !isDigit(yearText[1])) return std::nullopt;

  auto month = monthFromName(text.substr(dayLength + 1, 3));
  if (!month) return std::nullopt;
  unsigned day = 0;
  for (std::size_t i = 0; i < dayLength; ++i) day = day * 10 + static_cast<unsigned>(text[i] - '0');
  int shortYear = (yearText[0] - '0') * 10 + (yearText[1] - '0');
  int year = shortYear >= 69 ? 1900 + shortYear : 2000 + shortYear;

  std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{*month},
                                   std::chrono::day{day}};
  if (!date.ok()) return std::nullopt;
  return BeforeDate{year, *month, day};
}

std::string formatMidnightUtc(const BeforeDate& date) {
  return fmt::format("{:04}-{:02}-{:02}T00:00:00Z", date.year, date.month, date.day);
}

std::string formatBeforeDateExample(std::chrono::system_clock::time_point now) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  return fmt::format("{} {} {:02}", local.tm_mday, monthNames[static_cast<std::size_t>(local.tm_mon)],
                     local.tm_year % 100);
}

}  // namespace kovane::commands::snapshot
