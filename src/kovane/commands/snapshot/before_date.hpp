#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kovane::commands::snapshot {

// The short date form that `snapshot delete --before` takes, such as "5 Mar 19":
// the day in one or two digits, the English month abbreviation (any letter case)
// and a two-digit year, separated by single blanks and nothing around them.
// Written by hand: std::chrono::parse reads neither case-insensitive month
// names reliably nor the 69/68 split of two-digit years that this form uses.
struct BeforeDate {
  int year = 0;  // four digits: 69-99 are 1969-1999, 00-68 are 2000-2068
  unsigned month = 0;
  unsigned day = 0;
};

// nullopt unless the whole text is a date in the form, on a day that exists.
std::optional<BeforeDate> parseBeforeDate(std::string_view text);

// The start of the day, midnight UTC, as an RFC 3339 text: 2019-03-05T00:00:00Z.
std::string formatMidnightUtc(const BeforeDate& date);

// `now` in local time written in the form, with the day without a leading zero
// and the month capitalised: "5 Mar 19".
std::string formatBeforeDateExample(std::chrono::system_clock::time_point now);

}  // namespace kovane::commands::snapshot
