#include "kovane/http/traced_http_client.hpp"

#include <gtest/gtest.h>

namespace kovane::http {
namespace {

TEST(TracedHttpClient, HidesTheValuesOfCredentialHeadersInAnyLetterCase) {
  struct Case {
    const char* name;
    const char* shown;
  };
  const Case cases[] = {
      {"Authorization", "<redacted>"},       {"authorization", "<redacted>"},
      {"PROXY-AUTHORIZATION", "<redacted>"}, {"Cookie", "<redacted>"},
      {"set-cookie", "<redacted>"},          {"Content-Type", "secret"},
      {"X-Authorization-Hint", "secret"},    {"Cookies", "secret"},
  };
  for (const Case& c : cases) EXPECT_EQ(tracedHeaderValue(c.name, "secret"), c.shown) << c.name;
}

}  // namespace
}  // namespace kovane::http
