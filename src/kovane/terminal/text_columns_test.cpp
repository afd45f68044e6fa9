#include "kovane/terminal/text_columns.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kovane::terminal {
namespace {

// The process runs in the C locale here, as tests do: the count must not depend on it.
TEST(TextColumns, CountsTheColumnsATerminalGivesEachCharacter) {
  struct Case {
    std::string text;
    std::size_t columns;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"abc", 3},
      {"äöü", 3},
      {"中文", 4},
      {"😀!", 3},
      {"e\u0301", 1},
      {"a\u200bb", 2},
      {"tab\t", 3},
      {"\xff"
       "a",
       2},
      {"\xef\xbc\xa1", 2},  // fullwidth A
  };
  for (const Case& c : cases) EXPECT_EQ(textColumns(c.text), c.columns) << c.text;
}

}  // namespace
}  // namespace kovane::terminal
