/*
 * Checks the size of an answer and turns an unusable one into a ProcessExit with status 1. The
 * response templates call the declared check before reading the body and the received check after
 * it. Server text is escaped before it reaches the terminal.
 */
#include "kovane/remote/response.hpp"

#include <algorithm>
#include <charconv>

#include "kovane/util/quoted_text.hpp"

namespace kovane::remote {

void refuseDeclaredLonger(const http::HttpResponse& response, std::size_t longest, std::string_view source) {
  auto header = response.header("Content-Length");
  std::uint64_t length = 0;
  // A header that is missing, not a number or too large for 64 bits is let through here;
  // refuseReceivedLonger then judges the body itself.
  if (!header || std::from_chars(header->data(), header->data() + header->size(), length).ec != std::errc{} ||
      length <= longest)
    return;
  throw platform::ProcessExit(1, "Refusing the answer of " + std::string(source) + ": it declares " +
                                     std::to_string(length) + " bytes, " + http::longerThan(longest) + "\n");
}

void refuseReceivedLonger(const std::string& body, std::size_t longest, std::string_view source) {
  if (body.size() <= longest) return;
  // No size is given, since reading may have stopped before the body's end.
  throw platform::ProcessExit(
      1, "Refusing the answer of " + std::string(source) + ": it is " + http::longerThan(longest) + "\n");
}

std::size_t contentLengthHint(const std::string& header) {
  constexpr std::size_t cap = 64 * 1024 * 1024;
  constexpr std::size_t readChunk = 256 * 1024;
  std::size_t length = 0;
  auto result = std::from_chars(header.data(), header.data() + header.size(), length);
  if (result.ec != std::errc{}) return 0;
  // Capping before adding keeps the sum from overflowing: 1000 gives 263144, and 1 GiB gives 64
  // MiB plus 256 KiB.
  return std::min(length, cap) + readChunk;
}

void failOnErrorAnswer(const http::HttpResponse& response, const std::string& body) {
  KovaneError error;
  // decodeJson returns an empty text on success. A body that is not JSON, or has no message, falls
  // back to the status line.
  if (json::decodeJson(body, error).empty() && !error.message.empty()) {
    // An error body without its own status takes the answer's.
    int status = error.status != 0 ? error.status : response.status;
    throw platform::ProcessExit(1, std::to_string(status) + " " + util::escapeControls(error.message) + "\n");
  }
  throw platform::ProcessExit(1, util::escapeControls(response.statusLine()) + "\n");
}

void failOnUndecodable(const std::string& error) {
  throw platform::ProcessExit(1, "Error parsing response " + util::escapeControls(error) + "\n");
}

}  // namespace kovane::remote
