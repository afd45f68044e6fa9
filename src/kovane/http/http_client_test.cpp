// Reading a body to its end through the generic path, as doubles and in-memory
// answers are read.
#include "kovane/http/http_client.hpp"

#include <gtest/gtest.h>

namespace kovane::http {
namespace {

// Hands out its text a few bytes per read, then fails when told to.
class TrickleBody : public HttpBody {
 public:
  TrickleBody(std::string text, std::size_t step, std::string failure)
      : text_(std::move(text)), step_(step), failure_(std::move(failure)) {}
  std::size_t read(char* buffer, std::size_t size, std::string& error) override {
    std::size_t count = std::min({size, step_, text_.size() - position_});
    text_.copy(buffer, count, position_);
    position_ += count;
    if (count == 0) error = failure_;
    return count;
  }

 private:
  std::string text_;
  std::size_t step_;
  std::size_t position_ = 0;
  std::string failure_;
};

TEST(ReadAll, AppendsTheWholeBodyWhateverRoomWasReserved) {
  std::string body;
  for (int i = 0; body.size() < 600 * 1024; ++i) body += std::to_string(i) + ",";
  struct Case {
    std::string start;
    std::size_t reserve;
    std::size_t step;
  };
  const Case cases[] = {
      {"", 0, 100000}, {"", body.size(), 100000},      {"", body.size(), 7},
      {"", 10, 4096},  {"head:", body.size(), 100000},
  };
  for (const Case& c : cases) {
    std::string text = c.start;
    text.reserve(c.reserve);
    TrickleBody source(body, c.step, "");
    EXPECT_EQ(readAll(source, text), "");
    EXPECT_EQ(text, c.start + body) << c.reserve << " " << c.step;
  }
}

TEST(ReadAll, KeepsWhatCameBeforeAFailure) {
  std::string text;
  TrickleBody source("partial", 3, "connection reset");
  EXPECT_EQ(readAll(source, text), "connection reset");
  EXPECT_EQ(text, "partial");
  std::string empty;
  EXPECT_EQ(readAll(*makeStringBody(""), empty), "");
  EXPECT_EQ(empty, "");
}

}  // namespace
}  // namespace kovane::http
