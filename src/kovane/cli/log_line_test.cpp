/*
 * Formats one instant in two time zones and compares the whole line, with the zone switched for
 * the length of a block.
 */
#include "kovane/cli/log_line.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace kovane::cli {
namespace {

// Sets the process's time zone for one test and restores it afterwards.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    // Copied before setenv, which may invalidate the text getenv points to.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    // An empty optional means TZ was unset, which is not the same as an empty TZ.
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(LogLine, WritesLocalDateAndTimeBeforeTheMessage) {
  // 2019-03-05 07:08:09 UTC
  auto time = std::chrono::system_clock::from_time_t(1551769689);
  {
    TimeZone zone("UTC0");
    EXPECT_EQ(logLine(time, "flag provided but not defined: -bogus"),
              "2019/03/05 07:08:09 flag provided but not defined: -bogus\n");
  }
  {
    // In POSIX notation this zone is ten hours behind UTC, so 07:08 becomes 21:08 of the day
    // before. The message brings its own line end and gets no second one.
    TimeZone zone("XST10");
    EXPECT_EQ(logLine(time, "boom\n"), "2019/03/04 21:08:09 boom\n");
  }
}

}  // namespace
}  // namespace kovane::cli
