/*
 * Checks the timestamp's text form in both directions: accepted texts with their printed form and
 * UTC second, refused texts with their error message, and clock points turned into text. The
 * expected seconds are written out as numbers, so parsing is checked independently of printing.
 */
#include "kovane/json/timestamp.hpp"

#include <gtest/gtest.h>

namespace kovane::json {
namespace {

TEST(Timestamp, ZeroValuePrintsAsYearOne) {
  Timestamp zero;
  EXPECT_TRUE(zero.isZero());
  EXPECT_EQ(zero.text(), "0001-01-01T00:00:00Z");
}

// The rows that share 1551744000 write one moment with different fractions and offsets. Others
// cover a tenth digit being dropped, lower-case t and z, +00:00 printing as Z, and a fraction
// before 1970, where .25 after second -1 leaves unixSeconds at -1.
TEST(Timestamp, ParsesRfc3339AndPrintsOnlyTheNeededFraction) {
  struct Case {
    const char* text;
    const char* printed;
    std::int64_t unixSeconds;
  };
  const Case cases[] = {
      {"2019-03-05T00:00:00Z", "2019-03-05T00:00:00Z", 1551744000},
      {"2019-03-05T00:00:00.500Z", "2019-03-05T00:00:00.5Z", 1551744000},
      {"2019-03-05T00:00:00.123456789Z", "2019-03-05T00:00:00.123456789Z", 1551744000},
      {"2019-03-05T00:00:00.1234567891Z", "2019-03-05T00:00:00.123456789Z", 1551744000},
      {"2019-03-05T02:30:00+02:30", "2019-03-05T02:30:00+02:30", 1551744000},
      {"2019-03-04T23:00:00-01:00", "2019-03-04T23:00:00-01:00", 1551744000},
      {"2019-03-05T00:00:00+00:00", "2019-03-05T00:00:00Z", 1551744000},
      {"2020-02-29t12:00:00z", "2020-02-29T12:00:00Z", 1582977600},
      {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z", -62135596800},
      {"1969-12-31T23:59:59.25Z", "1969-12-31T23:59:59.25Z", -1},
  };
  for (const Case& c : cases) {
    util::Result<Timestamp> parsed = Timestamp::parse(c.text);
    // ASSERT leaves the test here on a failed parse, before the lines below dereference a result
    // that holds no timestamp.
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
    EXPECT_EQ(parsed->text(), c.printed) << c.text;
    EXPECT_EQ(parsed->unixSeconds(), c.unixSeconds) << c.text;
  }
}

// Covers wrong shapes as well as well-formed texts with values out of range, such as 29 February
// in 2019 or second 60.
TEST(Timestamp, RefusesTextsThatAreNotRfc3339) {
  for (const char* text : {"", "2019-03-05", "2019-03-05 00:00:00Z", "2019-03-05T00:00:00",
                           "2019-13-05T00:00:00Z", "2019-02-29T00:00:00Z", "2019-03-05T24:00:00Z",
                           "2019-03-05T00:60:00Z", "2019-03-05T00:00:60Z", "2019-03-05T00:00:00.Z",
                           "2019-03-05T00:00:00+0200", "2019-03-05T00:00:00Z ", "5 Mar 19", "1551744000"}) {
    util::Result<Timestamp> parsed = Timestamp::parse(text);
    EXPECT_FALSE(parsed) << text;
    // The message must quote the input unchanged, including the empty text and the one with a
    // trailing blank.
    EXPECT_NE(parsed.error().find(std::string("parsing time \"") + text + "\""), std::string::npos)
        << parsed.error();
  }
}

TEST(Timestamp, FromTimePointKeepsTheFractionBeforeAndAfter1970) {
  using namespace std::chrono;
  EXPECT_EQ(Timestamp::fromTimePoint(system_clock::time_point(milliseconds(1551744000250))).text(),
            "2019-03-05T00:00:00.25Z");
  // 750 ms before 1970 is 250 ms after 23:59:59, so the fraction reads .25 and not .75.
  EXPECT_EQ(Timestamp::fromTimePoint(system_clock::time_point(milliseconds(-750))).text(),
            "1969-12-31T23:59:59.25Z");
  EXPECT_EQ(Timestamp::fromTimePoint(system_clock::time_point(seconds(1551744000)), 60).text(),
            "2019-03-05T01:00:00+01:00");
}

}  // namespace
}  // namespace kovane::json
