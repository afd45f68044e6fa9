/*
 * Checks that a URL can be fetched over HTTP or HTTPS before a request is made of it; the first
 * fault found is the one reported.
 */
#include "kovane/store/artifact_request.hpp"

#include "kovane/remote/marshalled_url.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::store {

http::HttpRequest artifactRequest(const std::string& url, std::string_view failureMessage) {
  std::string error;
  auto parsed = remote::ParseMarshalledUrl(url, error);
  if (parsed && parsed->scheme() != "http" && parsed->scheme() != "https")
    error = "unsupported protocol scheme \"" + parsed->scheme() + "\"";
  if (parsed && error.empty() && parsed->hostname().empty()) error = "no host in request URL";
  if (!error.empty()) terminal::Fatal(error, failureMessage);
  http::HttpRequest request;
  // The URL goes out as it was given; the parsed form serves only the checks.
  request.url = url;
  return request;
}

}  // namespace kovane::store
