#include "kovane/remote/stored_login.hpp"

#include <gtest/gtest.h>

#include "kovane/remote/remote.hpp"
#include "kovane/remote/request.hpp"
#include "support/file_text.hpp"
#include "support/test_context.hpp"

namespace kovane::remote {
namespace {

// One added remote, in use, and a keyring that answers unless a test says otherwise.
class StoredLogin : public ::testing::Test {
 protected:
  StoredLogin() {
    std::filesystem::create_directories(test.paths.home() / ".kovane");
    Remotes remotes;
    remotes.current = "staging";
    remotes.remotes = {{"staging", "http://127.0.0.1:9", "", ""}};
    writeRemotes(test.context(), remotes);
  }
  NamedRemote remote() { return *readRemotes(test.context()).find("staging"); }
  bool credentialsFileHolds(const std::string& text) {
    return testing::readText(credentialsPath(test.context())).find(text) != std::string::npos;
  }

  testing::TestContext test;
};

TEST_F(StoredLogin, GoesToTheKeyringAndTakesAnEarlierPasswordOutOfTheFile) {
  test.keyring.unavailable = "no session bus";
  storeLogin(test.context(), remote(), {"admin", "in-file"});
  EXPECT_TRUE(credentialsFileHolds("in-file"));
  EXPECT_EQ(remote().login, loginInFile);

  test.keyring.unavailable.reset();
  std::size_t warned = test.terminal.err().size();
  storeLogin(test.context(), remote(), {"admin", "in-keyring"});
  EXPECT_EQ(test.terminal.err().size(), warned);
  ASSERT_EQ(test.keyring.items.count("staging"), 1u);
  EXPECT_EQ(test.keyring.items["staging"],
            (std::pair<std::string, std::string>{"Kovane CLI login for remote 'staging' (http://127.0.0.1:9)",
                                                 "in-keyring"}));
  EXPECT_FALSE(credentialsFileHolds("in-file"));
  EXPECT_EQ(remote().login, loginInKeyring);
  EXPECT_EQ(remote().user, "admin");
  auto found = lookupLogin(test.context(), remote());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->password, "in-keyring");
  // The remotes file never holds a password.
  EXPECT_EQ(testing::readText(remotesPath(test.context())).find("in-keyring"), std::string::npos);
}

TEST_F(StoredLogin, WithoutAKeyringGoesToThePrivateFileAfterOneWarning) {
  test.keyring.unavailable = "no session bus";
  storeLogin(test.context(), remote(), {"admin", "p\"a\\ss\nword"});
  EXPECT_EQ(test.terminal.err(),
            "Warning: no desktop keyring answers (no session bus): the password is kept in the file " +
                credentialsPath(test.context()).string() + ", readable only by you\n");
  auto found = lookupLogin(test.context(), remote());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->user, "admin");
  EXPECT_EQ(found->password, "p\"a\\ss\nword");
  EXPECT_EQ(requestCredentials(test.context(), "").password, "p\"a\\ss\nword");
}

TEST_F(StoredLogin, APasswordThatCannotBeFoundIsWarnedAboutAndGivesNone) {
  storeLogin(test.context(), remote(), {"admin", "secret"});
  test.keyring.items.clear();
  EXPECT_EQ(lookupLogin(test.context(), remote()), std::nullopt);
  EXPECT_EQ(test.terminal.err(),
            "The desktop keyring holds no password for remote 'staging': renew it with kovane remote login "
            "staging\n");

  std::size_t warned = test.terminal.err().size();
  test.keyring.unavailable = "The name org.freedesktop.secrets was not provided by any .service files";
  EXPECT_EQ(lookupLogin(test.context(), remote()), std::nullopt);
  EXPECT_EQ(test.terminal.err().substr(warned),
            "The stored login of remote 'staging' cannot be read from the desktop keyring: The name "
            "org.freedesktop.secrets was not provided by any .service files\n");
}

// The stored login is the remote's secret: sent to the remote, never to another server.
TEST_F(StoredLogin, GoesOnlyToTheRemoteItBelongsTo) {
  storeLogin(test.context(), remote(), {"admin", "stored"});
  struct Case {
    const char* url;
    const char* password;
  };
  const Case cases[] = {
      {"repo/list", "stored"},
      {"/task/42", "stored"},
      {"http://127.0.0.1:9/repo/list", "stored"},
      {"HTTP://127.0.0.1:9/other", "stored"},
      {"http://localhost:2609/server", "typed"},
      {"http://127.0.0.1:10/repo/list", "typed"},
      {"https://127.0.0.1:9/repo/list", "typed"},
  };
  for (const Case& c : cases) {
    test.terminal.setInput("admin:typed\n");
    EXPECT_EQ(requestCredentials(test.context(), "", c.url).password, c.password) << c.url;
  }
}

TEST_F(StoredLogin, IsRemovedFromWhereverItIs) {
  test.keyring.unavailable = "no session bus";
  storeLogin(test.context(), remote(), {"admin", "secret"});
  EXPECT_TRUE(removeLogin(test.context(), "staging"));
  EXPECT_FALSE(credentialsFileHolds("secret"));
  EXPECT_EQ(remote().login, "");
  EXPECT_FALSE(removeLogin(test.context(), "staging"));

  test.keyring.unavailable.reset();
  storeLogin(test.context(), remote(), {"admin", "secret"});
  EXPECT_TRUE(removeLogin(test.context(), "staging"));
  EXPECT_TRUE(test.keyring.items.empty());
  EXPECT_EQ(remote().user, "");
}

}  // namespace
}  // namespace kovane::remote
