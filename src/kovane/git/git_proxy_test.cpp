#include "kovane/git/git_proxy.hpp"

#include <gtest/gtest.h>

#include <map>

#include "support/test_context.hpp"

namespace kovane::git {
namespace {

// Each case as libgit2 1.5.1 was seen to behave in a clone with GIT_PROXY_AUTO:
// which of several listeners on loopback got its CONNECT, or none.
TEST(GitProxy, TheConfigurationDecidesBeforeTheEnvironmentAsLibgit2Chooses) {
  struct Case {
    const char* what;
    std::map<std::string, std::optional<std::string>> keys;  // nullopt: the key without "="
    std::map<std::string, std::string> variables;
    const char* url;
    const char* proxy;
    const char* setting;
  };
  const std::string url = "https://git.test/org/repo.git";
  const Case cases[] = {
      {"nothing set", {}, {}, "https://git.test/org/repo.git", "", ""},
      {"http.proxy over https_proxy",
       {{"http.proxy", "http://p:1"}},
       {{"https_proxy", "http://p:2"}},
       "https://git.test/org/repo.git",
       "http://p:1",
       "http.proxy"},
      {"no_proxy does not apply to the configuration",
       {{"http.proxy", "http://p:1"}},
       {{"no_proxy", "*"}},
       "https://git.test/org/repo.git",
       "http://p:1",
       "http.proxy"},
      {"remote.origin.proxy before all",
       {{"http.proxy", "http://p:1"}, {"remote.origin.proxy", "http://p:3"}},
       {},
       "https://git.test/org/repo.git",
       "http://p:3",
       "remote.origin.proxy"},
      {"the whole URL",
       {{"http.proxy", "http://p:1"}, {"http.https://git.test/org/repo.git.proxy", "http://p:4"}},
       {},
       "https://git.test/org/repo.git",
       "http://p:4",
       "http.https://git.test/org/repo.git.proxy"},
      {"a folder of the path, with its slash",
       {{"http.https://git.test/org/.proxy", "http://p:4"}},
       {},
       "https://git.test/org/repo.git",
       "http://p:4",
       "http.https://git.test/org/.proxy"},
      {"a folder of the path, without",
       {{"http.https://git.test/org.proxy", "http://p:4"}},
       {},
       "https://git.test/org/repo.git",
       "http://p:4",
       "http.https://git.test/org.proxy"},
      {"the host alone",
       {{"http.https://git.test.proxy", "http://p:4"}},
       {},
       "https://git.test/org/repo.git",
       "http://p:4",
       "http.https://git.test.proxy"},
      {"part of a segment is no prefix",
       {{"http.https://git.test/or.proxy", "http://p:4"}},
       {},
       "https://git.test/org/repo.git",
       "",
       ""},
      {"the host's letter case counts",
       {{"http.https://GIT.test.proxy", "http://p:4"}},
       {},
       "https://git.test/org/repo.git",
       "",
       ""},
      {"the default port is left out of the key",
       {{"http.https://git.test/org.proxy", "http://p:4"}},
       {},
       "https://git.test:443/org/repo.git",
       "http://p:4",
       "http.https://git.test/org.proxy"},
      {"another port is in it",
       {{"http.https://git.test:8443/org.proxy", "http://p:4"}},
       {},
       "https://git.test:8443/org/repo.git",
       "http://p:4",
       "http.https://git.test:8443/org.proxy"},
      {"the user name is in it",
       {{"http.https://git.test.proxy", "http://p:4"}, {"http.https://dev@git.test.proxy", "http://p:5"}},
       {},
       "https://dev@git.test/org/repo.git",
       "http://p:5",
       "http.https://dev@git.test.proxy"},
      {"so a key without it is passed over",
       {{"http.https://git.test.proxy", "http://p:4"}},
       {},
       "https://dev@git.test/org/repo.git",
       "",
       ""},
      {"the query is in it",
       {{"http.https://git.test/org?x=1.proxy", "http://p:4"}},
       {},
       "https://git.test/org/repo.git?x=1",
       "http://p:4",
       "http.https://git.test/org?x=1.proxy"},
      {"no wildcard host",
       {{"http.https://*.test.proxy", "http://p:4"}},
       {},
       "https://git.test/org/repo.git",
       "",
       ""},
      {"a key without a value is passed over",
       {{"http.proxy", std::nullopt}},
       {{"https_proxy", "http://p:2"}},
       "https://git.test/org/repo.git",
       "http://p:2",
       "https_proxy"},
      {"an empty value decides",
       {{"http.proxy", ""}},
       {{"https_proxy", "http://p:2"}},
       url.c_str(),
       "",
       "http.proxy"},
      {"https_proxy before HTTPS_PROXY",
       {},
       {{"https_proxy", "http://p:2"}, {"HTTPS_PROXY", "http://p:6"}},
       "https://git.test/org/repo.git",
       "http://p:2",
       "https_proxy"},
      {"HTTPS_PROXY alone", {}, {{"HTTPS_PROXY", "http://p:6"}}, url.c_str(), "http://p:6", "HTTPS_PROXY"},
      {"https_proxy set empty hides HTTPS_PROXY",
       {},
       {{"https_proxy", ""}, {"HTTPS_PROXY", "http://p:6"}},
       url.c_str(),
       "",
       "https_proxy"},
      {"neither all_proxy nor http_proxy for https",
       {},
       {{"all_proxy", "http://p:7"}, {"ALL_PROXY", "http://p:7"}, {"http_proxy", "http://p:8"}},
       url.c_str(),
       "",
       ""},
      {"HTTP_PROXY for http",
       {},
       {{"HTTP_PROXY", "http://p:8"}},
       "http://git.test/r.git",
       "http://p:8",
       "HTTP_PROXY"},
      {"https_proxy is not for http", {}, {{"https_proxy", "http://p:2"}}, "http://git.test/r.git", "", ""},
      {"ssh goes through no proxy", {{"http.proxy", "http://p:1"}}, {}, "ssh://git.test/r.git", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::FakeEnvironment environment;
    for (const auto& [name, value] : c.variables) environment.set(name, value);
    auto lookup = [&](const std::string& key) -> std::optional<GitConfigValue> {
      auto found = c.keys.find(key);
      if (found == c.keys.end()) return std::nullopt;
      return GitConfigValue{found->second, "/home/dev/.gitconfig"};
    };
    GitProxy proxy = chooseGitProxy(c.url, lookup, environment);
    EXPECT_EQ(proxy.url, c.proxy);
    EXPECT_EQ(proxy.setting, c.setting);
    EXPECT_EQ(proxy.fromConfiguration(), std::string(c.setting).find('.') != std::string::npos);
    EXPECT_EQ(proxy.used(), !std::string(c.proxy).empty() && std::string(c.url).starts_with("https"));
  }
}

TEST(GitProxy, TheKeysAreAskedFromTheRemoteDownThePathToThePlainOne) {
  std::vector<std::string> asked;
  auto lookup = [&](const std::string& key) -> std::optional<GitConfigValue> {
    asked.push_back(key);
    return std::nullopt;
  };
  testing::FakeEnvironment environment;
  chooseGitProxy("HTTPS://dev:pass%40word@git.test/a/b/?q=%31#part", lookup, environment);
  EXPECT_EQ(asked, (std::vector<std::string>{
                       "remote.origin.proxy",
                       "http.https://dev:pass@word@git.test/a/b/?q=1.proxy",
                       "http.https://dev:pass@word@git.test/a/b?q=1.proxy",
                       "http.https://dev:pass@word@git.test/a/?q=1.proxy",
                       "http.https://dev:pass@word@git.test/a?q=1.proxy",
                       "http.https://dev:pass@word@git.test/?q=1.proxy",
                       "http.https://dev:pass@word@git.test?q=1.proxy",
                       "http.proxy",
                   }));
}

TEST(GitProxy, NoProxyNamesHostsAsLibgit2MatchesThem) {
  struct Case {
    const char* list;
    bool exempt;
  };
  const Case cases[] = {
      {"git.test", true},  {"test", false},        {".test", true},          {"*.test", true},
      {".git.test", true}, {".it.test", false},    {"a.b,git.test", true},   {"a.b, git.test", false},
      {"GIT.test", false}, {"git.test:443", true}, {"git.test:8443", false}, {"*", true},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    testing::FakeEnvironment environment;
    environment.set("https_proxy", "http://p:2");
    environment.set("no_proxy", c.list);
    GitProxy proxy = chooseGitProxy(
        "https://git.test/org/repo.git", [](const std::string&) { return std::optional<GitConfigValue>{}; },
        environment);
    EXPECT_EQ(proxy.url, c.exempt ? "" : "http://p:2");
    EXPECT_EQ(proxy.exemptedBy, c.exempt ? "no_proxy" : "");
  }
  // NO_PROXY counts only while no_proxy is unset, even empty.
  testing::FakeEnvironment environment;
  environment.set("https_proxy", "http://p:2");
  environment.set("NO_PROXY", "git.test");
  auto none = [](const std::string&) { return std::optional<GitConfigValue>{}; };
  EXPECT_EQ(chooseGitProxy("https://git.test/", none, environment).exemptedBy, "NO_PROXY");
  environment.set("no_proxy", "");
  EXPECT_EQ(chooseGitProxy("https://git.test/", none, environment).url, "http://p:2");
}

TEST(GitProxy, WhatTheCloneMakesOfTheChosenProxy) {
  struct Case {
    const char* url;
    const char* value;
    bool refused, loopback, plainHttp;
  };
  const Case cases[] = {
      {"https://git.test/r.git", "http://127.0.0.1:3128", false, false, false},
      {"https://git.test/r.git", "HTTP://u:p@127.0.0.1:3128/path", false, false, false},
      {"https://git.test/r.git", "https://[::1]:3128", false, false, false},
      {"https://git.test/r.git", "http://127.0.0.1", false, false, false},
      {"https://git.test/r.git", "", true, false, false},
      {"https://git.test/r.git", "127.0.0.1:3128", true, false, false},
      {"https://git.test/r.git", "localhost:3128", true, false, false},
      {"https://git.test/r.git", "socks5://127.0.0.1:1080", true, false, false},
      {"https://git.test/r.git", "ftp://127.0.0.1:21", true, false, false},
      {"https://git.test/r.git", "http://", true, false, false},
      {"https://git.test/r.git", "http://:3128", true, false, false},
      {"https://git.test/r.git", "http://127.0.0.1:", true, false, false},
      {"https://git.test/r.git", "http://127.0.0.1:ab", true, false, false},
      {"https://git.test/r.git", " http://127.0.0.1:3128", true, false, false},
      {"https://127.0.0.1:8443/r.git", "http://127.0.0.1:3128", false, true, false},
      {"https://localhost/r.git", "", true, true, false},
      {"http://git.test/r.git", "http://127.0.0.1:3128", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " through \"" + c.value + "\"");
    testing::FakeEnvironment environment;
    auto lookup = [&](const std::string& key) -> std::optional<GitConfigValue> {
      if (key != "http.proxy") return std::nullopt;
      return GitConfigValue{c.value, "/etc/gitconfig"};
    };
    GitProxy proxy = chooseGitProxy(c.url, lookup, environment);
    EXPECT_EQ(proxy.url, c.value);
    EXPECT_EQ(proxy.origin, "/etc/gitconfig");
    EXPECT_EQ(proxy.refused, c.refused);
    EXPECT_EQ(proxy.loopback, c.loopback);
    EXPECT_EQ(proxy.plainHttp, c.plainHttp);
    EXPECT_EQ(proxy.used(), !c.refused && !c.loopback && !c.plainHttp);
  }
}

}  // namespace
}  // namespace kovane::git
