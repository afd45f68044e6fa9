/*
 * Runs the command line tool on the project commands and checks what reaches the Gradle wrapper,
 * what is printed, the exit status and the sandbox link left in the project. The fake wrapper
 * records its runs in a folder that lasts for the whole test, so a list of runs covers every
 * command given so far. The install tests add a local management server to the same two sandboxes
 * and look at the uploads it received. The link creation tests start from an empty store instead
 * and let the tool fill it from a local artifact repository.
 */
#include <gtest/gtest.h>

#include "admin_fixture.hpp"
#include "fakes/management_routes_app.hpp"
#include "project_fixture.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

// The sandboxes use different versions, so a mix-up shows in both the Java path and the server
// home given to the wrapper.
class ProjectGradle : public ProjectFixture {
 protected:
  ProjectGradle() {
    makeSandbox("alpha", "7.0.0");
    makeSandbox("beta", "7.1.0");
    link("alpha");
  }

  // Builds the expected arguments in the order the tool passes them. For build, beta and 7.1.0 the
  // Java path lies in the 7.1.0 distribution and the server home in beta's own folder. Both paths
  // hold a blank from the fixture's home, so each must arrive as one unsplit argument.
  Arguments wrapperArguments(const std::string& task, const std::string& sandbox,
                             const std::string& version) const {
    return {task, "-Dorg.gradle.java.home=" + (distroPath(version) / "jdk").string(),
            "-Dzolt.home=" + (sandboxPath(sandbox) / "home").string()};
  }
};

