#include "kovane/remote/remotes_file.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "kovane/remote/remote.hpp"
#include "support/expect_exit.hpp"
#include "support/test_context.hpp"

namespace kovane::remote {
namespace {

class RemotesFile : public ::testing::Test {
 protected:
  RemotesFile() { std::filesystem::create_directories(test.paths.home() / ".kovane"); }
  void write(const std::string& text) { std::ofstream(remotesPath(test.context())) << text; }

  testing::TestContext test;
};

TEST_F(RemotesFile, KeepsEveryRemoteAndTheChoiceThroughARoundTrip) {
  Remotes remotes;
  remotes.current = "b \"quoted\"";
  remotes.remotes = {{"b \"quoted\"", "http://b:1", "", ""},
                     {"a.dotted", "https://a/x", "admin", loginInKeyring},
                     {"c\\back\nline", "http://c", "us\"er", loginInFile}};
  writeRemotes(test.context(), remotes);
  Remotes read = readRemotes(test.context());
  EXPECT_EQ(read.current, remotes.current);
  ASSERT_EQ(read.remotes.size(), 3u);
  // In byte order of name.
  EXPECT_EQ(read.remotes[0].name, "a.dotted");
  EXPECT_EQ(read.remotes[0].user, "admin");
  EXPECT_EQ(read.remotes[0].login, loginInKeyring);
  EXPECT_EQ(read.remotes[1].name, "b \"quoted\"");
  EXPECT_EQ(read.remotes[1].login, "");
  EXPECT_EQ(read.remotes[2].name, "c\\back\nline");
  EXPECT_EQ(read.remotes[2].user, "us\"er");
  EXPECT_EQ(read.names(), "a.dotted, b \"quoted\", c\\back\nline");
}

TEST_F(RemotesFile, AMissingFileHoldsNoneAndIsNotCreated) {
  EXPECT_TRUE(readRemotes(test.context()).remotes.empty());
  EXPECT_FALSE(std::filesystem::exists(remotesPath(test.context())));
  EXPECT_EQ(GetActiveRemote(test.context()).Url.text(), defaultRemoteUrl);
  EXPECT_FALSE(std::filesystem::exists(remotesPath(test.context())));
}

TEST_F(RemotesFile, ADamagedFileEndsTheCommandNamingIt) {
  write("[remotes.a\nurl = 1\n");
  platform::ProcessExit exit = testing::exitOf([&] { readRemotes(test.context()); });
  EXPECT_EQ(exit.status(), 1);
  EXPECT_TRUE(exit.errorText().starts_with("Could not read " + remotesPath(test.context()).string() + ": "))
      << exit.errorText();
}

TEST_F(RemotesFile, AnEntryWithoutAUsableUrlEndsTheCommandThatUsesIt) {
  write("current = \"x\"\n[remotes.x]\nurl = \"http://[::1\"\n");
  platform::ProcessExit exit = testing::exitOf([&] { GetActiveRemote(test.context()); });
  EXPECT_TRUE(exit.errorText().starts_with("Remote 'x' has no valid URL: ")) << exit.errorText();
}

TEST(RemoteName, FollowsTheRulesOfSandboxNames) {
  for (const char* name : {"abc", "  a b  ", "staging.example", "ünï"})
    EXPECT_EQ(validateRemoteName(name), std::nullopt) << name;
  EXPECT_EQ(validateRemoteName("ab"), "Remote name must be at least 3 characters long");
  EXPECT_EQ(validateRemoteName("  ab  "), "Remote name must be at least 3 characters long");
  EXPECT_EQ(validateRemoteName("a/bc"), "Remote name must not contain '/' or a NUL character");
  EXPECT_EQ(validateRemoteName(std::string("ab\0c", 4)),
            "Remote name must not contain '/' or a NUL character");
}

TEST(RemoteUrl, IsReadAsTheUrlVariableIsAndRefusedWithoutHostOrWithCredentials) {
  struct Case {
    const char* text;
    std::optional<std::string> url;
  };
  const Case cases[] = {
      {"host:4848", "http://host:4848"},   {"HTTPS://host/admin", "HTTPS://host/admin"},
      {"[::1]:4848", "http://[::1]:4848"}, {"http://", std::nullopt},
      {"/just/a/path", std::nullopt},      {"http://user:pw@host", std::nullopt},
      {"http://user@host", std::nullopt},  {"http://host:port", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(normalizedRemoteUrl(c.text, error), c.url) << c.text;
    EXPECT_EQ(error.empty(), c.url.has_value()) << c.text << ": " << error;
    // The refusal never repeats a password.
    EXPECT_EQ(error.find("pw"), std::string::npos) << c.text;
  }
}

}  // namespace
}  // namespace kovane::remote
