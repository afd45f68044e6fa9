/*
 * Checks both forms of control escaping against texts mixing ASCII, multi-byte characters, control
 * codes and broken UTF-8.
 */
#include "kovane/util/quoted_text.hpp"

#include <gtest/gtest.h>

namespace kovane::util {
namespace {

TEST(EscapeControls, ControlCharactersAndBrokenBytesAreEscapedTheRestKept) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // The explicit length 4 keeps the NUL inside the string. The C1 literal is split after \x9b
  // because the 2 that follows would be read as another hex digit.
  const std::vector<Case> cases = {
      {"plain text, ä 中 😀", "plain text, ä 中 😀"},
      {"tab\tand\nline feed", "tab\tand\nline feed"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {"back\rspace\b", "back\\x0dspace\\x08"},
      {std::string("nul\0", 4), "nul\\x00"},
      {"del\x7f", "del\\x7f"},
      {"c1 \xc2\x9b"
       "2J and \xc2\x85",
       "c1 \\u009b2J and \\u0085"},
      {"raw \x9b byte \xff", "raw \\x9b byte \\xff"},
      {"cut \xe4\xb8", "cut \\xe4\\xb8"},
  };
  for (const Case& c : cases) EXPECT_EQ(escapeControls(c.text), c.shown) << c.shown;
}

// The tab stays raw even here; only the line feed changes treatment.
TEST(EscapeControls, WithinALineTheLineFeedIsEscapedToo) {
  EXPECT_EQ(escapeControlsInLine("1.0\nUpgraded\tto \x1b[2J\xff"), "1.0\\x0aUpgraded\tto \\x1b[2J\\xff");
}

}  // namespace
}  // namespace kovane::util
