#include "kovane/commands/doctor/proxy_check.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/test_context.hpp"

namespace kovane::commands::doctor {
namespace {

// A proxy that answers, or one where nothing listens; the addresses asked, in order.
class ProxyAtLoopback : public http::HttpClient {
 public:
  explicit ProxyAtLoopback(bool answers) : answers_(answers) {}

  http::HttpResult send(const http::HttpRequest& request, std::chrono::milliseconds) override {
    asked.push_back(request.url);
    if (!answers_) return {.response = std::nullopt, .error = "Couldn't connect to server"};
    http::HttpResponse response;
    response.status = 400;
    return {.response = std::move(response), .error = {}};
  }

  std::vector<std::string> asked;

 private:
  bool answers_;
};

git::GitProxy configured(std::string url, std::string setting = "http.proxy",
                         std::string origin = "/home/dev/.gitconfig") {
  git::GitProxy proxy;
  proxy.url = std::move(url);
  proxy.setting = std::move(setting);
  proxy.origin = std::move(origin);
  return proxy;
}

TEST(GitProxyCheck, SaysWhatTheCloneGoesThroughAndWhereThatWasSet) {
  struct Case {
    const char* what;
    git::GitProxy proxy;
    const char* url;
    bool answers;
    CheckResult expected;
    std::vector<std::string> asked;
  };
  git::GitProxy fromVariable;
  fromVariable.url = "http://user:secret@127.0.0.1:3128";
  fromVariable.setting = "https_proxy";
  git::GitProxy loopback = configured("http://127.0.0.1:3128");
  loopback.loopback = true;
  git::GitProxy exempted;
  exempted.setting = "https_proxy";
  exempted.exemptedBy = "no_proxy";
  git::GitProxy setEmpty;
  setEmpty.setting = "https_proxy";
  git::GitProxy refused = configured("user:secret@127.0.0.1:3128");
  refused.refused = true;
  git::GitProxy empty = configured("");
  empty.refused = true;
  git::GitProxy refusedVariable;
  refusedVariable.url = "127.0.0.1:3128";
  refusedVariable.setting = "HTTPS_PROXY";
  refusedVariable.refused = true;
  git::GitProxy plain = configured("http://127.0.0.1:3128");
  plain.plainHttp = true;
  git::GitProxy forUrl =
      configured("http://127.0.0.1:3128", "http.https://dev:secret@git.test.proxy", "/etc/gitconfig");
  git::GitProxy included =
      configured("http://127.0.0.1:3128", "remote.origin.proxy", "a file included from /home/dev/.gitconfig");
  git::GitProxy rewritten = configured("http://127.0.0.1:3128", "http.https://mirror.test.proxy");
  rewritten.rewritten = git::RewrittenUrl{
      "https://dev:secret@mirror.test/org/r.git",
      git::UrlRewrite{"url.https://dev:secret@mirror.test/.insteadof", "https://dev:secret@mirror.test/",
                      "https://git.test/", false, "/etc/gitconfig"}};
  git::GitProxy unreadable;
  unreadable.error =
      "cannot read git's configuration: failed to parse config file (in /home/dev/.gitconfig:1)";

  const std::string name = "proxy for git";
  const Case cases[] = {
      {"none", {}, "https://git.test/", true, passed(name, "https://git.test/: direct"), {}},
      {"git's configuration, answering",
       configured("http://127.0.0.1:3128"),
       "https://dev:secret@git.test/",
       true,
       passed(
           name,
           "https://git.test/: through http://127.0.0.1:3128 (http.proxy in /home/dev/.gitconfig; answers); "
           "loopback is exempt"),
       {"http://127.0.0.1:3128"}},
      {"git's configuration, silent",
       configured("http://127.0.0.1:3128"),
       "https://git.test/",
       false,
       failed(name,
              "https://git.test/: through http://127.0.0.1:3128 (http.proxy in /home/dev/.gitconfig), which "
              "does "
              "not answer: Couldn't connect to server",
              "correct or unset http.proxy (no_proxy does not apply to it): git config --file "
              "/home/dev/.gitconfig --unset http.proxy"),
       {"http://127.0.0.1:3128"}},
      {"a key for the URL, its credentials left out",
       forUrl,
       "https://git.test/",
       false,
       failed(name,
              "https://git.test/: through http://127.0.0.1:3128 (http.https://git.test.proxy in "
              "/etc/gitconfig), "
              "which does not answer: Couldn't connect to server",
              "correct or unset http.https://git.test.proxy (no_proxy does not apply to it)"),
       {"http://127.0.0.1:3128"}},
      {"an included file",
       included,
       "https://git.test/",
       false,
       failed(name,
              "https://git.test/: through http://127.0.0.1:3128 (remote.origin.proxy in a file included from "
              "/home/dev/.gitconfig), which does not answer: Couldn't connect to server",
              "correct or unset remote.origin.proxy (no_proxy does not apply to it)"),
       {"http://127.0.0.1:3128"}},
      {"the environment, answering, asked without credentials",
       fromVariable,
       "https://git.test/",
       true,
       passed(name,
              "https://git.test/: through http://127.0.0.1:3128 (https_proxy; answers); loopback is exempt"),
       {"http://127.0.0.1:3128"}},
      {"the environment, silent",
       fromVariable,
       "https://git.test/",
       false,
       failed(
           name,
           "https://git.test/: through http://127.0.0.1:3128 (https_proxy), which does not answer: Couldn't "
           "connect to server",
           "correct or unset https_proxy, or add the host to no_proxy"),
       {"http://127.0.0.1:3128"}},
      {"loopback",
       loopback,
       "https://127.0.0.1:8443/",
       true,
       passed(name, "https://127.0.0.1:8443/: direct (loopback is exempt from the proxy)"),
       {}},
      {"exempted",
       exempted,
       "https://git.test/",
       true,
       passed(name, "https://git.test/: direct (no_proxy names the host)"),
       {}},
      {"set empty",
       setEmpty,
       "https://git.test/",
       true,
       passed(name, "https://git.test/: direct (https_proxy is set empty)"),
       {}},
      {"a value libgit2 refuses",
       refused,
       "https://git.test/",
       true,
       failed(name,
              "https://git.test/: http.proxy in /home/dev/.gitconfig is \"127.0.0.1:3128\", which libgit2 "
              "does not "
              "take for a proxy's URL: every clone fails",
              "give http.proxy a proxy's URL (http://host:port), or unset it: git config --file "
              "/home/dev/.gitconfig --unset http.proxy"),
       {}},
      {"an empty http.proxy",
       empty,
       "https://git.test/",
       true,
       failed(
           name,
           "https://git.test/: http.proxy in /home/dev/.gitconfig is \"\", which libgit2 does not take for a "
           "proxy's URL: every clone fails",
           "give http.proxy a proxy's URL (http://host:port), or unset it: git config --file "
           "/home/dev/.gitconfig --unset http.proxy"),
       {}},
      {"a variable libgit2 refuses",
       refusedVariable,
       "https://git.test/",
       true,
       failed(
           name,
           "https://git.test/: HTTPS_PROXY is \"127.0.0.1:3128\", which libgit2 does not take for a proxy's "
           "URL: every clone fails",
           "give HTTPS_PROXY a proxy's URL (http://host:port), or unset it"),
       {}},
      {"plain HTTP",
       plain,
       "http://git.test/",
       true,
       passed(name,
              "http://git.test/: direct (libgit2 sends plain HTTP to the server itself, not through "
              "http://127.0.0.1:3128 of http.proxy in /home/dev/.gitconfig)"),
       {}},
      {"a URL that insteadOf rewrites",
       rewritten,
       "https://git.test/org/r.git",
       true,
       passed(name,
              "https://git.test/org/r.git (as https://mirror.test/org/r.git, by "
              "url.https://mirror.test/.insteadof "
              "in /etc/gitconfig): through http://127.0.0.1:3128 (http.https://mirror.test.proxy in "
              "/home/dev/.gitconfig; answers); loopback is exempt"),
       {"http://127.0.0.1:3128"}},
      {"unreadable configuration",
       unreadable,
       "https://git.test/",
       true,
       failed(name,
              "https://git.test/: cannot read git's configuration: failed to parse config file (in "
              "/home/dev/.gitconfig:1)",
              "correct the file the message names"),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::FakeGitClient git;
    git.script.proxy = c.proxy;
    ProxyAtLoopback proxies(c.answers);
    CheckResult result = gitProxyCheck(git, proxies, c.url);
    EXPECT_EQ(result.state, c.expected.state);
    EXPECT_EQ(result.detail, c.expected.detail);
    EXPECT_EQ(result.fix, c.expected.fix);
    EXPECT_EQ(proxies.asked, c.asked);
  }
}

TEST(GitProxyCheck, AFileNameThatTheShellWouldSplitIsQuotedInTheCommand) {
  testing::FakeGitClient git;
  git.script.proxy = configured("http://127.0.0.1:3128", "http.proxy", "/home/dev's files/.gitconfig");
  ProxyAtLoopback proxies(false);
  EXPECT_EQ(gitProxyCheck(git, proxies, "https://git.test/").fix,
            "correct or unset http.proxy (no_proxy does not apply to it): git config --file "
            "'/home/dev'\\''s files/.gitconfig' --unset http.proxy");
}

}  // namespace
}  // namespace kovane::commands::doctor
