/*
 * Ends the process with status 1 and one line of text when an HTTP answer reports an error or
 * cannot be decoded; neither function returns to its caller.
 */
#include "kovane/commands/common/response.hpp"

namespace kovane::commands::common {

void failOnErrorAnswer(const util::HttpResponse& response, const std::string& body) {
  KovaneError error;
  // DecodeJson gives back an error text, so empty means the body parsed.
  if (DecodeJson(body, error).empty() && !error.message.empty()) {
    // An error body without its own status takes the answer's.
    int status = error.status != 0 ? error.status : response.status;
    throw util::ProcessExit(1, std::to_string(status) + " " + error.message + "\n");
  }
  // A body that does not parse, or has no message, leaves only the status line to show.
  throw util::ProcessExit(1, response.statusLine() + "\n");
}

void failOnUndecodable(const std::string& error) {
  throw util::ProcessExit(1, "Error parsing response " + error + "\n");
}

}  // namespace kovane::commands::common
