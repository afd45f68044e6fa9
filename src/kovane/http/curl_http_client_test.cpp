#include "kovane/http/curl_http_client.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fakes/management_server.hpp"
#include "support/test_context.hpp"

namespace kovane::http {
namespace {

// libcurl writes a body straight into the reader's buffer when nothing is kept
// from before, and keeps only what does not fit: whatever the reader's buffer
// size, the pieces come out whole and in their order.
TEST(CurlHttpBody, ReadsInPiecesOfAnySizeGiveTheBodyInItsOrder) {
  std::string body;
  for (int i = 0; body.size() < 3 * 1024 * 1024; ++i) body += std::to_string(i * 2654435761u) + ",";
  testing::ManagementServer server;
  server.on("GET", "/body", testing::Reply::raw(200, body, "application/octet-stream"));
  testing::FakeEnvironment environment;
  CurlHttpClient client(environment);
  for (std::size_t piece : {std::size_t{1}, std::size_t{1000}, std::size_t{64 * 1024},
                            std::size_t{256 * 1024}, std::size_t{300 * 1024}, std::size_t{4 * 1024 * 1024}}) {
    HttpRequest request;
    request.url = server.url() + "/body";
    HttpResult result = client.send(request, std::chrono::seconds(30));
    ASSERT_TRUE(result.ok()) << result.error;
    std::string read;
    std::string buffer(piece, '\0');
    std::string error;
    // Small pieces would take long for the whole body: its first megabyte, then the rest at once.
    while (read.size() < (piece < 1000 ? std::size_t{1} << 20 : body.size())) {
      std::size_t count = result.response->body->read(buffer.data(), buffer.size(), error);
      if (count == 0) break;
      read.append(buffer, 0, count);
    }
    EXPECT_EQ(error, "") << piece;
    EXPECT_EQ(result.response->body->readRest(read), "") << piece;
    EXPECT_TRUE(read == body) << "pieces of " << piece << ": " << read.size() << " of " << body.size()
                              << " bytes";
  }
}

}  // namespace
}  // namespace kovane::http
