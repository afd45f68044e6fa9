/*
 * Checks the roff text that manPage builds from a small command tree and hand-made README blocks.
 * Each test renders its own page, so the tests share no state and can run in any order. Some look
 * for fragments anywhere in the page; others carry a search offset forward, so that the order of
 * the fragments counts as well. Hidden entries of the tree use the words "For scripts", which lets
 * one search tell whether they leak out of the extensions.
 */
#include "kovane/packaging/man_page.hpp"

#include <gtest/gtest.h>

#include "kovane/cli/application_identity.hpp"

namespace kovane::packaging {
namespace {

// Two listed commands, zeta make and alpha list, take this same flag, so the extensions test can
// check that it is printed once with both commands named.
command::Flag noWait() {
  return {.names = "no-wait",
          .usage = "For scripts",
          .kind = command::Flag::Kind::Bool,
          .hidden = true,
          .description = "Ends at once."};
}

// zeta is declared before alpha but has a category, while alpha has none: the order the tests
// expect (alpha, help, zeta) therefore comes from the grouping, not from the declarations.
// TOOL_QUIET is declared at the root and again under zeta with other words, to show which
// declaration is kept.
command::Command application() {
  using Kind = command::Flag::Kind;
  // Designated initializers must follow the order in which command::Command and command::Flag
  // declare their members; reordering those breaks this table at compile time.
  return {
      .usage = "Tool usage",
      .subcommands =
          {
              {.name = "zeta",
               .usage = "Project things",
               .category = "PROJECT COMMANDS",
               .subcommands = {{.name = "make", .usage = "Makes.", .flags = {noWait()}}},
               .settings = {{.name = "TOOL_QUIET", .usage = "Declared twice"}}},
              {.name = "alpha",
               .usage = "Alpha things",
               .subcommands =
                   {
                       {.name = "list",
                        .aliases = {"ls"},
                        .usage = ".kovane folders",
                        .flags = {{.names = "repo, r",
                                   .usage = "The repo",
                                   .kind = Kind::Text,
                                   .defaultValue = "main"},
                                  {.names = "dry", .usage = "Only show", .kind = Kind::Bool},
                                  noWait()}},
                       {.name = "internal",
                        .usage = "For scripts",
                        .flags = {{.names = "fast", .usage = "For scripts too", .hidden = true}},
                        .hidden = true,
                        .description = "Only `scripts` use it."},
                       {.name = "show", .aliases = {"s", "sh"}, .usage = "Shows", .argsUsage = "[name]"},
                   }},
              {.name = "task",
               .usage = "For scripts",
               .subcommands = {{.name = "wait", .usage = "For scripts", .argsUsage = "ID"}},
               .hidden = true},
          },
      .settings = {{.name = "TOOL_QUIET", .usage = "For `scripts`", .whenUnset = "talkative"},
                   {.name = "TOOL_FORMAT", .usage = "For scripts"},
                   {.name = "TOOL_CACHE",
                    .usage = "Empty: none",
                    .whenUnset = "the default folder",
                    .emptyIsAValue = true}},
  };
}

// `scripts` stays empty, yet the order test still expects its heading: that section appears even
// without blocks from the README.
ManPageSources sources() {
  return {.description = {{.kind = MarkdownBlock::Kind::Paragraph, .text = "The `tool` does things."}},
          .environment = {{.kind = MarkdownBlock::Kind::Table,
                           .rows = {{"Variable", "Meaning", "When unset or empty"},
                                    {"`TOOL_URL`", "where it goes", "`http://localhost`"}}}},
          .files = {{.kind = MarkdownBlock::Kind::ListItem, .text = "`~/.tool` holds everything"}}};
}

TEST(ManPage, ListsEveryCommandWithItsUsageLineAliasesAndFlags) {
  std::string page = manPage(application(), "kovane", sources());
  // The fragments pin down small rules. "repo, r" becomes --repo and -r, each with a value, while
  // the Bool flag "dry" shows none. ".kovane folders" gets a leading \& because roff would take
  // the dot for a request. The block of alpha list closes with .RE right after --dry, so a hidden
  // flag printed there would break the match. zeta make has no "[command options]", as its one
  // flag is hidden.
  const char* expected[] = {
      ".SS \\fBkovane alpha\\fR\nAlpha things\n",
      ".TP\n\\fBkovane alpha list\\fR [command options] [arguments...]\n\\&.kovane folders\n.br\n"
      "Alias: \\fBls\\fR.\n.RS\n"
      ".TP\n\\fB\\-\\-repo\\fR \\fIvalue\\fR, \\fB\\-r\\fR \\fIvalue\\fR\nThe repo (default: "
      "\"main\")\n"
      ".TP\n\\fB\\-\\-dry\\fR\n.br\nOnly show\n.RE\n",
      ".TP\n\\fBkovane alpha show\\fR [name]\nShows\n.br\nAliases: \\fBs\\fR, \\fBsh\\fR.\n",
      ".TP\n\\fBkovane zeta make\\fR [arguments...]\nMakes.\n",
      ".TP\n\\fB\\-\\-version\\fR, \\fB\\-v\\fR\nprint the version\n",
  };
  // Searched from the start of the page each time, so these fragments may stand in any order.
  for (const char* part : expected) EXPECT_NE(page.find(part), std::string::npos) << part << "\nin\n" << page;
  // Without the heading, find gives npos and substr keeps the whole page, so the check below then
  // covers all of it.
  std::string documented = page.substr(0, page.find(".SH EXTENSIONS\n"));
  EXPECT_EQ(documented.find("For scripts"), std::string::npos)
      << "hidden commands and flags are listed only among the extensions";
}

TEST(ManPage, DocumentsHiddenCommandsFlagsAndSettingsAmongTheExtensions) {
  std::string page = manPage(application(), "kovane", sources());
  // Has to be found before it is used: substr throws when its start lies past the end of the text.
  std::size_t start = page.find(".SH EXTENSIONS\n");
  ASSERT_NE(start, std::string::npos) << page;
  // substr takes a length, hence the subtraction; this relies on ENVIRONMENT coming after
  // EXTENSIONS. Were ENVIRONMENT absent, the length would be huge and the section would run to the
  // end of the page.
  std::string section = page.substr(start, page.find(".SH ENVIRONMENT\n") - start);
  const char* order[] = {
      // A hidden leaf of a listed group, with its hidden flag and its description.
      ".SS Commands\n.TP\n\\fBkovane alpha internal\\fR [command options] [arguments...]\nFor scripts\n"
      ".br\nOnly \\fBscripts\\fR use it.\n.RS\n.TP\n\\fB\\-\\-fast\\fR \\fIvalue\\fR\nFor scripts too\n.RE\n",
      // A hidden group whole.
      ".TP\n\\fBkovane task\\fR\nFor scripts\n.RS\n.TP\n\\fBkovane task wait\\fR ID\nFor scripts\n.RE\n",
      // A hidden flag once, with every listed command that takes it.
      ".SS Flags\n.TP\n\\fB\\-\\-no\\-wait\\fR\nFor scripts\n.br\nEnds at once.\n.br\n"
      "Taken by \\fBkovane zeta make\\fR and \\fBkovane alpha list\\fR.\n",
      // Each setting once, the first declaration winning.
      ".SS Settings\n.TP\n\\fBTOOL_QUIET\\fR\nFor \\fBscripts\\fR\n.br\nWhen unset or empty: talkative\n"
      ".TP\n\\fBTOOL_FORMAT\\fR\nFor scripts\n",
      // One whose empty value means something of its own.
      ".TP\n\\fBTOOL_CACHE\\fR\nEmpty: none\n.br\nWhen unset: the default folder\n",
  };
  // The offset moves to the start of each match, so a fragment that stands before its predecessor
  // is not found.
  std::size_t at = 0;
  for (const char* part : order) {
    std::size_t found = section.find(part, at);
    // ASSERT ends the test here; going on with npos as the offset would make the later fragments
    // fail too and hide the first cause.
    ASSERT_NE(found, std::string::npos) << part << " after offset " << at << " in\n" << section;
    at = found;
  }
  // zeta's own TOOL_QUIET loses to the root's, so its words must not show up beside the first
  // declaration either.
  EXPECT_EQ(section.find("Declared twice"), std::string::npos) << section;
}

TEST(ManPage, HasNoExtensionsSectionWhenNothingIsHidden) {
  // Neither hidden entries nor settings, since settings alone are also listed among the
  // extensions.
  command::Command plain{
      .usage = "Tool usage",
      .subcommands = {{.name = "alpha", .usage = "Alpha", .subcommands = {{.name = "list"}}}}};
  EXPECT_EQ(manPage(plain, "kovane", sources()).find("EXTENSIONS"), std::string::npos);
}

TEST(ManPage, OrdersSectionsAsTheHelpDoes) {
  std::string page = manPage(application(), "kovane", sources());
  // The \fR directly after a group's name keeps "kovane alpha" from matching "kovane alpha list".
  const char* order[] = {".SH NAME\nkovane \\- Tool usage\n",
                         ".SH DESCRIPTION\n.PP\nThe \\fBtool\\fR does things.\n",
                         ".SH GLOBAL OPTIONS\n",
                         ".SH COMMANDS\n",
                         "kovane alpha\\fR\n",
                         "kovane help\\fR\n",  // the help command closes the uncategorised groups
                         ".SH \"PROJECT COMMANDS\"\n",
                         "kovane zeta\\fR\n",
                         ".SH \"SCRIPTS AND CI JOBS\"\n",
                         ".SH EXTENSIONS\n",
                         ".SH ENVIRONMENT\n",
                         ".SH FILES\n",
                         ".SH \"EXIT STATUS\"\n"};
  std::size_t at = 0;
  for (const char* part : order) {
    std::size_t found = page.find(part, at);
    ASSERT_NE(found, std::string::npos) << part << " after offset " << at << " in\n" << page;
    at = found;
  }
  // rfind with position 0 can match only at the very start, so this tests a prefix: the man macros
  // want .TH before the other text. The version comes from cli::version, so a new release needs no
  // change here.
  EXPECT_EQ(
      page.rfind(
          ".TH KOVANE 1 \"\" \"Kovane CLI " + std::string(cli::version) + "\" \"User Commands\"\n.nh\n", 0),
      0u);
}

TEST(ManPage, RendersTheReadmeSectionsAndTheExitStatuses) {
  std::string page = manPage(application(), "kovane", sources());
  // The exit status fragments stop early on purpose: the rest of each sentence may be reworded
  // without failing the test.
  const char* expected[] = {
      ".SH ENVIRONMENT\n.TP\n\\fBTOOL_URL\\fR\nwhere it goes\n.br\nWhen unset or empty: "
      "\\fBhttp://localhost\\fR\n",
      ".SH FILES\n.IP \\(bu 2\n\\fB~/.tool\\fR holds everything\n",
      ".TP\n\\fB0\\fR\nSuccess",
      ".TP\n\\fB1\\fR\nA failure",
      ".TP\n\\fB3\\fR\nAn unknown help topic",
  };
  for (const char* part : expected) EXPECT_NE(page.find(part), std::string::npos) << part << "\nin\n" << page;
}

}  // namespace
}  // namespace kovane::packaging
