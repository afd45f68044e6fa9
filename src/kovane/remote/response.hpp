#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kovane/context/context_fwd.hpp"
#include "kovane/http/http_client.hpp"
#include "kovane/json/json_reader.hpp"
#include "kovane/json/record.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/remote/request.hpp"

namespace kovane::remote {

struct KovaneErrorContext {
  bool authenticated{};
  json::List<std::string> principals{};
  KOVANE_FIELDS(KovaneErrorContext, authenticated, principals)
};

// The body of an unsuccessful answer.
struct KovaneError {
  std::uint16_t status{};
  std::string message{};
  KovaneErrorContext context{};
  KOVANE_FIELDS(KovaneError, status, message, context)
};

// Ends the process with status 1 after writing, for an answer other than 200,
// the server's "%d %s\n" error line or else the status line, control
// characters escaped; the body has been read to its end.
[[noreturn]] void failOnErrorAnswer(const http::HttpResponse& response, const std::string& body);
// Ends the process with status 1 and "Error parsing response " and the error.
[[noreturn]] void failOnUndecodable(const std::string& error);

// The room to set aside for a body of the announced length (capped, so that
// a wrong header cannot make the tool ask for gigabytes up front).
std::size_t contentLengthHint(const std::string& header);

// Reads the answer's body to its end. On status 200 fills `target` from its
// first JSON value and returns; otherwise, or when the body does not decode
// (or cannot be read to its end), ends the process with status 1 and the
// message on standard error.
template <class T>
void ParseResponse(context::Context& context, http::HttpResponse& response, T& target) {
  (void)context;
  std::string body;
  if (auto length = response.header("Content-Length")) body.reserve(contentLengthHint(*length));
  std::string readError = response.body ? http::readAll(*response.body, body) : std::string{};
  response.body.reset();
  if (response.status != 200) failOnErrorAnswer(response, body);
  if (!readError.empty()) failOnUndecodable(readError);
  std::string error = json::decodeJson(body, target);
  if (!error.empty()) failOnUndecodable(error);
}

// The longest answer taken for a listing: the version search's, the
// marketplace catalogue's. Either is a few kilobytes; one longer is no listing.
inline constexpr std::size_t longestListing = std::size_t{16} << 20;

// Ends the process with status 1 and "Refusing the answer of <source>: it is
// longer than ..." when the answer declares more than `longest` bytes.
void refuseDeclaredLonger(const http::HttpResponse& response, std::size_t longest, std::string_view source);
// The same for a body that turned out longer (read with readAtMost).
void refuseReceivedLonger(const std::string& body, std::size_t longest, std::string_view source);

// Like ParseResponse, for an answer never longer than `longest` bytes: one
// declared or received longer ends the process before it is read further.
template <class T>
void parseShortResponse(http::HttpResponse& response, T& target, std::size_t longest,
                        std::string_view source) {
  refuseDeclaredLonger(response, longest, source);
  std::string body;
  std::string readError = response.body ? http::readAtMost(*response.body, body, longest) : std::string{};
  response.body.reset();
  refuseReceivedLonger(body, longest, source);
  if (response.status != 200) failOnErrorAnswer(response, body);
  if (!readError.empty()) failOnUndecodable(readError);
  std::string error = json::decodeJson(body, target);
  if (!error.empty()) failOnUndecodable(error);
}

// Sends the request with SendRequest behind a spinner labelled `label` and
// decodes the answer into a record with ParseResponse (with parseShortResponse
// when `longest` is given).
template <class T>
T fetchRecord(context::Context& context, const http::HttpRequest& request, std::string_view label,
              std::optional<std::size_t> longest = std::nullopt) {
  http::HttpResponse response = SendRequest(context, request, label);
  T record;
  if (longest) {
    parseShortResponse(response, record, *longest, request.method + " " + http::withoutUserInfo(request.url));
  } else {
    ParseResponse(context, response, record);
  }
  return record;
}

}  // namespace kovane::remote