TEST_F(ProjectGradle, TheWrapperRunsInTheProjectWithTheToolsEnvironmentAndStreams) {
  runner.setEnv("SOME_SETTING", "kept as it was");
  const std::pair<const char*, const char*> tasks[] = {
      {"build", "Building using sandbox 'alpha'..."},
      {"clean", "Cleaning using sandbox 'alpha'..."},
  };
  for (const auto& [task, message] : tasks) {
    RunResult result = runner.run({"project", task}, "typed by the user\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "out of gradlew\n");
    EXPECT_EQ(result.err, std::string("\n") + message + "\nerr of gradlew\n");
    FakeRun run = readFakeRun(records.path(), "gradlew");
    EXPECT_EQ(run.args, wrapperArguments(task, "alpha", "7.0.0"));
    // The working directory is compared with the canonical path, since the system reports it with
    // symbolic links resolved.
    EXPECT_EQ(run.cwd, realProject());
    EXPECT_EQ(run.input, "typed by the user\n");
    EXPECT_EQ(run.env["SOME_SETTING"], "kept as it was");
    EXPECT_EQ(run.env["HOME"], home.string());
    // The Java runtime is passed as an argument only. Counting is needed here because the brackets
    // would insert a missing name and hide the difference between unset and empty.
    EXPECT_EQ(run.env.count("JAVA_HOME"), 0u);
  }
  EXPECT_EQ(fakeRuns(records.path()), (Arguments{"gradlew", "gradlew"}));
  EXPECT_EQ(projectData(), "sandbox = \"alpha\"\n");
}

TEST_F(ProjectGradle, AFailedTaskEndsTheCommandWithTheWrappersStatus) {
  // A wrapper ended by a signal gives 128 plus the signal number, as in a shell: TERM is 15, so
  // the command ends with 143.
  const std::tuple<const char*, const char*, int> cases[] = {
      {"KOVANE_FAKE_STATUS", "3", 3},
      {"KOVANE_FAKE_STATUS", "1", 1},
      {"KOVANE_FAKE_SIGNAL", "TERM", 128 + 15},
  };
  for (const auto& [variable, value, status] : cases) {
    runner.setEnv(variable, value);
    for (const char* task : {"build", "clean"}) {
      RunResult result = runner.run({"project", task});
      EXPECT_EQ(result.status, status) << task << " " << value;
      EXPECT_EQ(result.out, "out of gradlew\n");
    }
    // Without this the status 1 of the second case would still be set when the signal case runs.
    runner.setEnv(variable, std::nullopt);
  }
}

TEST_F(ProjectGradle, AWrapperThatCannotBeStartedIsNamed) {
  // Without an execute bit the file still marks the folder as a project, but the system refuses to
  // start it.
  fs::permissions(project / "gradlew", fs::perms::owner_read | fs::perms::owner_write);
  RunResult result = runner.run({"project", "build"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(
      result.err.starts_with("\nBuilding using sandbox 'alpha'...\nCould not start process: ./gradlew "))
      << result.err;
  EXPECT_TRUE(fakeRuns(records.path()).empty());
}

// The wrapper must get beta's paths while the stored link still names alpha afterwards.
TEST_F(ProjectGradle, TheFirstArgumentPicksTheSandboxForThisRunOnly) {
  RunResult result = runner.run({"project", "build", "beta"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "\nBuilding using sandbox 'beta'...\nerr of gradlew\n");
  EXPECT_EQ(readFakeRun(records.path(), "gradlew").args, wrapperArguments("build", "beta", "7.1.0"));
  EXPECT_EQ(projectData(), "sandbox = \"alpha\"\n");
}

TEST_F(ProjectGradle, AStaleLinkIsChosenAgainAndRecorded) {
  link("deleted");
  // Answer 3 means beta. Only two sandboxes exist, so the list holds another entry too, and a
  // change to its entries or order changes this number.
  RunResult result = runner.run({"project", "clean"}, "3\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("A sandbox is required for your project, select one:"), std::string::npos);
  EXPECT_EQ(result.err, "\nProject linked to 'beta'.\nCleaning using sandbox 'beta'...\nerr of gradlew\n");
  EXPECT_EQ(projectData(), "sandbox = \"beta\"\n");
}

TEST_F(ProjectGradle, WithoutASandboxNoTaskRuns) {
  // Removing the folder drops both sandboxes, and creating it again leaves a store that is present
  // but empty. The distributions stay.
  fs::remove_all(home / ".kovane" / "sandboxes");
  fs::create_directories(home / ".kovane" / "sandboxes");
  fs::remove(project / ".kovane");
  const std::pair<const char*, const char*> tasks[] = {
      {"build", "A sandbox is required for your project, create one?"},
      {"clean", "A sandbox is required to clean the project, do you want to create one?"},
      {"deploy", "A sandbox is required to deploy the project, do you want to create one?"},
  };
  for (const auto& [task, question] : tasks) {
    RunResult result = runner.run({"project", task}, "n\n");
    // Declining is a normal end, not a failure: status 0, no error text and no wrapper run.
    EXPECT_EQ(result.status, 0) << task;
    EXPECT_NE(result.out.find(question), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
  }
  EXPECT_TRUE(fakeRuns(records.path()).empty());
  EXPECT_EQ(projectData(), "");  // created empty by the first command, and left so
}

TEST_F(ProjectGradle, OutsideAProjectNothingRuns) {
  // The link to alpha is still there, so it is the missing wrapper that makes the folder no
  // project. The status stays 0 although a message goes to the error stream.
  fs::remove(project / "gradlew");
  for (const char* task : {"build", "clean", "deploy", "install", "i", "shell"}) {
    RunResult result = runner.run({"project", task});
    EXPECT_EQ(result.status, 0) << task;
    EXPECT_EQ(result.err, "Not a valid project folder\n") << task;
  }
  EXPECT_TRUE(fakeRuns(records.path()).empty());
}

}  // namespace
}  // namespace kovane::testing

namespace kovane::testing {
namespace {

class ProjectInstall : public ProjectGradle {
 protected:
  ProjectInstall() {
    installAppRoutes(server);
    // Must match the pair the tests pass with --auth or -a.
    server.requireAuth("admin", "secret");
    runner.setEnv("KOVANE_CLI_REMOTE_URL", server.url());
    writeText(project / "old.txt", "");
  }

  // Gives one entry per install request, in the server's order. A request without a readable
  // upload gets a placeholder instead of being skipped, so the number of requests is still
  // checked.
  std::vector<std::string> uploadedNames() const {
    std::vector<std::string> names;
    for (const auto& request : server.requestsTo("/app/install")) {
      auto upload = uploadOf(request);
      names.push_back(upload ? upload->fileName : "(no single part)");
    }
    return names;
  }

  ManagementServer server;
};

TEST_F(ProjectInstall, BuildsThenUploadsTheFirstArchiveByName) {
  // The archive wanted is listed second, so taking the first one listed would upload demo-2.0.jar.
  // By name demo-1.0.jar comes first, and the .sha1 file is no archive.
  runner.setEnv("KOVANE_FAKE_JARS", "demo-2.0.jar demo-1.0.jar demo-1.0.jar.sha1");
  for (const char* name : {"install", "i"}) {
    RunResult result = runner.run({"project", name, "--auth", "admin:secret"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "out of gradlew\n");
    // The number of spinner frames depends on timing, so they are taken out before the comparison.
    EXPECT_TRUE(
        withoutSpinnerFrames(result.err)
            .starts_with("\nBuilding using sandbox 'alpha'...\nerr of gradlew\n\rInstalling...Done\n"))
        << result.err;
    EXPECT_EQ(readFakeRun(records.path(), "gradlew").args, wrapperArguments("build", "alpha", "7.0.0"));
  }
  EXPECT_EQ(uploadedNames(), (Arguments{"demo-1.0.jar", "demo-1.0.jar"}));
}

TEST_F(ProjectInstall, AFailedOrSkippedBuildStillInstallsTheArchiveThereIs) {
  fs::create_directories(project / "build" / "libs");
  writeText(project / "build" / "libs" / "earlier.jar", "from an earlier build");
  runner.setEnv("KOVANE_FAKE_STATUS", "1");
  RunResult failed = runner.run({"project", "install", "-a", "admin:secret"});
  EXPECT_EQ(failed.status, 0) << failed.err;

  // The link to alpha now leads nowhere and the no declines a replacement, so the second command
  // has no build. The single recorded wrapper run belongs to the first command, yet both upload
  // earlier.jar.
  fs::remove_all(home / ".kovane" / "sandboxes");
  fs::create_directories(home / ".kovane" / "sandboxes");
  RunResult skipped = runner.run({"project", "install", "-a", "admin:secret"}, "n\n");
  EXPECT_EQ(skipped.status, 0) << skipped.err;
  EXPECT_EQ(fakeRuns(records.path()), Arguments{"gradlew"});
  EXPECT_EQ(uploadedNames(), (Arguments{"earlier.jar", "earlier.jar"}));
}

TEST_F(ProjectInstall, WithoutAnArchiveNothingIsUploaded) {
  // The build succeeds but the fake makes no archives, so the folder itself is missing.
  RunResult noFolder = runner.run({"project", "install", "-a", "admin:secret"});
  EXPECT_EQ(noFolder.status, 1);
  EXPECT_TRUE(noFolder.err.ends_with(
      "Could not read 'build/libs' folder open build/libs: No such file or directory\n"))
      << noFolder.err;

  // The folder can now be read, which gives the other message. The ending is matched by case, so
  // DEMO.JAR does not count as an archive.
  runner.setEnv("KOVANE_FAKE_JARS", "DEMO.JAR");
  RunResult noArchive = runner.run({"project", "install", "-a", "admin:secret"});
  EXPECT_EQ(noArchive.status, 1);
  EXPECT_TRUE(noArchive.err.ends_with("err of gradlew\nCould not find file to install\n")) << noArchive.err;
  EXPECT_TRUE(server.requestsTo("/app/install").empty());
}

}  // namespace
}  // namespace kovane::testing

#include "fakes/artifact_server.hpp"

namespace kovane::testing {
namespace {

// Sandboxes and distributions made during the link's resolution, from a
// substitute artifact repository.
class ProjectLinkCreation : public ProjectFixture {
 protected:
  // No sandbox or distribution is made here, unlike in the other fixtures. The repository offers a
  // single version, and its own certificate authority file is handed to the tool through the
  // environment.
  ProjectLinkCreation() {
    repository.setVersions({"7.0.0"});
    repository.addDistribution("linux", "7.0.0");
    runner.setEnv("KOVANE_CLI_ARTIFACTS_URL", repository.url());
    runner.setEnv("CURL_CA_BUNDLE", repository.caFile().string());
  }

  ArtifactServer repository;
};

TEST_F(ProjectLinkCreation, ASandboxCreatedForTheProjectIsNamedOnceAndLinked) {
  // The three answers are yes to creating, the name demo, and entry 1 for the only version on
  // offer.
  RunResult result = runner.run({"project", "build"}, "y\ndemo\n1\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("A sandbox is required for your project, create one?"), std::string::npos)
      << result.out;
  EXPECT_TRUE(
      result.err.ends_with("\nSandbox 'demo' created.\nProject linked to 'demo'.\n"
                           "Building using sandbox 'demo'...\nerr of gradlew\n"))
      << result.err;
  EXPECT_EQ(result.err.find("created with distro"), std::string::npos) << result.err;  // not announced
  EXPECT_EQ(projectData(), "sandbox = \"demo\"\n");
  EXPECT_TRUE(fs::exists(sandboxPath("demo") / "home" / "config" / "zolt.properties"));
}

TEST_F(ProjectLinkCreation, ADistributionDownloadedForTheLinkGivesTheSandboxItsHome) {
  // Written by hand because makeSandbox would also unpack the distribution. Here the sandbox names
  // one that is absent and has no server home yet, so the build must fetch the first and then fill
  // the second, without asking.
  fs::create_directories(sandboxPath("alpha"));
  writeText(sandboxPath("alpha") / ".kovane", "distro = \"linux-sdk-7.0.0\"\n");
  link("alpha");
  RunResult result = runner.run({"project", "build"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.err.ends_with("Done\nBuilding using sandbox 'alpha'...\nerr of gradlew\n"))
      << result.err;
  EXPECT_TRUE(fs::exists(sandboxPath("alpha") / "home" / "config" / "zolt.properties"));
  EXPECT_EQ(projectData(), "sandbox = \"alpha\"\n");
}

}  // namespace
}  // namespace kovane::testing
