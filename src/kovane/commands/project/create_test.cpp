/*
 * Tests project creation from the single questions up to a failed run. Answers are scripted as
 * terminal lines before the call, and a blank line accepts the default. One fixture holds the
 * context and options, a second adds a local market server for the starter menu, and a third
 * replaces git with a fake client whose clone and checkout can be made to fail.
 */
#include "kovane/commands/project/create.hpp"

#include <gtest/gtest.h>

#include "fakes/market_routes.hpp"
#include "kovane/http/curl_http_client.hpp"
#include "support/expect_exit.hpp"
#include "support/file_text.hpp"
#include "support/test_context.hpp"

namespace kovane::commands::project {
namespace {

TEST(RepositoryUrl, FollowsTheThreeRulesInOrder) {
  struct Case {
    std::string text, url;
  };
  // The https, file and ssh rows contain slashes as well, so they would fail if "/" were tested
  // before "://".
  const Case cases[] = {
      {"starter-web", "https://git.example/kovane/starter-web.git"},
      {"org/repo", "https://git.example/org/repo.git"},
      {"https://other.example/a/b", "https://other.example/a/b"},
      {"file:///srv/repo.git", "file:///srv/repo.git"},
      {"ssh://host/org/repo", "ssh://host/org/repo"},
  };
  for (const Case& c : cases) EXPECT_EQ(repositoryUrl(c.text, "https://git.example/"), c.url) << c.text;
}

class CreateInputsTest : public ::testing::Test {
 protected:
  // Answers typed on plain lines.
  void answer(std::string lines) { test.terminal.setInput(std::move(lines)); }
  testing::TestContext test;
  CreateOptions options;
};

TEST_F(CreateInputsTest, AProjectNameNeedsThreeLowerCaseLettersDigitsOrDots) {
  struct Case {
    std::string name;
    bool accepted;
  };
  // The last name ends in an accented letter, two UTF-8 bytes that both fall outside the accepted
  // ranges.
  const Case cases[] = {
      {"abc", true},  {"com.kovane.app.x", true}, {"a.1", true},     {"ab", false},
      {"Abc", false}, {"my-app", false},          {"my app", false}, {"caf\xc3\xa9", false}};
  for (const Case& c : cases) {
    // As the argument: accepted without a question, else the default is offered.
    testing::TestContext given;
    // The blank line is needed only when the name is refused and the question appears; it then
    // picks the default, which is why refused rows expect that name.
    given.terminal.setInput("\n");
    options.name = c.name;
    EXPECT_EQ(ensureNameArg(given.context(), options), c.accepted ? c.name : "com.kovane.app.mytest")
        << c.name;
    EXPECT_EQ(given.terminal.combined().find("Project name (com.kovane.app.mytest)") != std::string::npos,
              !c.accepted);
    // As an answer: refused with the reason.
    testing::TestContext typed;
    // A refused name uses up the first line, and the blank one that follows ends the question with
    // the default.
    typed.terminal.setInput(c.name + "\n\n");
    // The options are shared by both halves, and a name left in them would be used as the argument
    // instead of the typed answer.
    options.name.clear();
    EXPECT_EQ(ensureNameArg(typed.context(), options), c.accepted ? c.name : "com.kovane.app.mytest")
        << c.name;
    bool refused =
        typed.terminal.combined().find("Name '" + c.name +
                                       "' is not valid. Use at least 3 lowercase letters, digits or "
                                       "dot (.) symbols: ") != std::string::npos;
    EXPECT_EQ(refused, !c.accepted) << typed.terminal.combined();
  }
}

TEST_F(CreateInputsTest, TheDestinationOfferedIsTheNamesLastPart) {
  struct Case {
    std::string name, offered;
  };
  const Case cases[] = {{"com.kovane.app.mytest", "mytest"}, {"plain", "plain"}};
  for (const Case& c : cases) {
    testing::TestContext fresh;
    fresh.terminal.setInput("\n");
    EXPECT_EQ(ensureDestination(fresh.context(), options, c.name), c.offered);
  }
}

// Four answers are refused for different reasons: a folder that exists, one character after
// trimming, a link leading nowhere, and a path below a regular file. "fresh/below" passes although
// "fresh" is missing too, since missing parents are allowed.
TEST_F(CreateInputsTest, ADestinationMustBeNewAndAtLeastTwoCharactersLong) {
  std::filesystem::create_directories(test.paths.currentFolder() / "taken");
  std::filesystem::create_symlink("nowhere", test.paths.currentFolder() / "dangling");
  testing::writeText(test.paths.currentFolder() / "file", "");
  answer("taken\n a \ndangling\nfile/below\nfresh/below\n");
  EXPECT_EQ(ensureDestination(test.context(), options, "com.x"), "fresh/below");
  std::string shown = test.terminal.combined();
  for (const char* refusal :
       {"Destination folder 'taken' already exists: ",
        "Destination folder must be at least 2 characters long: ",
        "Destination folder 'dangling' already exists: ", "Folder 'file/below' could not be created: "})
    EXPECT_NE(shown.find(refusal), std::string::npos) << refusal << "\n" << shown;
}

TEST_F(CreateInputsTest, TheVersionMustBeASemanticVersion) {
  // "1.x" is refused and the blank line takes the default.
  answer("1.x\n\n");
  EXPECT_EQ(ensureVersion(test.context(), options), "1.0.0-SNAPSHOT");
  EXPECT_NE(test.terminal.combined().find("Version '1.x' is not valid: "), std::string::npos);
  // A leading "v", only two numbers, a pre-release and a build part are all accepted, and the text
  // comes back unchanged.
  options.version = "v2.1-rc.1+b";
  EXPECT_EQ(ensureVersion(test.context(), options), "v2.1-rc.1+b");
}

// With no input left, the destination has neither a value nor a name to derive a default from, and
// the version keeps its refused "bad". Both must end with status 1 instead of returning the
// refused value.
TEST_F(CreateInputsTest, AnAbandonedQuestionEndsTheCreation) {
  answer("");
  EXPECT_EQ(testing::exitOf([&] { ensureDestination(test.context(), options, ""); }).status(), 1);
  options.version = "bad";
  EXPECT_EQ(testing::exitOf([&] { ensureVersion(test.context(), options); }).status(), 1);
}

class RepositoryChoiceTest : public CreateInputsTest {
 protected:
  // Installs a real HTTP client, so the catalogue is fetched from the local server. Web's highest
  // version, 2.0.0, lists only 6.0.0, so the newest one that fits 7 is 1.2.0 with the hash "new".
  // Bare has no fitting version at all.
  RepositoryChoiceTest() {
    test.http = std::make_unique<http::CurlHttpClient>(test.environment);
    test.environment.set("KOVANE_CLI_MARKET_URL", testing::marketUrl(server));
    test.environment.set("KOVANE_CLI_GIT_URL", "https://git.example/");
    testing::installMarketRoute(
        server, {{"Web",
                  "https://git.example/web.git",
                  {{"1.0.0", {"7.0.0"}, "old"}, {"1.2.0", {"7.1.0"}, "new"}, {"2.0.0", {"6.0.0"}, "six"}}},
                 {"Bare", "https://git.example/bare.git", {{"1.0.0", {"6.15.0"}, "six"}}}});
  }
  testing::ManagementServer server;
};

TEST_F(RepositoryChoiceTest, AStarterGivesItsUrlAndItsNewest7CompatibleCommit) {
  // The menu counts from 1 with the custom entry on top, so 2 is Web and 3 is Bare.
  answer("2\n");
  std::string commit;
  EXPECT_EQ(ensureGitRepositoryUri(test.context(), options, commit), "https://git.example/web.git");
  EXPECT_EQ(commit, "new");
  std::string shown = test.terminal.combined();
  EXPECT_LT(shown.find("Custom repo"), shown.find("Web"));
  EXPECT_LT(shown.find("Web"), shown.find("Bare"));
}

// The blank line picks Web, not the custom entry above it. Web's own hash would be "new", so
// "given" shows that the catalogue did not overwrite the commit.
TEST_F(RepositoryChoiceTest, TheFirstStarterIsTheDefaultAndAGivenCommitStays) {
  answer("\n");
  std::string commit = "given";
  EXPECT_EQ(ensureGitRepositoryUri(test.context(), options, commit), "https://git.example/web.git");
  EXPECT_EQ(commit, "given");
}

TEST_F(RepositoryChoiceTest, AStarterWithoutA7CompatibleVersionGivesNoCommit) {
  answer("3\n");
  std::string commit;
  EXPECT_EQ(ensureGitRepositoryUri(test.context(), options, commit), "https://git.example/bare.git");
  EXPECT_EQ(commit, "");
}

TEST_F(RepositoryChoiceTest, ACustomRepositoryIsTypedAndNeedsThreeCharacters) {
  // "1" opens the typed question, "ab" is one character short, and the last line is accepted and
  // trimmed before the URL is built.
  answer("1\nab\n  org/repo \n");
  std::string commit;
  EXPECT_EQ(ensureGitRepositoryUri(test.context(), options, commit), "https://git.example/org/repo.git");
  EXPECT_NE(test.terminal.combined().find("Repository name can not be empty"), std::string::npos);
}

TEST_F(RepositoryChoiceTest, TheRepositoryFlagSkipsTheCatalogue) {
  std::string commit;
  options.repository = "starter";
  EXPECT_EQ(ensureGitRepositoryUri(test.context(), options, commit),
            "https://git.example/kovane/starter.git");
  // The menu entry's text given as the flag must lead to the typed question, again without a
  // request to the market, as the last check shows for both calls.
  options.repository = "Custom repo";
  answer("x/y\n");
  EXPECT_EQ(ensureGitRepositoryUri(test.context(), options, commit), "https://git.example/x/y.git");
  EXPECT_TRUE(server.requestsTo(testing::marketPath).empty());
}

// The failed fetch is reported but does not end the command. With no starter to be the default,
// the blank line picks the one remaining entry, and the second line answers the typed question.
TEST_F(RepositoryChoiceTest, WithoutACatalogueOnlyTheCustomRepositoryIsOffered) {
  test.environment.set("KOVANE_CLI_MARKET_URL", "http://127.0.0.1:1/api/graphql");
  answer("\nsome/repo\n");
  std::string commit;
  EXPECT_EQ(ensureGitRepositoryUri(test.context(), options, commit), "https://git.example/some/repo.git");
  EXPECT_NE(test.terminal.err().find("Error, check your internet connection.\n"), std::string::npos);
}

class FailedCreationTest : public ::testing::Test {
 protected:
  FailedCreationTest() {
    auto client = std::make_unique<testing::FakeGitClient>();
    // The pointer is taken before ownership moves into the context, so tests can still script the
    // client; it is valid as long as test.git keeps that object.
    git = client.get();
    test.git = std::move(client);
    // A full URL, a valid name and a valid version leave no question open once a test sets the
    // destination.
    options.repository = "https://git.example/s.git";
    options.name = "com.x.demo";
    options.version = "1.0.0";
  }
  testing::TestContext test;
  testing::FakeGitClient* git = nullptr;
  CreateOptions options;
};

TEST_F(FailedCreationTest, RemovesTheFoldersItCreatedAndNothingElse) {
  std::filesystem::path current = test.paths.currentFolder();
  std::filesystem::create_directories(current / "existing");
  testing::writeText(current / "existing" / "mine.txt", "keep");
  git->script.files = {{"gradlew", "#!/bin/sh\n"}, {".git/HEAD", "ref: refs/heads/main\n"}};
  git->script.cloneError = "connection reset";
  // Only "existing" is on disk, so "existing/new" is the outermost new folder and the one that has
  // to disappear, while mine.txt beside it must survive.
  options.destination = "existing/new/project";

  platform::ProcessExit exit = testing::exitOf([&] { runCreate(test.context(), options); });
  EXPECT_EQ(exit.status(), 1);
  EXPECT_EQ(exit.errorText(),
            "Could not connect to a remote repository 'https://git.example/s.git connection reset\n");
  EXPECT_FALSE(std::filesystem::exists(current / "existing" / "new"));
  EXPECT_EQ(testing::readText(current / "existing" / "mine.txt"), "keep");
  // The output stops at the progress line: the error text travels in the ProcessExit, and no
  // success message is printed.
  EXPECT_TRUE(test.terminal.err().ends_with("\nInitializing project...\nReceiving objects: 100%\r\n"));

  // The same command can run again.
  git->script.cloneError.clear();
  // The second run gets past the clone and fails at the checkout instead. Reaching that point
  // shows the destination was free again, as leftovers would have made ensureDestination refuse
  // it.
  git->script.commits.clear();
  options.checkout = std::string(40, 'c');
  git->script.checkoutError = "no master";
  EXPECT_EQ(testing::exitOf([&] { runCreate(test.context(), options); }).errorText(),
            "Could not checkout hash '" + options.checkout + "' or branch '' no master\n");
  EXPECT_FALSE(std::filesystem::exists(current / "existing" / "new"));
}

}  // namespace
}  // namespace kovane::commands::project
