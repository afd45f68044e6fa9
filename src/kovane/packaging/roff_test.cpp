/*
 * Checks the roff helpers through one table: a row pairs a function with an input and the exact
 * roff source expected, and a single loop runs them. No page is rendered.
 */
#include "kovane/packaging/roff.hpp"

#include <gtest/gtest.h>

namespace kovane::packaging {
namespace {

TEST(Roff, EscapesWhatRoffWouldReadAsRequestsOrEscapes) {
  struct Case {
    // The helpers share one signature, so a plain function pointer can select the one under test.
    std::string (*render)(std::string_view);
    std::string input, expected;
  };
  const Case cases[] = {
      {roffText, "C:\\dir and read-only", "C:\\edir and read-only"},
      {roffLiteral, "--auth -a C:\\x", "\\-\\-auth \\-a C:\\ex"},
      {roffBold, "--help", "\\fB\\-\\-help\\fR"},
      {roffItalic, "value", "\\fIvalue\\fR"},
      {roffFromMarkdown, "`--auth user:pass`, else **asked**",
       "\\fB\\-\\-auth user:pass\\fR, else \\fBasked\\fR"},
      {roffFromMarkdown, "an unclosed ` and ** stay", "an unclosed ` and ** stay"},
      {roffFromMarkdown, "a-b \\ c", "a-b \\e c"},
      {roffLine, ".kovane is a folder", "\\&.kovane is a folder"},
      {roffLine, "'quoted' text", "\\&'quoted' text"},
      {roffLine, "plain. text", "plain. text"},
  };
  // The input is printed on failure, since the rows share this one assertion.
  for (const Case& c : cases) EXPECT_EQ(c.render(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace kovane::packaging
