#include <gtest/gtest.h>

#include "sandbox_fixture.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

class SandboxCreate : public SandboxCommandTest {
 protected:
  // Four versions are listed, but archives exist for two of them, so a test here can install 7.0.0
  // or 7.1.0-B1 and no other.
  SandboxCreate() {
    repository.setVersions({"7.0.0", "7.1.0-SNAPSHOT", "7.1.0-B1", "6.15.0"});
    repository.addDistribution("linux", "7.0.0");
    repository.addDistribution("linux", "7.1.0-B1");
  }
};

TEST_F(SandboxCreate, WithANameAndAListedVersionNothingIsAsked) {
  RunResult result = runner.run({"sandbox", "create", "demo", "--version", "7.0.0"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(withoutSpinnerFrames(result.err),
            "\rLoading...\rLoading...Unzipping distro...Done\n\nSandbox 'demo' created with distro "
            "'linux-sdk-7.0.0'.\n");
  // Not a terminal: no width, so the bar is the prefix and the share, redrawn, then ended.
  EXPECT_TRUE(result.out.starts_with("\rDownloading distro ")) << result.out;
  EXPECT_TRUE(result.out.ends_with("\rDownloading distro  100.00%\n")) << result.out;
  EXPECT_EQ(readText(sandboxes / "demo/.kovane"), "distro = \"linux-sdk-7.0.0\"\n");
  EXPECT_EQ(readText(sandboxes / "demo/home/config/zolt.properties"), "zolt.http.port=8080\n");
  // The whole folder is compared, so a finished download must leave no archive or temporary folder
  // beside the distribution.
  EXPECT_EQ(entriesOf(distros), std::vector<std::string>{"kovane-zolt-linux-sdk-7.0.0"});

  // The distribution is there now: a second sandbox on it downloads nothing.
  result = runner.run({"sandbox", "create", "other", "-v", "v7.0"});
  // The short form "v7.0" was taken as the listed 7.0.0: a leading v and a left-out last number
  // are both accepted.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(withoutSpinnerFrames(result.err),
            "\rLoading...\nSandbox 'other' created with distro 'linux-sdk-7.0.0'.\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(downloadsOf("7.0.0"), 1u);
}

TEST_F(SandboxCreate, OnATerminalTheBarFillsTheLine) {
  auto session = onTerminal({"sandbox", "create", "demo", "-v", "7.1.0-B1"});
  EXPECT_EQ(session->wait(), 0) << session->error();
  // The line is 80 columns wide: 19 for the prefix, 2 for the brackets and 8 for " 100.00%" leave
  // 51 for the bar.
  const std::string full = "\rDownloading distro [" + std::string(80 - 19 - 2 - 8, '=') + "] 100.00%";
  EXPECT_NE(session->output().find(full + "\r\n"), std::string::npos) << session->output();
  EXPECT_TRUE(session->error().ends_with("Sandbox 'demo' created with distro 'linux-sdk-7.1.0-B1'.\n"));
}

TEST_F(SandboxCreate, WithNothingGivenItAsksForTheNameAndTheVersion) {
  // With 1 and 3 taken, the name offered is the first gap, Sandbox2, and not the one after the
  // highest number.
  makeSandbox("Sandbox1");
  makeSandbox("Sandbox3");
  auto session = onTerminal({"sandbox", "create"});
  ASSERT_TRUE(session->waitFor("Sandbox name"));
  ASSERT_TRUE(session->waitFor("(Sandbox2)"));
  session->send("\r");
  ASSERT_TRUE(session->waitFor("Kovane Zolt distribution:"));
  ASSERT_TRUE(session->waitFor("> linux-sdk-7.1.0-B1"));  // the latest, a pre-release above 7.0.0
  EXPECT_EQ(session->output().find("SNAPSHOT"), std::string::npos);
  session->send("\x1b[A");  // up: 7.0.0
  session->send("\r");
  EXPECT_EQ(session->wait(), 0) << session->error();
  EXPECT_TRUE(session->error().ends_with("\nSandbox 'Sandbox2' created with distro 'linux-sdk-7.0.0'.\n"));
  EXPECT_EQ(readText(sandboxes / "Sandbox2/.kovane"), "distro = \"linux-sdk-7.0.0\"\n");
}

TEST_F(SandboxCreate, AShortNameIsAskedAgainUntilItIsLongEnough) {
  auto session = onTerminal({"sandbox", "create", "ab", "-v", "7.0.0"});
  ASSERT_TRUE(session->waitFor("Sandbox name"));
  session->send("ab\r");
  ASSERT_TRUE(session->waitFor("Sandbox name must be at least 3 characters long"));
  // Three characters are just enough. The refused "ab" is not kept in front of the new answer, or
  // the folder would be named "ababc".
  session->send("abc\r");
  EXPECT_EQ(session->wait(), 0) << session->error();
  EXPECT_TRUE(fs::exists(sandboxes / "abc/home"));
  EXPECT_FALSE(fs::exists(sandboxes / "ab"));
}

TEST_F(SandboxCreate, ANameThatLeavesTheSandboxesFolderCreatesNothing) {
  // From the sandboxes folder, "../../escape" would lead to "escape" in the home folder itself,
  // which is looked for below along with the folder one level deeper.
  for (const char* name : {"a/b", "../../escape"}) {
    auto session = onTerminal({"sandbox", "create", name, "-v", "7.0.0"});
    ASSERT_TRUE(session->waitFor("Sandbox name"));
    session->send("x/y\r");
    ASSERT_TRUE(session->waitFor("Sandbox name must not contain '/' or a NUL character"))
        << session->output();
    session->send("\x03");  // interrupt: the question is abandoned
    EXPECT_EQ(session->wait(), 1);
    EXPECT_EQ(session->error(),
              "Could not create sandbox: Sandbox name must not contain '/' or a NUL character\n");
  }
  EXPECT_EQ(entriesOf(sandboxes), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(runner.home() / ".kovane/escape"));
  EXPECT_FALSE(fs::exists(runner.home() / "escape"));
  // The name is settled before the versions are looked up, so a run that ends at this question has
  // asked the repository nothing.
  EXPECT_TRUE(repository.requests().empty());
}

TEST_F(SandboxCreate, AnUnlistedOrInvalidVersionIsPickedFromTheList) {
  struct Case {
    std::string version;
    std::string message;
  };
  // 9.9.9 is a proper version that is not listed, and the list appears without a word. "abc" is
  // not a version at all and is named in a message first, directly followed by the spinner's
  // carriage return.
  const Case cases[] = {{"9.9.9", ""}, {"abc", "'abc' is not a valid distro version."}};
  for (const auto& c : cases) {
    // The version is part of the name so that the second round does not meet the first round's
    // sandbox and get asked for another name.
    auto session = onTerminal({"sandbox", "create", "pick-" + c.version, "-v", c.version});
    ASSERT_TRUE(session->waitFor("Kovane Zolt distribution:"));
    session->send("\r");
    EXPECT_EQ(session->wait(), 0) << session->error();
    EXPECT_TRUE(session->error().starts_with(c.message + "\r")) << session->error();
    EXPECT_EQ(readText(sandboxes / ("pick-" + c.version) / ".kovane"), "distro = \"linux-sdk-7.1.0-B1\"\n");
  }
}

TEST_F(SandboxCreate, ATakenNameOffersTheFirstFreeOne) {
  makeSandbox("Sandbox1");
  auto session = onTerminal({"sandbox", "create", "Sandbox1", "-v", "7.0.0"});
  ASSERT_TRUE(session->waitFor("Sandbox name"));
  ASSERT_TRUE(session->waitFor("(Sandbox2)"));
  // Typing the taken name again is refused too, and the bare return that follows still accepts the
  // offered Sandbox2.
  session->send("Sandbox1\r");
  ASSERT_TRUE(session->waitFor("Sandbox with name 'Sandbox1' already exists: "));
  session->send("\r");
  EXPECT_EQ(session->wait(), 0) << session->error();
  EXPECT_EQ(readText(sandboxes / "Sandbox1/.kovane"), "distro = \"linux-sdk-7.0.0\"\n");
  EXPECT_TRUE(fs::exists(sandboxes / "Sandbox2/home"));
}

TEST_F(SandboxCreate, AVersionSearchLongerThanSixteenMebibytesIsRefused) {
  const std::string padding(17 << 20, ' ');
  for (bool chunked : {false, true}) {
    Reply reply = Reply::raw(200, "{\"results\":[]}" + padding, "application/json");
    reply.chunked = chunked;
    repository.setVersionsReply(reply);
    RunResult result = runner.run({"sandbox", "create", "demo", "-v", "7.0.0"});
    EXPECT_EQ(result.status, 1) << chunked;
    const std::string expected =
        "Refusing the answer of GET " + repository.url() +
        "/api/search/versions?g=com.kovane.zolt&a=kovane-zolt-linux-sdk" +
        (chunked ? ": it is longer than 16 MiB\n"
                 : ": it declares " + std::to_string(padding.size() + 14) + " bytes, longer than 16 MiB\n");
    EXPECT_TRUE(result.err.ends_with(expected)) << result.err;
    EXPECT_EQ(entriesOf(sandboxes), std::vector<std::string>{});
  }
}

TEST_F(SandboxCreate, NamesThatCouldNotBeKeptAreRefusedBeforeAnythingIsMade) {
  struct Case {
    std::string name;
    std::string reason;
  };
  const Case cases[] = {
      {".kovane",
       "Sandbox name must not start with '.kovane': the store keeps its own files under such names"},
      {".kovane.tmp-0123456789ab",
       "Sandbox name must not start with '.kovane': the store keeps its own files under such names"},
      {"caf\xe9", "Sandbox name must be valid UTF-8"},     // Latin-1, not UTF-8
      {"ab\xc0\xaf", "Sandbox name must be valid UTF-8"},  // an overlong '/'
  };
  for (const auto& c : cases) {
    auto session = onTerminal({"sandbox", "create", c.name, "-v", "7.0.0"});
    ASSERT_TRUE(session->waitFor("Sandbox name"));  // the name given is refused, so asked for
    session->send("\x03");                          // the question is abandoned: the given name is judged
    EXPECT_EQ(session->wait(), 1);
    EXPECT_EQ(session->error(), "Could not create sandbox: " + c.reason + "\n");
    EXPECT_EQ(entriesOf(sandboxes), std::vector<std::string>{}) << c.reason;
  }
  // The store still works: nothing took the record's place.
  RunResult list = runner.run({"sandbox", "list"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_TRUE(repository.requests().empty());
}

TEST_F(SandboxCreate, OfTwoCreatesOfOneNameTheLaterOneChangesNothing) {
  auto first = onTerminal({"sandbox", "create", "same"});
  ASSERT_TRUE(first->waitFor("Kovane Zolt distribution:"));  // the name is settled, the version asked
  RunResult second = runner.run({"sandbox", "create", "same", "-v", "7.0.0"});
  ASSERT_EQ(second.status, 0) << second.err;
  writeText(sandboxes / "same/home/work", "the user's work\n");

  first->send("\r");  // 7.1.0-B1, another version
  EXPECT_EQ(first->wait(), 1);
  EXPECT_TRUE(first->error().ends_with("Sandbox with name 'same' already exists\n")) << first->error();
  EXPECT_EQ(first->error().find("created"), std::string::npos) << first->error();
  EXPECT_EQ(readText(sandboxes / "same/.kovane"), "distro = \"linux-sdk-7.0.0\"\n");
  EXPECT_EQ(readText(sandboxes / "same/home/work"), "the user's work\n");
  EXPECT_EQ(downloadsOf("7.1.0-B1"), 0u);
}

TEST_F(SandboxCreate, AFailedCreateLeavesNoSandboxAndTheNameFree) {
  // A folder without a data file is no sandbox, but it is not the create's to remove.
  fs::create_directories(sandboxes / "stray");
  writeText(sandboxes / "stray/notes", "kept\n");
  repository.addArchive("linux", "7.0.0", "not an archive");
  for (const char* name : {"fresh", "stray"}) {
    RunResult result = runner.run({"sandbox", "create", name, "-v", "7.0.0"});
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_NE(result.err.find("Could not open zip file: "), std::string::npos) << result.err;
  }
  EXPECT_EQ(entriesOf(sandboxes), std::vector<std::string>{"stray"});
  EXPECT_EQ(entriesOf(sandboxes / "stray"), std::vector<std::string>{"notes"});

  repository.addDistribution("linux", "7.0.0");
  RunResult retry = runner.run({"sandbox", "create", "fresh", "-v", "7.0.0"});
  EXPECT_EQ(retry.status, 0) << retry.err;
  EXPECT_TRUE(fs::exists(sandboxes / "fresh/home/config/zolt.properties"));
}

}  // namespace
}  // namespace kovane::testing
