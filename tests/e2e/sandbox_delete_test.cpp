/*
 * Runs `sandbox delete` and its short forms, answers the questions and checks which folders are
 * left. The questions come in a fixed order: confirm the deletion, stop the sandbox if it is
 * recorded as running, then decide about a distribution that no other sandbox uses. Sandboxes and
 * distributions are mostly bare folders made by hand, and one test goes through a real creation
 * first.
 */
#include <gtest/gtest.h>

#include "sandbox_fixture.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

class SandboxDelete : public SandboxCommandTest {
 protected:
  SandboxDelete() {
    repository.setVersions({"7.0.0", "7.1.0"});
    repository.addDistribution("linux", "7.0.0");
    repository.addDistribution("linux", "7.1.0");
  }

  // A folder with the right name is enough to stand for an installed distribution. Version 7.0.0
  // matches the distribution that makeSandbox writes by default.
  void makeDistro(const std::string& version) {
    fs::create_directories(distros / ("kovane-zolt-linux-sdk-" + version) / "bin");
  }
};

TEST_F(SandboxDelete, DeletingTheLastUserOfADistributionOffersToDeleteItToo) {
  makeDistro("7.0.0");
  makeSandbox("one");
  makeSandbox("two");
  // One of two users: no question about the distribution.
  auto session = onTerminal({"sandbox", "delete", "one"});
  ASSERT_TRUE(
      session->waitFor("WARNING: This can not be undone ! Do you still want to delete sandbox 'one' ?"));
  ASSERT_TRUE(session->waitFor("(y/N) "));
  session->send("y\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "Sandbox 'one' deleted.\n");
  EXPECT_EQ(session->output().find("is not used any more"), std::string::npos);
  EXPECT_FALSE(fs::exists(sandboxes / "one"));
  EXPECT_TRUE(fs::exists(sandboxes / "two/.kovane"));

  // The last user: asked, default yes.
  session = onTerminal({"sandbox", "rm", "two"});
  ASSERT_TRUE(session->waitFor("(y/N) "));
  // The confirmation defaults to no and needs a typed y. The question about the distribution
  // defaults to yes, so a bare return deletes it.
  session->send("y\r");
  ASSERT_TRUE(session->waitFor("Distro 'linux-sdk-7.0.0' is not used any more. Do you want to delete it ?"));
  ASSERT_TRUE(session->waitFor("(Y/n) "));
  session->send("\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "Sandbox 'two' deleted.\n");
  EXPECT_FALSE(fs::exists(sandboxes / "two"));
  EXPECT_EQ(entriesOf(distros), std::vector<std::string>{});
}

TEST_F(SandboxDelete, ADeclinedDeletionDeletesNothing) {
  makeDistro("7.0.0");
  makeSandbox("one");
  auto session = onTerminal({"sandbox", "del", "one"});
  ASSERT_TRUE(session->waitFor("(y/N) "));
  // A bare return takes the default, no. Declining is not an error: the status is 0 and nothing is
  // reported.
  session->send("\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "");
  EXPECT_TRUE(fs::exists(sandboxes / "one/.kovane"));
}

// No process can have the recorded ID, since it lies far above the highest that Linux hands out.
// Sandbox "two" uses the same distribution, so the two answers in each input are all that is asked
// for.
TEST_F(SandboxDelete, DeletingTheRunningSandboxAsksToStopItAfterTheConfirmation) {
  makeSandbox("one");
  makeSandbox("two");
  // A record whose process is long gone: a stop signals nothing and clears it.
  writeText(sandboxes / ".kovane", "running = \"one\"\nPID = 999999999\n");
  RunResult declined = runner.run({"sandbox", "delete", "one"}, "y\nn\n");
  EXPECT_EQ(declined.status, 0);
  EXPECT_EQ(declined.out,
            "? WARNING: This can not be undone ! Do you still want to delete sandbox 'one' ? (y/N) \n"
            "? Sandbox 'one' is running, do you want to stop it? (Y/n) \n");
  // The first answer was yes, yet nothing is deleted: refusing the stop calls off the whole
  // deletion and leaves the record as it was.
  EXPECT_TRUE(fs::exists(sandboxes / "one/.kovane"));
  EXPECT_EQ(readText(sandboxes / ".kovane"), "running = \"one\"\nPID = 999999999\n");

  RunResult accepted = runner.run({"sandbox", "delete", "one"}, "y\ny\n");
  EXPECT_EQ(accepted.status, 0) << accepted.err;
  EXPECT_TRUE(accepted.err.ends_with("Sandbox 'one' deleted.\n")) << accepted.err;
  EXPECT_FALSE(fs::exists(sandboxes / "one"));
  EXPECT_EQ(readText(sandboxes / ".kovane"), "running = \"\"\nPID = 0\n");
}

TEST_F(SandboxDelete, DeletingNeverFollowsALinkOutOfTheSandbox) {
  TempDir outside;
  writeText(outside.path() / "precious", "keep");
  makeSandbox("one");
  fs::create_directories(sandboxes / "one/home");
  // A recursive deletion that went through this link would empty the outside folder. The link
  // itself has to go, its target has to stay.
  fs::create_directory_symlink(outside.path(), sandboxes / "one/home/link");
  auto session = onTerminal({"sandbox", "delete", "one"});
  ASSERT_TRUE(session->waitFor("(y/N) "));
  session->send("y\r");
  // This question comes although the test made no distribution folder, so it does not depend on
  // the folder being there.
  ASSERT_TRUE(session->waitFor("(Y/n) "));
  session->send("n\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_FALSE(fs::exists(sandboxes / "one"));
  EXPECT_EQ(readText(outside.path() / "precious"), "keep");
}

TEST_F(SandboxDelete, DeletingWithNoSandboxOffersToCreateOneFirst) {
  auto session = onTerminal({"sandbox", "delete"});
  ASSERT_TRUE(session->waitFor("No sandboxes found, do you want to create one?"));
  session->send("\r");
  ASSERT_TRUE(session->waitFor("(Sandbox1) "));
  session->send("\r");
  ASSERT_TRUE(session->waitFor("Kovane Zolt distribution:"));
  // A bare return takes the highlighted version, which is the latest, 7.1.0, as the message below
  // confirms.
  session->send("\r");
  ASSERT_TRUE(session->waitFor("delete sandbox 'Sandbox1' ?"));
  session->send("y\r");
  ASSERT_TRUE(session->waitFor("(Y/n) "));
  session->send("y\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_TRUE(
      session->error().ends_with("\nSandbox 'Sandbox1' created with distro 'linux-sdk-7.1.0'.\n"
                                 "Sandbox 'Sandbox1' deleted.\n"))
      << session->error();
  // The distribution downloaded for Sandbox1 is gone again, because its only user was deleted and
  // the last question was answered with yes.
  EXPECT_EQ(entriesOf(distros), std::vector<std::string>{});
}

}  // namespace
}  // namespace kovane::testing
