/*
 * Checks the help text byte by byte, from the small parts up: aligning entry lines, naming a flag,
 * a whole command page, and the command list of the top-level page. The commands and flags are
 * built in place, and fields not named keep their defaults. The expected texts contain the padding
 * itself, so a change to alignEntries shows in the page tests too.
 */
#include "kovane/cli/help_layout.hpp"

#include <gtest/gtest.h>

namespace kovane::cli {
namespace {

TEST(AlignEntries, AlignsEachRunOfEntryLinesOnItsOwn) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // In the UTF-8 case the two accented letters take four bytes but two columns. The longest name
  // is "abc" with 3, so they get 3 + 2 - 2 = 3 blanks.
  const Case cases[] = {
      {"", ""},
      {"no entries\n", "no entries\n"},
      {"  a\tone\n  long\ttwo\n", "  a     one\n  long  two\n"},
      // A heading, an empty line or a line of blanks ends a run.
      {" a\tx\nHEAD:\n longer\ty\n", " a  x\nHEAD:\n longer  y\n"},
      {" a\tx\n\n longer\ty\n", " a  x\n\n longer  y\n"},
      {" a\tx\n   \n longer\ty\n", " a  x\n   \n longer  y\n"},
      // Characters count as one column each, whatever their UTF-8 length.
      {"\xc3\xa9\xc3\xa9\tx\nabc\ty\n", "\xc3\xa9\xc3\xa9   x\nabc  y\n"},
      // The text part keeps its own content, and a last line without a line end is kept.
      {"a\tx\ty\nbb\tz", "a   x\ty\nbb  z"},
  };
  for (const Case& c : cases) EXPECT_EQ(alignEntries(c.text), c.expected) << ::testing::PrintToString(c.text);
}

// A flag without a given kind is a text flag, hence the value word for "auth, a".
TEST(FlagEntryName, ListsEveryNameWithItsDashesAndValueWord) {
  EXPECT_EQ(flagEntryName({.names = "auth, a"}), "--auth value, -a value");
  EXPECT_EQ(flagEntryName({.names = "help, h", .kind = command::Flag::Kind::Bool}), "--help, -h");
  EXPECT_EQ(flagEntryName({.names = "xsl-param", .kind = command::Flag::Kind::TextList}),
            "--xsl-param value");
  EXPECT_EQ(flagEntryName({.names = "destination, dest, d"}), "--destination value, --dest value, -d value");
  EXPECT_EQ(flagEntryName({.names = "y", .kind = command::Flag::Kind::Bool}), "-y");
}

// Covers the three outcomes for a default: "mode" shows it, "quiet" has one but is a boolean, and
// "to" has none. The longest name part is 25 columns wide with its indent, so the texts start
// after 27. The command has no category, so no CATEGORY section appears.
TEST(CommandLayout, ShowsANonEmptyTextDefault) {
  command::Command command{
      .name = "go",
      .usage = "Go somewhere",
      .flags = {
          {.names = "mode, m", .usage = "The mode", .defaultValue = "fast"},
          {.names = "quiet", .usage = "No output", .kind = command::Flag::Kind::Bool, .defaultValue = "x"},
          {.names = "to", .usage = "Target"}}};
  EXPECT_EQ(commandLayout(command, "tool group go"),
            "\nGo somewhere\n\nUSAGE:\n   tool group go [command options] [arguments...]\n\nOPTIONS:\n"
            "   --mode value, -m value  The mode (default: \"fast\")\n"
            "   --quiet                 No output\n"
            "   --to value              Target\n"
            "   \n");
}

// "B THINGS" is declared before "A THINGS" but printed after it, while "zeta" stays ahead of
// "omega": categories are sorted, the commands inside them are not.
TEST(ApplicationLayout, GroupsCommandsByCategoryNameAfterTheUncategorisedOnes) {
  command::Command application{.usage = "A tool",
                               .subcommands = {{.name = "zeta", .usage = "Z", .category = "B THINGS"},
                                               {.name = "plain", .usage = "P"},
                                               {.name = "alpha", .usage = "A", .category = "A THINGS"},
                                               {.name = "omega", .usage = "O", .category = "B THINGS"}}};
  std::string page = applicationLayout(application, "tool");
  // Cuts out the command list alone, so the expected text does not depend on the tool's name and
  // version above it. The second argument of substr is a length, hence the subtraction.
  std::string commands =
      page.substr(page.find("COMMANDS:\n"), page.find("\nGLOBAL") - page.find("COMMANDS:\n"));
  EXPECT_EQ(commands,
            "COMMANDS:\n"
            "     plain    P\n"
            "     help, h  Shows a list of commands or help for one command\n"
            "   \nA THINGS:\n"
            "     alpha  A\n"
            "   \nB THINGS:\n"
            "     zeta   Z\n"
            "     omega  O\n");
}

}  // namespace
}  // namespace kovane::cli
