/*
 * Checks the short date form from both ends: a parameterised table feeds texts to parseBeforeDate
 * and compares accepted ones through formatMidnightUtc, and a second test checks the example text
 * shown to users. The table compares the midnight text instead of the struct's fields, so one
 * expectation covers both functions. The example test also feeds a written date back to the
 * parser, so the two directions cannot drift apart unnoticed.
 */
#include "kovane/commands/snapshot/before_date.hpp"

#include <gtest/gtest.h>

namespace kovane::commands::snapshot {
namespace {

struct DateCase {
  const char* text;
  const char* midnight;  // nullptr: refused
};

class BeforeDateParsing : public ::testing::TestWithParam<DateCase> {};

TEST_P(BeforeDateParsing, ReadsOnlyTheShortFormOnDaysThatExist) {
  const DateCase& c = GetParam();
  auto date = parseBeforeDate(c.text);
  if (c.midnight == nullptr) {
    EXPECT_FALSE(date.has_value()) << c.text;
  } else {
    // ASSERT, not EXPECT: the next line dereferences the optional, so the case has to stop here
    // when parsing refused the text.
    ASSERT_TRUE(date.has_value()) << c.text;
    EXPECT_EQ(formatMidnightUtc(*date), c.midnight) << c.text;
  }
}

// The accepted rows hold the edges of the century split: "1 JAN 69" gives 1969 while "1 jAn 68"
// gives 2068. "29 Feb 00" passes because 2000 is a leap year, and "29 Feb 69" is refused because
// 1969 is not.
INSTANTIATE_TEST_SUITE_P(
    Table, BeforeDateParsing,
    ::testing::Values(
        DateCase{"5 Mar 19", "2019-03-05T00:00:00Z"}, DateCase{"05 Mar 19", "2019-03-05T00:00:00Z"},
        DateCase{"31 dec 99", "1999-12-31T00:00:00Z"}, DateCase{"1 JAN 69", "1969-01-01T00:00:00Z"},
        DateCase{"1 jAn 68", "2068-01-01T00:00:00Z"}, DateCase{"1 Jan 00", "2000-01-01T00:00:00Z"},
        DateCase{"29 Feb 00", "2000-02-29T00:00:00Z"}, DateCase{"29 Feb 68", "2068-02-29T00:00:00Z"},
        // days that do not exist
        DateCase{"31 Feb 19", nullptr}, DateCase{"29 Feb 19", nullptr}, DateCase{"29 Feb 69", nullptr},
        DateCase{"31 Apr 20", nullptr}, DateCase{"0 Mar 19", nullptr}, DateCase{"32 Jan 19", nullptr},
        // other forms and stray characters
        DateCase{"2019-03-05", nullptr}, DateCase{" 5 Mar 19", nullptr}, DateCase{"5 Mar 19 ", nullptr},
        DateCase{"5  Mar 19", nullptr}, DateCase{"5 Mar 2019", nullptr}, DateCase{"5 Mar 9", nullptr},
        DateCase{"005 Mar 19", nullptr}, DateCase{"5 March 19", nullptr}, DateCase{"5 Mrz 19", nullptr},
        DateCase{"5\tMar 19", nullptr}, DateCase{"5 Mar 1x", nullptr}, DateCase{"", nullptr}));

TEST(BeforeDateExample, WritesTheDayWithoutLeadingZeroAndTheMonthCapitalised) {
  using namespace std::chrono;
  // Noon UTC falls on the same day in every zone from UTC-11 to UTC+11.
  auto noon = [](int y, unsigned m, unsigned d) { return sys_days{year{y} / month{m} / day{d}} + hours{12}; };
  EXPECT_EQ(formatBeforeDateExample(noon(2019, 3, 5)), "5 Mar 19");
  EXPECT_EQ(formatBeforeDateExample(noon(2024, 12, 31)), "31 Dec 24");
  EXPECT_EQ(formatBeforeDateExample(noon(2001, 1, 9)), "9 Jan 01");
  // What is shown is read back to the same day.
  auto shown = parseBeforeDate(formatBeforeDateExample(noon(2007, 7, 14)));
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(formatMidnightUtc(*shown), "2007-07-14T00:00:00Z");
}

}  // namespace
}  // namespace kovane::commands::snapshot
