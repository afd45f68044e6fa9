/*
 * Runs `export create` and `export import` against a fake management server and checks the request
 * body, the printed text and the exit status. The fixture installs default export routes; a test
 * that needs another outcome sets the task's steps before it calls runner.run. The summary holds
 * an elapsed time that varies between runs, so helpers start the task slightly over a minute ago,
 * accept a small range of seconds and hand back the rest for an exact comparison.
 */
#include <chrono>
#include <optional>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "admin_fixture.hpp"
#include "fakes/management_routes_export.hpp"

namespace kovane::testing {
namespace {

// A task start 65 seconds ago, so that the elapsed time reads 1m5s or a little more.
std::string startedAMinuteAgo() {
  // Rounding down to whole seconds keeps a fraction out of %S and puts the start 65 to 66 seconds
  // back, so the elapsed time can't fall below 1m5s.
  auto start =
      std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) - std::chrono::seconds(65);
  return fmt::format("{:%Y-%m-%dT%H:%M:%S}Z", start);
}

// What follows `summary`, an elapsed time of 1m5s to 1m9s and a line end.
std::optional<std::string> afterSummary(const std::string& err, const std::string& summary) {
  std::string start = summary + " in 1m";
  // After the prefix come one digit, an `s` and a line end. Checking the length first keeps the
  // index and the two-character compare below within the text.
  if (!err.starts_with(start) || err.size() < start.size() + 3) return std::nullopt;
  char seconds = err[start.size()];
  // With 1m12s the character after the prefix is '1', which is below '5', so a run that took too
  // long is refused here.
  if (seconds < '5' || seconds > '9' || err.compare(start.size() + 1, 2, "s\n") != 0) return std::nullopt;
  return err.substr(start.size() + 3);
}

class ExportCommand : public AdminCommandTest {
 protected:
  ExportCommand() { installExportRoutes(server); }

  // The start time is taken at this call, so call it right before runner.run: the accepted range
  // leaves about four seconds until the summary is printed.
  void finishWith(const std::string& path, const std::string& result) {
    server.onTask("POST", path, {TaskStep::finished(result, startedAMinuteAgo())});
  }
};

constexpr const char* exportRecord = R"({
    "dryRun": false,
    "exportedBinaries": [
        "/content/site/logo.png"
    ],
    "exportedNodes": [
        "/content",
        "/content/site",
        "/content/site/page"
    ],
    "exportErrors": []
}

)";

