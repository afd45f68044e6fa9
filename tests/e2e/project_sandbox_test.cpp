/*
 * Runs `project sandbox`, also as `sbox` and `sb`, and compares its messages, exit status and the
 * project's `.kovane` file with what is expected. A test lays out sandboxes and perhaps an
 * existing link, runs the binary with arguments and piped answers, then reads the link back. Runs
 * that are refused, declined or fail must leave the link as it was.
 */
#include "project_fixture.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

class ProjectSandbox : public ProjectFixture {};

TEST_F(ProjectSandbox, OutsideAProjectFolderNothingChanges) {
  makeSandbox("alpha", "7.0.0");
  // Without `gradlew` the folder is no project, and `gradlew.bat` alone does not make it one. The
  // refusal goes to standard error but still ends with status 0.
  fs::remove(project / "gradlew");
  writeFakeProgram(project / "gradlew.bat");  // another system's wrapper
  for (const char* name : {"sandbox", "sbox", "sb"}) {
    RunResult result = runner.run({"project", name, "alpha"});
    EXPECT_EQ(result.err, "Not a valid project folder\n") << name;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
  }
  EXPECT_FALSE(fs::exists(project / ".kovane"));
}

TEST_F(ProjectSandbox, AnArgumentNamingASandboxLinksItWithoutAQuestion) {
  makeSandbox("alpha", "7.0.0");
  makeSandbox("beta", "7.0.0");
  // The extra key shows that linking rewrites the file whole instead of merging: `other` is gone
  // afterwards.
  writeText(project / ".kovane", "sandbox = \"alpha\"\nother = \"dropped\"\n");
  RunResult result = runner.run({"project", "sb", "beta"});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "\nSandbox 'beta' set as default.\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(projectData(), "sandbox = \"beta\"\n");
}

TEST_F(ProjectSandbox, WithoutAnArgumentTheUserPicksFromTheList) {
  makeSandbox("alpha", "7.0.0");
  makeSandbox("beta", "7.1.0");
  // No sandbox is called gamma, so the argument settles nothing and the list appears. Entry 1 is
  // the offer to create one, which makes 3 beta, the second sandbox.
  RunResult result = runner.run({"project", "sandbox", "gamma"}, "3\n");
  EXPECT_EQ(result.out,
            "? Select sandbox to use as default for this project: \n"
            "  1) Create new sandbox\n"
            "  2) alpha ( linux-sdk-7.0.0 )\n"
            "  3) beta ( linux-sdk-7.1.0 )\n"
            "Answer with a number from 1 to 3 (empty for alpha ( linux-sdk-7.0.0 )): \n");
  EXPECT_EQ(result.err, "\nSandbox 'beta' set as default.\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(projectData(), "sandbox = \"beta\"\n");
}

TEST_F(ProjectSandbox, DecliningToCreateTheFirstSandboxEndsWithStatusZero) {
  RunResult result = runner.run({"project", "sandbox"}, "n\n");
  EXPECT_NE(result.out.find("No sandboxes found, do you want to create one?"), std::string::npos)
      << result.out;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(fs::exists(project / ".kovane"));
}

TEST_F(ProjectSandbox, ALinkThatCouldNotBeReadBackIsNotWritten) {
  makeSandbox("alpha", "7.0.0");
  makeSandbox("caf\xe9", "7.0.0");  // made by hand: not UTF-8
  writeText(project / ".kovane", "sandbox = \"alpha\"\n");
  RunResult result = runner.run({"project", "sandbox", "caf\xe9"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Could not encode toml file: " + (project / ".kovane").string() +
                            ": the value of 'sandbox' is not valid UTF-8\n");
  // The old link must survive the failed write, or the project would lose its sandbox.
  EXPECT_EQ(projectData(), "sandbox = \"alpha\"\n");
  EXPECT_EQ(runner.run({"project", "sandbox", "alpha"}).status, 0) << "the next run reads the link";
}

}  // namespace
}  // namespace kovane::testing
