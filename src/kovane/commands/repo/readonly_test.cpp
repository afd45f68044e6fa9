/*
 * Checks how read-only answers are parsed, how refused ones are asked again, and which request
 * body and label follow from the choice. The parser and the message function are run directly on
 * tables of values. The prompting loop runs against a test terminal, with its input set beforehand
 * and its error text compared afterwards.
 */
#include "kovane/commands/repo/readonly.hpp"

#include <gtest/gtest.h>

#include "support/test_context.hpp"

namespace kovane::commands::repo {
namespace {

// Case and blanks both count: "tRUE", " T" and "T " give nullopt, which is distinct from false.
TEST(ReadOnlyValue, AcceptsOnlyTheListedSpellings) {
  for (const char* yes : {"T", "t", "1", "TRUE", "True", "true"})
    EXPECT_EQ(parseReadOnlyValue(yes), true) << yes;
  for (const char* no : {"F", "f", "0", "FALSE", "False", "false"})
    EXPECT_EQ(parseReadOnlyValue(no), false) << no;
  for (const char* other : {"tRUE", "yes", " T", "T ", "2", "", "fALSE", "on"})
    EXPECT_EQ(parseReadOnlyValue(other), std::nullopt) << '"' << other << '"';
}

// An empty message accepts the value. The attempt number changes the wording for an empty value,
// while a wrong one gets the same text at attempts 0 and 2.
TEST(ReadOnlyValue, ReasksWithTheMessageForEachKindOfAnswer) {
  struct {
    std::string value;
    std::uint8_t attempt;
    std::string message;
  } cases[] = {
      {"", 0, "Set read only [T]rue or [F]alse: "},
      {"", 1, "Enter 'T' for true or 'F' for false: "},
      {"yes", 0, "Not a valid read only value. Enter 'T' for true or 'F' for false: "},
      {" T", 2, "Not a valid read only value. Enter 'T' for true or 'F' for false: "},
      {"True", 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(assessReadOnly(c.value, c.attempt), c.message) << '"' << c.value << '"';
}

// "yes" and "tRUE" are refused as invalid, the empty line brings the shorter reminder, and "f"
// ends the asking with false.
TEST(ReadOnlyValue, TakesTheChoiceOfTheAcceptedAnswer) {
  testing::TestContext test;
  test.terminal.setInput("tRUE\n\nf\n");
  EXPECT_FALSE(ensureReadOnlyArg(test.context(), {.readOnly = "yes"}));
  EXPECT_EQ(test.terminal.err(),
            "Not a valid read only value. Enter 'T' for true or 'F' for false: "
            "Not a valid read only value. Enter 'T' for true or 'F' for false: "
            "Enter 'T' for true or 'F' for false: ");
}

// dump() writes object keys in sorted order, which fixes the expected text.
TEST(ReadOnlyBody, NamesTheRepositoryOnlyWhenGiven) {
  EXPECT_EQ(readOnlyBody({}, true).dump(),
            R"({"requireClosedIndex":true,"settings":{"index":{"blocks.write":true}}})");
  EXPECT_EQ(
      readOnlyBody({.repo = "cms"}, false).dump(),
      R"({"repositoryId":"cms","requireClosedIndex":true,"settings":{"index":{"blocks.write":false}}})");
  EXPECT_EQ(readOnlyLabel(true), "Setting access to read only");
  EXPECT_EQ(readOnlyLabel(false), "Setting access to read/write");
}

}  // namespace
}  // namespace kovane::commands::repo
