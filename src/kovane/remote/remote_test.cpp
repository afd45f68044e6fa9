/*
 * Checks how the remote's address and credentials are read from the environment, and how
 * EnsureAuth turns a token into a user and a password. Each test has its own TestContext, so typed
 * input is scripted and the prompts can be compared as exact text. Nothing here sends a request.
 */
#include "kovane/remote/remote.hpp"

#include <gtest/gtest.h>

#include "kovane/remote/auth.hpp"
#include "support/test_context.hpp"

namespace kovane::remote {
namespace {

TEST(GetActiveRemote, ReadsTheEnvironmentOnEveryCall) {
  struct Case {
    std::optional<std::string> url;
    const char* text;
  };
  // "httpfoo" begins with "http", so it gets no prefix, does not parse as a remote and ends at the
  // default, like the address with the bad port.
  const Case cases[] = {
      {std::nullopt, "http://localhost:4848"},
      {"", "http://localhost:4848"},
      {"zolt.example:9999", "http://zolt.example:9999"},
      {"https://zolt.example/admin", "https://zolt.example/admin"},
      {"http://host:bad", "http://localhost:4848"},
      {"httpfoo", "http://localhost:4848"},
  };
  testing::TestContext test;
  for (const Case& c : cases) {
    test.environment.set("KOVANE_CLI_REMOTE_URL", c.url);
    EXPECT_EQ(GetActiveRemote(test.context()).Url.text(), c.text) << c.url.value_or("(unset)");
  }
  test.environment.set("KOVANE_CLI_REMOTE_USER", "admin");
  RemoteData remote = GetActiveRemote(test.context());
  EXPECT_EQ(remote.User, "admin");
  EXPECT_EQ(remote.Pass, "");
  // The same context served every case above, so this also shows that the fallbacks wrote nothing.
  EXPECT_EQ(test.terminal.err(), "");
}

TEST(EnsureAuth, AcceptsAWellFormedTokenWithoutAsking) {
  testing::TestContext test;
  // Blanks around the two parts belong to them and are not trimmed.
  Credentials credentials = EnsureAuth(test.context(), " user : pass ");
  EXPECT_EQ(credentials.user, " user ");
  EXPECT_EQ(credentials.password, " pass ");
  EXPECT_EQ(test.terminal.err(), "");
  EXPECT_EQ(EnsureAuth(test.context(), "user:").password, "");
}

TEST(EnsureAuth, AsksWithoutEchoUntilATokenHasExactlyOneColon) {
  testing::TestContext test;
  // Four lines are read: no colon, two colons, only blanks, then a valid token. Each later prompt
  // tells what was wrong with the line before it, and a blank line counts as empty.
  test.terminal.setInput("nocolon\na:b:c\n   \nuser:secret\n");
  Credentials credentials = EnsureAuth(test.context(), "");
  EXPECT_EQ(credentials.user, "user");
  EXPECT_EQ(credentials.password, "secret");
  EXPECT_EQ(test.terminal.err(),
            "Enter authentication token (<user>:<password>): "
            "Authentication token must have the format <user>:<password>: "
            "Authentication token must have the format <user>:<password>: "
            "Authentication token can not be empty (<user>:<password>): ");
  EXPECT_EQ(test.terminal.secretReads(), 4);
  EXPECT_EQ(test.terminal.err().find("secret"), std::string::npos);
}

TEST(EnsureAuth, AMalformedStartingTokenIsAskedAgainWithoutRepeatingIt) {
  testing::TestContext test;
  test.terminal.setInput("u:p\n");
  EXPECT_EQ(EnsureAuth(test.context(), "hunter2").user, "u");
  EXPECT_EQ(test.terminal.err(), "Authentication token must have the format <user>:<password>: ");
}

}  // namespace
}  // namespace kovane::remote
