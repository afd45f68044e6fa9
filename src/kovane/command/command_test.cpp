/*
 * Checks that a flag's names are split at commas, with or without a blank, and that parsed values
 * can be read by any of those names.
 */
#include "kovane/command/command.hpp"

#include <gtest/gtest.h>

namespace kovane::command {
namespace {

TEST(Flag, SplitsItsNamesAtCommas) {
  EXPECT_EQ((Flag{.names = "auth, a"}.nameList()), (std::vector<std::string>{"auth", "a"}));
  EXPECT_EQ((Flag{.names = "snapshot,snap"}.nameList()), (std::vector<std::string>{"snapshot", "snap"}));
  EXPECT_EQ((Flag{.names = "repo"}.nameList()), (std::vector<std::string>{"repo"}));
}

TEST(ParsedCommand, ReadsAFlagByAnyOfItsNames) {
  std::vector<Flag> flags{{.names = "repo, r"},
                          {.names = "detach, d", .kind = Flag::Kind::Bool},
                          {.names = "mode", .defaultValue = "x"}};
  // The values are keyed by first names, as the parser leaves them; the lookups by "r" and "d"
  // must find their way there.
  ParsedCommand parsed(flags, {{"repo", {"first", "last"}}, {"detach", {"true"}}}, {"one"});
  EXPECT_EQ(parsed.text("r"), "last");
  EXPECT_EQ(parsed.text("repo"), "last");
  EXPECT_TRUE(parsed.boolean("d"));
  EXPECT_EQ(parsed.text("mode"), "x");
  // The default supplies the text above without making the flag count as given.
  EXPECT_FALSE(parsed.isSet("mode"));
  EXPECT_EQ(parsed.list("r"), (std::vector<std::string>{"first", "last"}));
  EXPECT_EQ(parsed.arg(0), "one");
  EXPECT_EQ(parsed.arg(1), "");
}

}  // namespace
}  // namespace kovane::command