TEST_F(ExportCommand, CreateSendsNameAndPathAndSummarisesTheFinishedTask) {
  finishWith("/repo/export", fakeExportResult());
  RunResult result = runner.run({"export", "create", "-t", "site", "--path", "cms-repo:draft:/"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(bodySentTo("/repo/export"),
            "{\"exportName\":\"site\",\"sourceRepoPath\":\"cms-repo:draft:/\"}\n");
  // An empty optional compares unequal to the text, so a wrong summary or time fails here just as
  // a wrong record does.
  EXPECT_EQ(afterSummary(result.err, "Exported 3 nodes and 1 binaries with 0 errors"), exportRecord)
      << result.err;
  EXPECT_NE(result.out.find("Exporting data "), std::string::npos);
  EXPECT_TRUE(result.out.ends_with("100.00%\n")) << result.out;
}

TEST_F(ExportCommand, CreateReasksForAPathWithoutExactlyThreeParts) {
  // Standard input supplies the name, as -t is missing: the empty line is refused and `site` is
  // taken. The path then goes through `cms-repo:draft` (two parts), `cms-repo:draft:/a:b` (four
  // parts) and an empty line before `cms-repo:draft:/` fits.
  RunResult result = runner.run({"export", "create", "--path", "cms-repo:draft"},
                                "\nsite\ncms-repo:draft:/a:b\n\ncms-repo:draft:/\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(bodySentTo("/repo/export"),
            "{\"exportName\":\"site\",\"sourceRepoPath\":\"cms-repo:draft:/\"}\n");
  const std::string format = "' must have the following format <repo-name>:<branch-name>:<node-path>: ";
  // rfind with position 0 can match at the very start alone, so a result of 0 means that the text
  // begins with these prompts in this order.
  EXPECT_EQ(result.err.rfind(
                "Enter target name: Target name can not be empty: "
                "Source repo path 'cms-repo:draft" +
                    format + "Source repo path 'cms-repo:draft:/a:b" + format +
                    "Source repo path can not be empty (<repo-name>:<branch-name>:<node-path>): Exported ",
                0),
            0u)
      << result.err;
}

TEST_F(ExportCommand, SkipSwitchesSendFalseAndDrySendsTrue) {
  RunResult result = runner.run(
      {"export", "create", "-t", "n", "--path", "r:b:/", "--skip-ids", "--skip-versions", "--dry"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(bodySentTo("/repo/export"),
            "{\"dryRun\":true,\"exportName\":\"n\",\"exportWithIds\":false,\"includeVersions\":false,"
            "\"sourceRepoPath\":\"r:b:/\"}\n");
}

TEST_F(ExportCommand, ErrorsOfAFinishedExportAreCounted) {
  // The result has no exportedBinaries key: the summary counts it as 0 while the record prints
  // null. Errors listed in a finished task leave the status at 0.
  finishWith("/repo/export", R"({"exportedNodes":["/a"],"exportErrors":[{"message":"x"},{"message":"y"}]})");
  RunResult result = runner.run({"export", "create", "-t", "n", "--path", "r:b:/"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err.rfind("Exported 1 nodes and 0 binaries with 2 errors in ", 0), 0u) << result.err;
  EXPECT_NE(result.err.find("\"exportedBinaries\": null,"), std::string::npos);
  EXPECT_NE(result.err.find("            \"message\": \"y\"\n"), std::string::npos);
}

TEST_F(ExportCommand, AFailedTaskPrintsTheFailureAndTheEmptyRecordWithStatus0) {
  // A failed task carries a message instead of a result, so finishWith doesn't apply. The list
  // fields print as null and no summary line appears.
  server.onTask("POST", "/repo/export", {TaskStep::failed("Branch [b] not found")});
  RunResult result = runner.run({"export", "create", "-t", "n", "--path", "r:b:/"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "\nExport failed: Branch [b] not found\n"
            R"({
    "dryRun": false,
    "exportedBinaries": null,
    "exportedNodes": null,
    "exportErrors": null
}

)");
  server.onTask("POST", "/repo/import", {TaskStep::failed("No such export")});
  RunResult import = runner.run({"export", "import", "-t", "n", "--path", "r:b:/"});
  EXPECT_EQ(import.status, 0);
  EXPECT_EQ(import.err.rfind("\nImport failed: No such export\n{\n    \"addedNodes\": null,", 0), 0u)
      << import.err;
}

TEST_F(ExportCommand, AResultThatDoesNotFitTheRecordEndsWithStatus1) {
  // A string stands where the record needs a list. Parsing fails before the summary is printed,
  // which the last check confirms.
  finishWith("/repo/export", R"({"exportedNodes":"not a list"})");
  RunResult result = runner.run({"export", "create", "-t", "n", "--path", "r:b:/"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("Error parsing response "), std::string::npos);
  EXPECT_EQ(result.err.find("Exported"), std::string::npos);
}

TEST_F(ExportCommand, ImportSendsTheLastValueOfEachXslParameter) {
  finishWith("/repo/import", fakeImportResult());
  // `a` is given twice and the later value, 2, is sent. The comma in `b=x,y` belongs to the value
  // and doesn't split it.
  RunResult result = runner.run({"export", "import", "-t", "site", "--path", "cms-repo:draft:/",
                                 "--xsl-param", "a=1", "--xsl-param", "b=x,y", "--xsl-param", "a=2",
                                 "--xsl-source", "site.xsl", "--skip-ids", "--skip-permissions"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(bodySentTo("/repo/import"),
            "{\"exportName\":\"site\",\"importWithIds\":false,\"importWithPermissions\":false,"
            "\"targetRepoPath\":\"cms-repo:draft:/\",\"xslParams\":{\"a\":\"2\",\"b\":\"x,y\"},"
            "\"xslSource\":\"site.xsl\"}\n");
  EXPECT_EQ(afterSummary(result.err, "Added 1 nodes, updated 2 nodes, imported 0 binaries with 0 errors"),
            R"({
    "addedNodes": [
        "/content/site"
    ],
    "updateNodes": [
        "/content",
        "/content/site/page"
    ],
    "importedBinaries": [],
    "importErrors": [],
    "dryRun": false
}

)");
}

TEST_F(ExportCommand, ImportWithoutParametersSendsNoXslKeysAndDryPrintsWhatTheTaskReports) {
  finishWith("/repo/import", R"({"dryRun":true})");
  RunResult result = runner.run({"export", "import", "-t", "site", "--path", "r:b:/", "--dry"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(bodySentTo("/repo/import"),
            "{\"dryRun\":true,\"exportName\":\"site\",\"targetRepoPath\":\"r:b:/\"}\n");
  EXPECT_TRUE(result.err.ends_with("    \"dryRun\": true\n}\n\n")) << result.err;
}

TEST_F(ExportCommand, AnXslParameterWithTwoEqualsSignsIsAskedAgainQuotingEachRefusal) {
  // The value isn't cut at its first equals sign: `a=b=c` is refused whole, then `x=y=z` from
  // standard input, until `k=v` fits.
  RunResult result = runner.run({"export", "import", "-t", "site", "--path", "r:b:/", "--xsl-param", "a=b=c"},
                                "x=y=z\nk=v\n");
  EXPECT_EQ(result.status, 0);
  const std::string format = "' must have the following format <parameter-name>=<parameter-value>: ";
  EXPECT_EQ(result.err.rfind("Xsl parameter 'a=b=c" + format + "Xsl parameter 'x=y=z" + format + "Added ", 0),
            0u)
      << result.err;
  // A nested brace pair that starts with a string makes nlohmann build an object, here {"k":"v"},
  // so this also shows that the refused parameters left nothing behind.
  EXPECT_EQ(server.requestsTo("/repo/import").at(0).json()["xslParams"], (nlohmann::json{{"k", "v"}}));
}

}  // namespace
}  // namespace kovane::testing
