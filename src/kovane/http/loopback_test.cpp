#include "kovane/http/loopback.hpp"

#include <gtest/gtest.h>

namespace kovane::http {
namespace {

TEST(Loopback, TellsLoopbackHostsFromOthers) {
  struct Case {
    const char* host;
    bool loopback;
  };
  const Case cases[] = {
      {"localhost", true},
      {"LocalHost", true},
      {"localhost.", true},
      {"git.localhost", true},
      {"127.0.0.1", true},
      {"127.255.3.4", true},
      {"::1", true},
      {"0:0:0:0:0:0:0:1", true},
      {"localhost.example", false},
      {"notlocalhost", false},
      {"128.0.0.1", false},
      {"126.255.255.255", false},
      {"127.0.0.1.nip.io", false},
      {"::2", false},
      {"::ffff:127.0.0.1", false},
      {"", false},
      {"example.com", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isLoopbackHost(c.host), c.loopback) << c.host;
}

TEST(Loopback, FindsTheHostOfAUrl) {
  struct Case {
    const char* url;
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {"https://127.0.0.1:8443/starter.git", "127.0.0.1"},
      {"https://user:pass@LOCALHOST/x", "localhost"},
      {"http://[::1]:8080/x", "::1"},
      {"https://git.example.com", "git.example.com"},
      {"https://evil.example/@localhost/x", "evil.example"},
      {"https://a@b@evil.example:1/x?y@localhost", "evil.example"},
      {"git@github.com:kovane/starter.git", std::nullopt},
      {"starter", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(urlHost(c.url), c.host) << c.url;
}

}  // namespace
}  // namespace kovane::http
