#pragma once

#include <cstdint>
#include <string>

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

// Sends the request with SendRequest behind a spinner labelled `label` and
// decodes the answer into a record with ParseResponse.
template <class T>
T fetchRecord(context::Context& context, const http::HttpRequest& request, std::string_view label) {
  http::HttpResponse response = SendRequest(context, request, label);
  T record;
  ParseResponse(context, response, record);
  return record;
}

}  // namespace kovane::remote
