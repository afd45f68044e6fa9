// An artifact repository that hangs, drops the connection, or sends a body
// shorter or longer than it declares: the download ends the process with
// status 1 and a message within its time limit (the checksum's request too),
// and leaves no archive or distribution behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "kovane/http/curl_http_client.hpp"
#include "kovane/store/distro.hpp"
#include "kovane/store/store.hpp"
#include "support/expect_exit.hpp"
#include "support/raw_http_server.hpp"
#include "support/test_context.hpp"

namespace kovane::store {
namespace {

using Behaviour = testing::RawHttpServer::Behaviour;

TEST(MisbehavingRepository, EachBreakageEndsTheDownloadWithStatusOneWithinItsLimit) {
  struct Case {
    Behaviour behaviour;
    std::string body;
    std::size_t declared;
    std::string message;          // the start of the error text
    bool checksumBroken = false;  // the checksum's request meets the breakage, else there is none
  };
  const Case cases[] = {
      {Behaviour::Hang, "", 0, "Could not load distro '7.0.0' from remote server: "},
      {Behaviour::Drop, "", 0, "Could not load distro '7.0.0' from remote server: "},
      {Behaviour::Short, "PK\x03\x04 only the start", 4000, "Could not save distro: "},
      {Behaviour::HangInBody, "PK\x03\x04 only the start", 4000, "Could not save distro: "},
      {Behaviour::Long, "PK\x03\x04 more than declared", 6, "Could not open zip file: "},
      {Behaviour::Hang, "", 0, "Could not load distro '7.0.0' checksum from remote server: ", true},
  };
  for (const Case& c : cases) {
    testing::RawHttpServer server(c.behaviour, c.body, c.declared);
    if (!c.checksumBroken) {
      server.answerNotFound(".sha256");
      server.answerNotFound(".sha1");
    }
    testing::TestContext test;
    test.environment.set("KOVANE_CLI_ARTIFACTS_URL", server.url());
    test.environment.set("KOVANE_CLI_DOWNLOAD_TIMEOUT", "1");
    test.http = std::make_unique<http::CurlHttpClient>(test.environment);
    ensureDirStructure(test.context());
    auto start = std::chrono::steady_clock::now();
    platform::ProcessExit exit =
        testing::exitOf([&] { EnsureDistroExists(test.context(), "linux-sdk-7.0.0"); });
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(exit.status(), 1) << c.message;
    EXPECT_TRUE(exit.errorText().starts_with(c.message)) << exit.errorText();
    EXPECT_LT(elapsed, std::chrono::seconds(5)) << c.message;
    EXPECT_TRUE(std::filesystem::is_empty(getDistrosDir(test.context()))) << c.message;
  }
}

}  // namespace
}  // namespace kovane::store
