#include "kovane/http/proxy_choice.hpp"

#include <gtest/gtest.h>

#include <map>

#include "support/test_context.hpp"

namespace kovane::http {
namespace {

TEST(ProxyChoice, FollowsTheVariablesForTheSchemeTheExceptionsAndTheLoopbackRule) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> variables;
    const char* url;
    const char* proxy;
  };
  const Case cases[] = {
      {"none set", {}, "https://repo.test/x", ""},
      {"https takes https_proxy", {{"https_proxy", "http://p:1"}}, "https://repo.test/x", "http://p:1"},
      {"or HTTPS_PROXY", {{"HTTPS_PROXY", "http://p:2"}}, "https://repo.test/x", "http://p:2"},
      {"http takes only the lower-case name", {{"HTTP_PROXY", "http://p:3"}}, "http://repo.test/", ""},
      {"http_proxy for http", {{"http_proxy", "http://p:3"}}, "http://repo.test/", "http://p:3"},
      {"http_proxy is not for https", {{"http_proxy", "http://p:3"}}, "https://repo.test/", ""},
      {"all_proxy when none for the scheme",
       {{"all_proxy", "http://p:4"}},
       "https://repo.test/",
       "http://p:4"},
      {"the scheme's own comes first",
       {{"all_proxy", "http://p:4"}, {"https_proxy", "http://p:1"}},
       "HTTPS://repo.test/",
       "http://p:1"},
      {"loopback is exempt", {{"https_proxy", "http://p:1"}}, "https://127.0.0.1:8443/", ""},
      {"localhost is exempt", {{"http_proxy", "http://p:1"}}, "http://localhost:4848/", ""},
      {"no_proxy names the host",
       {{"https_proxy", "http://p:1"}, {"no_proxy", "other.test, repo.test"}},
       "https://repo.test/",
       ""},
      {"no_proxy names a parent domain",
       {{"https_proxy", "http://p:1"}, {"NO_PROXY", ".test"}},
       "https://repo.test/",
       ""},
      {"a suffix that is no domain is not exempt",
       {{"https_proxy", "http://p:1"}, {"no_proxy", "po.test"}},
       "https://repo.test/",
       "http://p:1"},
      {"* exempts every host", {{"https_proxy", "http://p:1"}, {"no_proxy", "*"}}, "https://repo.test/", ""},
  };
  for (const Case& c : cases) {
    testing::FakeEnvironment environment;
    for (const auto& [name, value] : c.variables) environment.set(name, value);
    EXPECT_EQ(proxyFor(environment, c.url), c.proxy) << c.what;
  }
}

}  // namespace
}  // namespace kovane::http
