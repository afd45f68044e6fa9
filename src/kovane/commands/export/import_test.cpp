/*
 * Checks how XSL parameter texts become a name-to-value map and how export and import options
 * become JSON bodies. The parameter tests also compare the error output, which fixes when a
 * question is asked. The body tests compare whole dumps, so an unexpected key fails them.
 */
#include "kovane/commands/export/import.hpp"

#include <gtest/gtest.h>

#include "kovane/commands/export/create.hpp"
#include "support/test_context.hpp"

namespace kovane::commands::export_ {
namespace {

// The second "a" wins, the blanks around "b" and "x" survive, and an empty name or value is
// accepted. The lone blank adds no entry and, as the empty error output shows, asks nothing.
TEST(XslParams, LaterNamesReplaceEarlierOnesAndHalvesStayUntrimmed) {
  testing::TestContext test;
  ImportOptions options{.xslParams = {"a=1", "a=2", " b = x ", "c=", "=d", " "}};
  XslParams params = ensureXSLParamsFlagFormat(test.context(), options);
  EXPECT_EQ(params, (XslParams{{"a", "2"}, {" b ", " x "}, {"c", ""}, {"", "d"}}));
  EXPECT_EQ(test.terminal.err(), "");
}

TEST(XslParams, AValueWithoutExactlyOneEqualsSignIsAskedAgainQuotingEachRefusal) {
  testing::TestContext test;
  // The first answer has two signs and is refused like the option before it; the second is
  // accepted.
  test.terminal.setInput("x=y=z\nk=v\n");
  ImportOptions options{.xslParams = {"a=b=c"}};
  EXPECT_EQ(ensureXSLParamsFlagFormat(test.context(), options), (XslParams{{"k", "v"}}));
  EXPECT_EQ(test.terminal.err(),
            "Xsl parameter 'a=b=c' must have the following format <parameter-name>=<parameter-value>: "
            "Xsl parameter 'x=y=z' must have the following format <parameter-name>=<parameter-value>: ");
}

// The dumps list keys alphabetically because nlohmann::json keeps objects in a sorted map, so the
// order in which a body is filled does not matter here.
TEST(ExportBodies, SkipSwitchesSendFalseAndOffSwitchesNothing) {
  EXPECT_EQ(exportBody({.name = "n", .path = "r:b:/"}).dump(),
            R"({"exportName":"n","sourceRepoPath":"r:b:/"})");
  EXPECT_EQ(
      exportBody({.name = "n", .path = "r:b:/", .skipIds = true, .skipVersions = true, .dry = true}).dump(),
      R"({"dryRun":true,"exportName":"n","exportWithIds":false,"includeVersions":false,)"
      R"("sourceRepoPath":"r:b:/"})");
  EXPECT_EQ(importBody({.name = "n", .path = "r:b:/"}, {}).dump(),
            R"({"exportName":"n","targetRepoPath":"r:b:/"})");
  EXPECT_EQ(importBody({.name = "n",
                        .path = "r:b:/",
                        .xslSource = "t.xsl",
                        .skipIds = true,
                        .skipPermissions = true,
                        .dry = true},
                       {{"b", "2"}, {"a", "1"}})
                .dump(),
            R"({"dryRun":true,"exportName":"n","importWithIds":false,"importWithPermissions":false,)"
            R"("targetRepoPath":"r:b:/","xslParams":{"a":"1","b":"2"},"xslSource":"t.xsl"})");
}

}  // namespace
}  // namespace kovane::commands::export_
