/*
 * Creates projects with the real binary from a small starter repository and compares the files,
 * the messages and the exit status with what is expected. The fixture offers the starter by file
 * URL, by name below a hosting folder and through a substitute marketplace, so one creation can
 * take any of these ways. Runs with piped input and runs on a pseudo-terminal share one home and
 * the same service addresses. A derived fixture puts an HTTPS server before the same repository
 * for the tests on trust and credentials. Refused creations are also checked for leaving no folder
 * behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "e2e/admin_fixture.hpp"
#include "fakes/git_http_server.hpp"
#include "fakes/market_routes.hpp"
#include "support/binary_runner.hpp"
#include "support/file_text.hpp"
#include "support/folder_entries.hpp"
#include "support/git_repository_builder.hpp"
#include "support/pty_session.hpp"
#include "support/test_certificates.hpp"
#include "support/tree_listing.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

// What the properties hold for the name com.acme.shop and version 2.0.0: the name is cut at its
// last dot into the group and the project name. The folder has no part in it.
const std::string gradleRewritten = "group = com.acme\nversion = 2.0.0\nprojectName = shop\n";

// `project create` against the starter in local bare repositories: by path,
// below the git hosting base URL as kovane/starter.git and acme/starter.git,
// and listed by the substitute marketplace.
class ProjectCreateTest : public ::testing::Test {
 protected:
  ProjectCreateTest() {
    // Holds one bare copy of the starter for each organisation, in the layout
    // <organisation>/starter.git that short repository names are resolved to.
    fs::path hosting = starter.builder.bare().parent_path() / "hosting";
    for (const char* organisation : {"kovane", "acme"}) {
      fs::create_directories(hosting / organisation);
      starter.builder.git({"clone", "-q", "--bare", starter.builder.work().string(),
                           (hosting / organisation / "starter.git").string()});
    }
    // The versions are set so that simple choices go wrong: 2.0.0 is the newest but fits only
    // 6.15.0, and 1.0.0 fits the highest 7.x release but is older than 1.1.0. "Other" has no
    // versions and an address that leads nowhere; it is there to be listed.
    installMarketRoute(market, {{"Web starter",
                                 starter.builder.fileUrl(),
                                 {{"1.1.0", {"7.0.0"}, starter.commits.at("v1.1.0")},
                                  {"1.0.0", {"7.1.0"}, starter.commits.at("v1.0.0")},
                                  {"2.0.0", {"6.15.0"}, starter.commits.at("v1.2.0")}}},
                                {"Other", "file:///nowhere.git", {}}});
    // Kept in a member as well as set on the runner, because a terminal session is given an
    // environment of its own. The hosting address ends in a slash, since the repository path is
    // put right behind it.
    environment = {{"KOVANE_CLI_MARKET_URL", marketUrl(market)},
                   {"KOVANE_CLI_GIT_URL", "file://" + hosting.string() + "/"}};
    for (const auto& [name, value] : environment) runner.setEnv(name, value);
  }

  fs::path project(const std::string& name = "shop") const { return runner.home() / name; }
  // `input` is what the command reads in place of a terminal, one line for each answer.
  RunResult create(std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.begin(), {"project", "create"});
    return runner.run(args, input);
  }
  std::unique_ptr<PtySession> onTerminal(std::vector<std::string> args) {
    args.insert(args.begin(), {"project", "create"});
    // Only the default variables and those in `environment` reach the session. A variable that a
    // test sets on the runner has no effect here.
    PtySession::Environment variables = PtySession::defaultEnvironment(runner.home());
    for (const auto& [name, value] : environment) variables[name] = value;
    return std::make_unique<PtySession>(KOVANE_BINARY, args, variables, runner.home());
  }
  // The names at the top of the created project.
  std::vector<std::string> topLevel(const fs::path& folder) const { return entriesOf(folder); }

  // The starter and the marketplace are complete before the constructor's body runs, which reads
  // commits and addresses from them.
  StarterRepository starter;
  ManagementServer market;
  BinaryRunner runner;
  std::map<std::string, std::string> environment;
};

TEST_F(ProjectCreateTest, FromFlagsTheStarterBecomesTheProject) {
  RunResult result = create({"com.acme.shop", "-r", starter.builder.fileUrl(), "-d", "shop", "-v", "2.0.0"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.err.starts_with("\n\nInitializing project...\n")) << result.err;
  EXPECT_NE(result.err.find("Project created in '" + project().string() + "'\n\n"), std::string::npos)
      << result.err;
  // A repository given with -r makes the list of starters needless, so the marketplace must not be
  // asked.
  EXPECT_TRUE(market.requestsTo(marketPath).empty());

  // The link to a sandbox was declined: the project data file stays empty.
  EXPECT_EQ(topLevel(project()),
            (std::vector<std::string>{".kovane", "docs", "gradle.properties", "gradlew", "src"}));
  // Present but empty: the file marks the folder as a project, and a link to a sandbox would add
  // text to it.
  EXPECT_EQ(readText(project() / ".kovane"), "");
  EXPECT_EQ(readText(project() / "docs" / "README.md"), "Nested notes\n");
  EXPECT_EQ(readText(project() / "src" / "version.txt"), "1.2.0\n");
  EXPECT_EQ(readText(project() / "gradle.properties"), gradleRewritten);
  // The wrapper script has to stay executable, or the new project could not be built with it.
  EXPECT_NE(fs::status(project() / "gradlew").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(ProjectCreateTest, ADryRunShowsTheFilesAndThePropertiesDiffAndWritesNothing) {
  runner.run({"sandbox", "list"});  // makes the store's folders and the running-sandbox record
  // Taken after the first command, so what an ordinary run creates in the home is already in the
  // listing and only the dry run's own traces would differ.
  const std::string before = treeListing(runner.home());
  RunResult result =
      create({"com.acme.shop", "-r", starter.builder.fileUrl(), "-d", "shop", "-v", "2.0.0", "--dry-run"});
  EXPECT_EQ(result.status, 0) << result.err;
  // The whole output is compared, so a file that the list should not name fails as much as a
  // missing one. Each changed property gives its old line and then its new one.
  EXPECT_EQ(result.out, "Would create the project in '" + project().string() +
                            "' with these files:\n  docs/README.md\n  gradle.properties\n  gradlew\n"
                            "  src/version.txt\nWould change these lines of gradle.properties:\n"
                            "-group = old.group\n+group = com.acme\n-version = 0.0.1\n+version = 2.0.0\n"
                            "-projectName = old\n+projectName = shop\n");
  EXPECT_EQ(treeListing(runner.home()), before);
  EXPECT_FALSE(fs::exists(project()));

  runner.setEnv("KOVANE_CLI_OUTPUT", "json");
  RunResult json =
      create({"com.acme.shop", "-r", starter.builder.fileUrl(), "-d", "shop", "-v", "2.0.0", "--dry-run"});
  EXPECT_EQ(json.status, 0) << json.err;
  nlohmann::json plan = nlohmann::json::parse(json.out);
  EXPECT_EQ(plan["folder"], project().string());
  // Programs get the lines as pairs, without the signs that the text form puts in front.
  EXPECT_EQ(plan["gradleProperties"][0],
            (nlohmann::json{{"old", "group = old.group"}, {"new", "group = com.acme"}}));
  EXPECT_EQ(treeListing(runner.home()), before);
}

TEST_F(ProjectCreateTest, RepositoryNamesResolveBelowTheGitHostingBaseUrl) {
  // A name without a slash belongs to the organisation kovane, so "starter" becomes
  // kovane/starter.git; with a slash it is taken as given, as in acme/starter.git.
  for (const char* repository : {"starter", "acme/starter"}) {
    // The first letter tells the two repositories apart and gives each its own folder: "starter"
    // goes to from-name, "acme/starter" to from-pair.
    std::string destination = std::string("from-") + (repository[0] == 'a' ? "pair" : "name");
    RunResult result = create({"com.acme.shop", "-r", repository, "-d", destination, "-v", "2.0.0"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readText(project(destination) / "src" / "version.txt"), "1.2.0\n") << repository;
  }
  RunResult missing = create({"com.acme.shop", "-r", "absent", "-d", "gone", "-v", "2.0.0"});
  EXPECT_EQ(missing.status, 1);
  // The message carries the resolved address, which lets the user see where a short name was
  // looked for.
  EXPECT_NE(missing.err.find("Could not connect to a remote repository '" +
                             environment["KOVANE_CLI_GIT_URL"] + "kovane/absent.git "),
            std::string::npos)
      << missing.err;
  EXPECT_TRUE(market.requestsTo(marketPath).empty());
}

TEST_F(ProjectCreateTest, TheCheckOutTakesTheCommitElseTheBranchElseMaster) {
  struct Case {
    std::vector<std::string> flags;
    std::string version;  // of src/version.txt; empty: the creation fails
    bool feature;
  };
  // Only a full hash counts as a commit. It wins over a branch given beside it; its first 10
  // digits do not count, so that row falls back to the branch. A tag name is no commit either, and
  // with no branch to turn to the check-out tries master, which the starter does not have, as its
  // main branch has another name.
  const Case cases[] = {
      {{"-c", starter.commits.at("v1.0.0")}, "1.0.0\n", false},
      {{"-c", starter.commits.at("v1.0.0"), "-b", "feature"}, "1.0.0\n", false},
      {{"-b", "feature"}, "1.1.0\n", true},
      {{"-c", starter.commits.at("v1.0.0").substr(0, 10), "-b", "feature"}, "1.1.0\n", true},
      {{"-c", "v1.0.0"}, "", false},
      {{"-b", "missing"}, "", false},
  };
  int index = 0;
  for (const Case& c : cases) {
    std::string destination = "case" + std::to_string(index++);
    std::vector<std::string> args{"com.acme.shop", "-r", starter.builder.fileUrl(), "-d", destination, "-v",
                                  "1.0.0"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    RunResult result = create(args);
    if (c.version.empty()) {
      EXPECT_EQ(result.status, 1) << destination;
      // The message names both values, and the one not given stays empty: "hash 'v1.0.0' or branch
      // ''" for the tag, "hash '' or branch 'missing'" for the branch.
      EXPECT_TRUE(result.err.ends_with("' or branch '" + (c.flags[0] == "-b" ? c.flags[1] : std::string{}) +
                                       "' reference 'refs/heads/master' not found\n"))
          << result.err;
      EXPECT_NE(
          result.err.find("Could not checkout hash '" + (c.flags[0] == "-c" ? c.flags[1] : std::string{})),
          std::string::npos);
      EXPECT_FALSE(fs::exists(project(destination))) << destination;
    } else {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(readText(project(destination) / "src" / "version.txt"), c.version) << destination;
      // feature.txt exists only on the feature branch, so it tells that branch from a commit that
      // holds the same version text.
      EXPECT_EQ(fs::exists(project(destination) / "src" / "feature.txt"), c.feature) << destination;
    }
  }
}

TEST_F(ProjectCreateTest, AFailedCreationLeavesNothingAndCanBeRunAgain) {
  std::vector<std::string> args{
      "com.acme.shop", "-r", starter.builder.fileUrl(), "-d", "deep/shop", "-v", "2.0.0", "-b", "missing"};
  RunResult failed = create(args);
  EXPECT_EQ(failed.status, 1);
  // The parent folder was made by the command too, so it has to go along with the project.
  EXPECT_FALSE(fs::exists(project("deep")));
  // Drops "-b" and "missing" from the end and leaves the rest as it was, so the second run meets
  // the same destination.
  args.resize(args.size() - 2);
  RunResult again = create(args);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(readText(project("deep/shop") / "gradle.properties"), gradleRewritten);
}

// The starter's files reach the project byte for byte as git would write them:
// line endings converted and `ident` expanded exactly where the starter's
// attributes, the user's attributes or the user's core.autocrlf ask for it.
TEST(ProjectCreateFilesTest, LineEndingsAndIdentsAreConvertedExactlyWhereAttributesOrSettingsSay) {
  using Setup = std::function<void(GitRepositoryBuilder&)>;
  // A row changes the starter, the user's files or the flags; `expected` holds only the files
  // worth a look in that row.
  struct Case {
    const char* name;
    Setup starter;
    std::map<std::string, std::string> homeFiles;
    std::vector<std::string> flags;
    std::map<std::string, std::string> expected;  // path in the project: bytes, "$Id" for an expanded ident
  };
  auto none = [](GitRepositoryBuilder&) {};
  // mixed.txt has one line end of each kind, which shows whether a conversion touches a file that
  // already holds a carriage return. The ident in id.md is unexpanded, as git stores it.
  const std::map<std::string, std::string> asCommitted{
      {"src/plain.txt", "one\ntwo\n"}, {"src/mixed.txt", "one\r\ntwo\n"}, {"docs/id.md", "$Id$\n"}};
  // The two ways to CRLF differ on mixed.txt. An attribute that calls it text converts the
  // remaining line end, while core.autocrlf leaves a file alone that was committed with a carriage
  // return. core.autocrlf also reaches id.md but expands no ident, as only the attribute does
  // that.
  const Case cases[] = {
      {"nothing asks for a conversion", none, {}, {}, asCommitted},
      {"core.autocrlf false", none, {{".gitconfig", "[core]\n\tautocrlf = false\n"}}, {}, asCommitted},
      {"the starter's attributes",
       [](GitRepositoryBuilder& b) {
         // The second attributes file lies in the folder it governs, so files below the top have
         // to be honoured too.
         b.write(".gitattributes", "*.txt text eol=crlf\n");
         b.write("docs/.gitattributes", "*.md ident\n");
       },
       {},
       {},
       {{"src/plain.txt", "one\r\ntwo\r\n"}, {"src/mixed.txt", "one\r\ntwo\r\n"}, {"docs/id.md", "$Id"}}},
      {"the user's core.autocrlf",
       none,
       {{".gitconfig", "[core]\n\tautocrlf = true\n"}},
       {},
       {{"src/plain.txt", "one\r\ntwo\r\n"}, {"src/mixed.txt", "one\r\ntwo\n"}, {"docs/id.md", "$Id$\r\n"}}},
      {"the user's attributes",
       none,
       {{".config/git/attributes", "*.txt text eol=crlf\n*.md ident\n"}},
       {},
       {{"src/plain.txt", "one\r\ntwo\r\n"}, {"src/mixed.txt", "one\r\ntwo\r\n"}, {"docs/id.md", "$Id"}}},
      {"attributes on the branch checked out after the clone",
       [](GitRepositoryBuilder& b) {
         // Committed before the branch is made, so main keeps a state without any attributes.
         b.commit("plain");
         b.branch("feature");
         b.write(".gitattributes", "*.txt text eol=crlf\n");
         b.write("src/new.txt", "three\nfour\n");
         // Whether `git add` hashes an unchanged file again under the new
         // attributes depends on whether its index entry is racily clean (written
         // in the same second as the index): renormalized, the branch holds
         // mixed.txt converted, however long the commits above took.
         b.git({"add", "--renormalize", "."});
         b.commit("attributes");
         // Back on main, the clone first writes its files without attributes. They come into force
         // only with the check-out of feature, which has to convert both the new file and the one
         // already there.
         b.switchTo("main");
       },
       {},
       {"-b", "feature"},
       {{"src/new.txt", "three\r\nfour\r\n"}, {"src/mixed.txt", "one\r\ntwo\r\n"}}},
  };
  int index = 0;
  for (const Case& c : cases) {
    GitRepositoryBuilder starter;
    starter.write("gradle.properties", "group = old\nversion = 0.0.1\nprojectName = old\n");
    for (const auto& [path, text] : asCommitted) starter.write(path, text);
    c.starter(starter);
    starter.commit("starter");
    starter.publish();
    // A new home for each row, so the git settings of one row cannot reach the next.
    BinaryRunner runner;
    for (const auto& [path, text] : c.homeFiles) {
      // The user's attributes lie two folders down, in .config/git, which a new home does not
      // have.
      fs::create_directories((runner.home() / path).parent_path());
      writeText(runner.home() / path, text);
    }
    std::string destination = "project" + std::to_string(index++);
    std::vector<std::string> args{"project",   "create", "com.acme.shop", "-r", starter.fileUrl(), "-d",
                                  destination, "-v",     "1.0.0"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    RunResult result = runner.run(args);
    ASSERT_EQ(result.status, 0) << c.name << ": " << result.err;
    for (const auto& [path, bytes] : c.expected) {
      std::string written = readText(runner.home() / destination / path);
      if (bytes == "$Id") {
        // An ident expands to the hash of the file's blob, so it is asked from the starter and not
        // written into the table. The output ends in a line break, which taking 40 characters cuts
        // off.
        std::string blob = starter.git({"rev-parse", "HEAD:" + path});
        EXPECT_EQ(written, "$Id: " + blob.substr(0, 40) + " $\n") << c.name << ": " << path;
      } else {
        EXPECT_EQ(written, bytes) << c.name << ": " << path;
      }
    }
  }
}

TEST_F(ProjectCreateTest, RefusedArgumentsAreAskedForAgain) {
  // Makes the destination of the flag refusable.
  fs::create_directories(project("taken"));
  // The lines answer the questions in turn. "ab" is too short and gets com.acme.shop; the folder
  // "taken" is refused from the flag and once more from the input before "shop" is accepted; "1.x"
  // is no version, and the empty line takes the default, 1.0.0-SNAPSHOT.
  RunResult result = create({"ab", "-r", starter.builder.fileUrl(), "-d", "taken", "-v", "1.x"},
                            "com.acme.shop\ntaken\nshop\n\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Destination folder 'taken' already exists: "), std::string::npos) << result.out;
  EXPECT_EQ(readText(project() / "gradle.properties"),
            "group = com.acme\nversion = 1.0.0-SNAPSHOT\nprojectName = shop\n");
}

TEST_F(ProjectCreateTest, AnUnreachableMarketplaceLeavesTheCustomRepository) {
  // Port 1 on the loopback address refuses the connection at once where nothing listens, so the
  // test needs no timeout.
  runner.setEnv("KOVANE_CLI_MARKET_URL", "http://127.0.0.1:1/api/graphql");
  // Without starters to list, the choice 1 is the custom repository, and the next line names it.
  RunResult result = create({"com.acme.shop", "-d", "shop", "-v", "2.0.0"}, "1\nacme/starter\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("Error, check your internet connection.\n"), std::string::npos) << result.err;
  EXPECT_EQ(readText(project() / "src" / "version.txt"), "1.2.0\n");
}

TEST_F(ProjectCreateTest, ACatalogueLongerThanSixteenMebibytesIsRefused) {
  // A catalogue is some kilobytes: one of 17 MiB is no catalogue, declared or not.
  const std::string padding(17 << 20, ' ');
  // A chunked answer declares no length, so the limit has to be noticed while reading; the other
  // answer can be refused by its header alone. The padding is blanks, which JSON allows, so the
  // length is the only thing wrong with it.
  for (bool chunked : {false, true}) {
    Reply reply = Reply::raw(200, "{\"data\":{}}" + padding, "application/json");
    reply.chunked = chunked;
    market.on("POST", marketPath, reply);
    RunResult result = create({"com.acme.shop", "-d", "shop", "-v", "2.0.0"}, "1\nacme/starter\n");
    // Unlike an unreachable marketplace, this ends the command: the input that would choose the
    // custom repository is there but goes unused.
    EXPECT_EQ(result.status, 1) << chunked;
    // The body is the 11 characters of {"data":{}} and 17 << 20 blanks, so the declared length is
    // 17825792 + 11 = 17825803 bytes.
    const std::string expected =
        "Refusing the answer of POST " + marketUrl(market) +
        (chunked ? ": it is longer than 16 MiB\n"
                 : ": it declares " + std::to_string(padding.size() + 11) + " bytes, longer than 16 MiB\n");
    EXPECT_TRUE(result.err.ends_with(expected)) << result.err;
    EXPECT_FALSE(fs::exists(project()));
  }
}

TEST_F(ProjectCreateTest, WithoutInputAMissingValueEndsTheCommandBeforeAnythingIsDone) {
  runner.setEnv("KOVANE_CLI_NO_INPUT", "1");
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  // The first three rows each leave out one value and expect the message to name the flag or
  // argument that would give it.
  const Case cases[] = {
      {{"com.acme.shop", "-d", "shop", "-v", "2.0.0"},
       "Cannot ask \"Starter\" with KOVANE_CLI_NO_INPUT set: give -r instead\n"},
      {{"-r", "acme/starter", "-d", "shop", "-v", "2.0.0"},
       "Cannot ask \"Project name\" with KOVANE_CLI_NO_INPUT set: give the first argument instead\n"},
      {{"com.acme.shop", "-r", "acme/starter", "-v", "2.0.0"},
       "Cannot ask \"Destination folder\" with KOVANE_CLI_NO_INPUT set: give -d instead\n"},
      // Values given but refused: their checks' complaints, not the questions, which they answered.
      {{"ab", "-r", "acme/starter", "-d", "shop", "-v", "2.0.0"},
       "Cannot ask \"Name 'ab' is not valid. Use at least 3 lowercase letters, digits or dot (.) symbols\" "
       "with KOVANE_CLI_NO_INPUT set: give the first argument instead\n"},
      {{"com.acme.shop", "-r", "acme/starter", "-d", "s", "-v", "2.0.0"},
       "Cannot ask \"Destination folder must be at least 2 characters long\" with KOVANE_CLI_NO_INPUT set: "
       "give -d instead\n"},
      {{"com.acme.shop", "-r", "acme/starter", "-d", "shop", "-v", "two"},
       "Cannot ask \"Version 'two' is not valid\" with KOVANE_CLI_NO_INPUT set: give -v instead\n"},
  };
  for (const Case& c : cases) {
    RunResult result = create(c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.ends_with(c.line)) << result.err;
  }
  // Holds for the first row too, which gives no repository: the command stops before it asks for
  // the list it could not let anyone choose from.
  EXPECT_TRUE(market.requestsTo(marketPath).empty());
  EXPECT_FALSE(fs::exists(project()));
}

TEST_F(ProjectCreateTest, WithoutInputTheProjectIsLeftUnlinkedForTheNextProjectCommandToLink) {
  runner.setEnv("KOVANE_CLI_NO_INPUT", "1");
  // Whether sandboxes exist or not, linking would ask which one.
  for (bool withSandbox : {false, true}) {
    SCOPED_TRACE(withSandbox ? "a sandbox exists" : "no sandbox exists");
    if (withSandbox) {
      // The sandbox is made by hand, as a folder with a data file that names its distro, so no
      // distro has to be installed.
      fs::create_directories(runner.home() / ".kovane" / "sandboxes" / "box1");
      writeText(runner.home() / ".kovane" / "sandboxes" / "box1" / ".kovane",
                "distro = \"linux-sdk-7.0.0\"\n");
    }
    // Both passes share one home, so the second project needs a name of its own.
    const std::string name = withSandbox ? "linked" : "shop";
    RunResult result = create({"com.acme.shop", "-r", "acme/starter", "-d", name, "-v", "2.0.0"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(
        result.err.ends_with("Project created in '" + project(name).string() +
                             "'\n\n"
                             "Project not linked to a sandbox (KOVANE_CLI_NO_INPUT set): link it with "
                             "'kovane project sandbox NAME'\n"))
        << result.err;
    // Also holds for the folder "linked", where projectName is still shop.
    EXPECT_EQ(readText(project(name) / "gradle.properties"), gradleRewritten);
    // A link would be written to this file, so the word must be absent even when there is a
    // sandbox to link to.
    EXPECT_EQ(readText(project(name) / ".kovane").find("sandbox"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(runner.home() / ".kovane" / "sandboxes" / "Sandbox1"));
}

TEST_F(ProjectCreateTest, OnATerminalAStarterIsPickedAndItsNewest7CompatibleVersionCheckedOut) {
  auto session = onTerminal({});
  // Each key is sent only once its question is on the screen. "Other" is the last row of the list,
  // so waiting for it makes sure the list is drawn before a choice is sent.
  ASSERT_TRUE(session->waitFor("Starter")) << session->output();
  ASSERT_TRUE(session->waitFor("Custom repo"));
  ASSERT_TRUE(session->waitFor("Other"));
  session->send("\r");  // the default: the first starter
  ASSERT_TRUE(session->waitFor("Project name"));
  session->send("com.acme.shop\r");
  // The suggested folder is the last part of the project name, so com.acme.shop offers "shop", and
  // a bare return accepts it.
  ASSERT_TRUE(session->waitFor("(shop)"));
  session->send("\r");
  ASSERT_TRUE(session->waitFor("(1.0.0-SNAPSHOT)"));
  session->send("2.0.0\r");
  // Progress and results go to the error stream and questions to the output, so the two are waited
  // for separately.
  ASSERT_TRUE(session->waitForError("Project created in '" + project().string() + "'\n\n"))
      << session->error();
  ASSERT_TRUE(session->waitFor("create one?"));
  session->send("n\r");
  EXPECT_EQ(session->wait(), 0) << session->error();
  // How many frames the spinner draws depends on the time the answer takes, so they are taken out
  // before comparing.
  EXPECT_NE(withoutSpinnerFrames(session->error()).find("\rLoading starters from kovane market...Done.\n"),
            std::string::npos)
      << session->error();
  // The marketplace's 2.0.0 is passed over because it fits only 6.15.0; of the two that fit a 7.x
  // release, 1.1.0 is the newer.
  EXPECT_EQ(readText(project() / "src" / "version.txt"), "1.1.0\n");
  EXPECT_EQ(readText(project() / "gradle.properties"), gradleRewritten);
}

TEST_F(ProjectCreateTest, OnATerminalACustomRepositoryIsTyped) {
  auto session = onTerminal({"com.acme.shop", "-d", "shop", "-v", "2.0.0"});
  ASSERT_TRUE(session->waitFor("Other"));
  session->send("\x1b[A");  // from the default, up to "Custom repo"
  session->send("\r");
  ASSERT_TRUE(session->waitFor("Custom repository"));
  // Two letters are refused although something was typed, and the question comes again in the same
  // session.
  session->send("ab\r");
  ASSERT_TRUE(session->waitFor("Repository name can not be empty"));
  session->send("acme/starter\r");
  ASSERT_TRUE(session->waitForError("Project created in"));
  ASSERT_TRUE(session->waitFor("create one?"));
  session->send("n\r");
  EXPECT_EQ(session->wait(), 0) << session->error();
  EXPECT_EQ(readText(project() / "src" / "version.txt"), "1.2.0\n");
}

TEST_F(ProjectCreateTest, AnInterruptedStarterSelectionEndsTheCommand) {
  auto session = onTerminal({});
  ASSERT_TRUE(session->waitFor("Other"));
  // The byte a terminal sends for Ctrl-C.
  session->send("\x03");
  EXPECT_EQ(session->wait(), 1);
  // One blank or two before the word are both accepted.
  EXPECT_TRUE(session->error().ends_with("Starter select error:  interrupt\n") ||
              session->error().ends_with("Starter select error: interrupt\n"))
      << session->error();
}

// The starter served over smart HTTP on TLS, with a certificate authority of the test's own.
class ProjectCreateOverHttpsTest : public ProjectCreateTest {
 protected:
  // Set when both members exist, since the file's path comes from the certificates.
  ProjectCreateOverHttpsTest() { runner.setEnv("SSL_CERT_FILE", certificates.authorityFile().string()); }
  TestCertificates certificates;
  // Has to be declared after the certificates it is built with, as members are made in the order
  // of their declaration. The starter belongs to the base class and is ready before both.
  GitHttpServer server{starter.builder.bare().parent_path(), certificates};
};

TEST_F(ProjectCreateOverHttpsTest, ClonesTrustingTheChosenAuthority) {
  RunResult result = create(
      {"com.acme.shop", "-r", server.url("starter.git"), "-d", "shop", "-v", "2.0.0", "-b", "feature"});
  EXPECT_EQ(result.status, 0) << result.err;
  // This file is on the feature branch alone, so its presence shows that the branch came over the
  // connection as well.
  EXPECT_EQ(readText(project() / "src" / "feature.txt"), "feature\n");
  EXPECT_EQ(readText(project() / "gradle.properties"), gradleRewritten);
}

TEST_F(ProjectCreateOverHttpsTest, AnUntrustedServerIsRefusedAndNothingIsLeft) {
  // Without the variable the test's own authority is unknown to the command, while server and
  // address stay as in the test above.
  runner.setEnv("SSL_CERT_FILE", std::nullopt);
  RunResult result = create({"com.acme.shop", "-r", server.url("starter.git"), "-d", "shop", "-v", "2.0.0"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("Could not connect to a remote repository '" + server.url("starter.git") + " "),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(fs::exists(project()));
}

TEST_F(ProjectCreateOverHttpsTest, CredentialsReachOnlyTheChallengeAndAreKeptNowhere) {
  server.requireAuth("dev", "s3cret");
  RunResult result = create({"com.acme.shop", "-r", server.url("starter.git"), "-d", "shop", "-v", "2.0.0",
                             "--auth", "dev:s3cret", "-b", "feature"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err.find("s3cret"), std::string::npos);
  EXPECT_EQ(result.out.find("s3cret"), std::string::npos);
  // Reads everything below the project, including files the starter did not bring.
  for (const auto& entry : fs::recursive_directory_iterator(project())) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(readText(entry.path()).find("s3cret"), std::string::npos) << entry.path();
  }
  // The login belongs in a header; in the address it would end up in the server's logs.
  for (const auto& seen : server.requests()) EXPECT_EQ(seen.target.find("s3cret"), std::string::npos);
  EXPECT_EQ(readText(project() / "src" / "feature.txt"), "feature\n");

  RunResult refused = create({"com.acme.shop", "-r", server.url("starter.git"), "-d", "other", "-v", "2.0.0",
                              "--auth", "dev:wrong"});
  EXPECT_EQ(refused.status, 1);
  // A refused password must not come back in the message either.
  EXPECT_EQ(refused.err.find("wrong"), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(project("other")));
}

TEST_F(ProjectCreateOverHttpsTest, AMalformedAuthFlagIsAskedForBeforeCloning) {
  server.requireAuth("dev", "s3cret");
  // The session is built here and not by onTerminal, because it needs the certificate variable,
  // which onTerminal does not pass on.
  PtySession::Environment variables = PtySession::defaultEnvironment(runner.home());
  variables["SSL_CERT_FILE"] = certificates.authorityFile().string();
  PtySession session(KOVANE_BINARY,
                     {"project", "create", "com.acme.shop", "-r", server.url("starter.git"), "-d", "shop",
                      "-v", "2.0.0", "--auth", "devs3cret"},
                     variables, runner.home());
  ASSERT_TRUE(session.waitForError("Authentication token must have the format <user>:<password>: "))
      << session.error();
  // The shape of the login is checked first, so by the time of this question the server has not
  // heard from the command.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(fs::exists(project()));
  // The flag's value is blanked in the argument list that other users can read.
  std::ifstream arguments("/proc/" + std::to_string(session.pid()) + "/cmdline", std::ios::binary);
  // The arguments in this file are parted by null bytes, which a string read through iterators
  // keeps, so find looks through all of them. The process has to be alive for this, and it is, as
  // it waits for the answer sent below.
  std::string commandLine((std::istreambuf_iterator<char>(arguments)), std::istreambuf_iterator<char>());
  // Shows that the argument list was really read; with an empty text the next check would pass
  // without proving anything.
  EXPECT_NE(commandLine.find("--auth"), std::string::npos);
  EXPECT_EQ(commandLine.find("devs3cret"), std::string::npos);
  session.send("dev:s3cret\r");
  ASSERT_TRUE(session.waitForError("Project created in"));
  ASSERT_TRUE(session.waitFor("create one?"));
  session.send("n\r");
  EXPECT_EQ(session.wait(), 0) << session.error();
  // The terminal would normally echo what is typed, so this holds only if the question turns the
  // echo off.
  EXPECT_EQ(session.output().find("s3cret"), std::string::npos);
}

}  // namespace
}  // namespace kovane::testing
