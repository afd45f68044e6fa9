#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "kovane/context/context_fwd.hpp"
#include "kovane/http/http_client.hpp"
#include "kovane/remote/auth.hpp"

namespace kovane::remote {

inline constexpr std::chrono::milliseconds defaultRequestLimit = std::chrono::minutes(1);

// A request to the management interface (or, for an absolute URL, to that
// address) with the JSON content type and basic authentication. The
// credentials come from `authToken` (the command's `auth` flag), else the
// active remote's user and password, else a prompt (EnsureAuth); requests to
// the marketplace endpoint (marketUrl) carry an empty pair and never prompt.
// Ends the process on a malformed URL.
http::HttpRequest CreateRequest(context::Context& context, std::string_view authToken,
                                std::string_view method, std::string_view url,
                                std::optional<std::string> body = std::nullopt);

// The credentials CreateRequest uses, first match: `authToken` (the --auth
// flag); KOVANE_CLI_REMOTE_USER and KOVANE_CLI_REMOTE_PASS; the auth file of
// KOVANE_CLI_REMOTE_AUTH_FILE (which --auth-file sets); the stored login of the
// added remote in use, for a request to that remote (`url` relative, or with
// its scheme, host and port) and never for one to another server; a prompt. A
// malformed token from the first two leads to the prompt.
Credentials requestCredentials(context::Context& context, std::string_view authToken,
                               std::string_view url = {});

// The credentials requestCredentials would take for `url` without a token
// and without asking, with where they came from; nullopt when it would ask.
struct GivenCredentials {
  Credentials credentials{};
  std::string source{};
};
std::optional<GivenCredentials> givenCredentials(context::Context& context, std::string_view url);
// Builds the request with the given credentials; never prompts. A URL with a
// scheme is used for its scheme, host, port and path; any other URL is a path
// on the active remote: one beginning with "/" replaces the remote's path, any
// other is appended to it after exactly one "/", a query it carries is kept. Ends the
// process with "Not a valid url: " or "Params error: " when the URL is unusable.
http::HttpRequest doCreateRequest(context::Context& context, std::string_view method, std::string_view url,
                                  const std::string& user, const std::string& pass,
                                  std::optional<std::string> body = std::nullopt);

// Sends the request within `timeLimit` (the whole exchange, body included).
// With a non-empty message a spinner runs on standard error while the request
// is in flight and leaves "\r", the message and "..." on its line, without a
// line end (not for programs: terminal/output_mode.hpp). Returns the answer or
// the transport error; never ends the process.
http::HttpResult sendRequestOnce(context::Context& context, const http::HttpRequest& request,
                                 std::string_view message, std::chrono::milliseconds timeLimit);

// sendRequestOnce, for requests that may carry a stored login: once the
// server refused it (401), the login is renewed (login_renewal.hpp) and the
// request sent again with what the user typed. Never ends the process.
http::HttpResult SendRequestCustom(context::Context& context, const http::HttpRequest& request,
                                   std::string_view message, std::chrono::milliseconds timeLimit);

// SendRequestCustom with a limit of one minute; when no answer comes, ends the
// process with "Unable to connect to remote service: " and the error.
http::HttpResponse SendRequest(context::Context& context, const http::HttpRequest& request,
                               std::string_view message,
                               std::chrono::milliseconds timeLimit = defaultRequestLimit);

}  // namespace kovane::remote
