/*
 * Builds HTTP requests for the active remote or an absolute address and sends them. On the
 * building side CreateRequest settles the credentials through requestCredentials and hands them to
 * doCreateRequest, which stores them in the request as basic authentication. On the sending side
 * SendRequest calls SendRequestCustom, which calls sendRequestOnce; from the outside in, these
 * layers add the exit on a transport error, the renewal of a login, and the offline check with the
 * spinner. The sending side reads the credentials back from the request, so a request can be built
 * well before it is sent.
 */
#include "kovane/remote/request.hpp"
#include "kovane/terminal/debug_trace.hpp"

#include <algorithm>

#include "kovane/context/context.hpp"
#include "kovane/http/loopback.hpp"
#include "kovane/http/offline_mode.hpp"
#include "kovane/remote/auth.hpp"
#include "kovane/remote/auth_file.hpp"
#include "kovane/remote/login_renewal.hpp"
#include "kovane/remote/marshalled_url.hpp"
#include "kovane/remote/remote.hpp"
#include "kovane/remote/settings.hpp"
#include "kovane/remote/stored_login.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/output_mode.hpp"
#include "kovane/terminal/spinner.hpp"

namespace kovane::remote {
namespace {

// An HTTP method is a token: visible ASCII without separators.
bool isToken(std::string_view text) {
  static constexpr std::string_view separators = "()<>@,;:\\\"/[]?={} \t";
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    // A byte of 0x80 or more fails whether char is signed (negative, so below 0x20) or unsigned
    // (above 0x7F).
    return c > 0x20 && c < 0x7F && separators.find(c) == std::string_view::npos;
  });
}

// A host name that holds colons is an IPv6 address and needs its brackets back.
std::string hostForUrl(const std::string& hostname) {
  // Without brackets the colons of "::1" would run into the one before the port; "[::1]:9000"
  // stays unambiguous.
  return hostname.find(':') == std::string::npos ? hostname : "[" + hostname + "]";
}

// The remote's path and a relative endpoint with exactly one slash between
// them, whether or not the remote's URL ends with one ("http://host:4848/").
std::string joinPath(std::string_view base, std::string_view endpoint) {
  while (base.ends_with('/')) base.remove_suffix(1);
  // Both "/admin" and "/admin/" with "repo/list" give "/admin/repo/list"; an empty base gives
  // "/repo/list".
  return std::string(base) + "/" + std::string(endpoint);
}

// Whether a request to `url` goes to the remote itself: a stored login is its
// secret, not to be handed to another server (such as the local information endpoint).
bool isOnRemote(const MarshalledUrl& remote, std::string_view url) {
  std::string error;
  auto target = parseUrlReference(url, error);
  // A relative URL is resolved against the remote, so it counts as the remote's. So does one that
  // does not parse, which doCreateRequest rejects when it parses the same text.
  if (!target || !target->isAbsolute()) return true;
  auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
  };
  return lower(target->scheme()) == lower(remote.scheme()) &&
         lower(target->hostname()) == lower(remote.hostname()) && target->port() == remote.port();
}

}  // namespace

http::HttpRequest CreateRequest(context::Context& context, std::string_view authToken,
                                std::string_view method, std::string_view url,
                                std::optional<std::string> body) {
  // Tested before any credentials are looked up, so even a token given with --auth is left out of
  // a marketplace request.
  if (url == marketUrl(context.environment))
    return doCreateRequest(context, method, url, "", "", std::move(body));
  // Credentials are settled before doCreateRequest checks the URL, so a prompt can come ahead of a
  // "Not a valid url" exit.
  remote::Credentials credentials = requestCredentials(context, authToken, url);
  return doCreateRequest(context, method, url, credentials.user, credentials.password, std::move(body));
}

// The first source that applies wins. givenCredentials walks the same order after the flag, so a
// change to the order here has to be made there too.
Credentials requestCredentials(context::Context& context, std::string_view authToken, std::string_view url) {
  // The trace names the source, not the user or password taken from it.
  auto chosen = [&](std::string_view source) {
    terminal::traceDecision(context.terminal, context.environment, "credentials: " + std::string(source));
  };
  if (!authToken.empty()) {
    chosen("--auth");
    return EnsureAuth(context, std::string(authToken));
  }
  RemoteData active = GetActiveRemote(context);
  if (!active.User.empty() || !active.Pass.empty()) {
    chosen("KOVANE_CLI_REMOTE_USER and KOVANE_CLI_REMOTE_PASS");
    // One variable is enough: the user "admin" alone gives "admin:", a token with an empty
    // password. A colon inside either value gives a token with too many parts, which EnsureAuth
    // answers with a prompt.
    return EnsureAuth(context, active.User + ":" + active.Pass);
  }
  std::string authFile = context.environment.value("KOVANE_CLI_REMOTE_AUTH_FILE");
  if (!authFile.empty()) {
    chosen("the auth file " + authFile);
    return readAuthFile(context, authFile);
  }
  if (!active.Name.empty() && isOnRemote(active.Url, url)) {
    Remotes remotes = readRemotes(context);
    const NamedRemote* remote = remotes.find(active.Name);
    // A remote that is not in the list, has no login or whose lookup finds nothing falls through
    // to the prompt.
    if (remote != nullptr && !remote->login.empty()) {
      if (auto stored = lookupLogin(context, *remote)) {
        chosen("the stored login of remote '" + active.Name + "'");
        // withRenewal can return a different pair from the stored one. SendRequestCustom asks it
        // again when sending, for requests that already hold the older pair.
        return withRenewal(std::move(*stored));
      }
    }
  }
  chosen("the question");
  return EnsureAuth(context, "");
}

std::optional<GivenCredentials> givenCredentials(context::Context& context, std::string_view url) {
  RemoteData active = GetActiveRemote(context);
  if (!active.User.empty() || !active.Pass.empty()) {
    // A malformed pair ends the search instead of moving on to the auth file, because
    // requestCredentials would prompt at this point.
    if (!isValidAuthToken(active.User + ":" + active.Pass)) return std::nullopt;
    return GivenCredentials{{active.User, active.Pass}, "KOVANE_CLI_REMOTE_USER and KOVANE_CLI_REMOTE_PASS"};
  }
  std::string authFile = context.environment.value("KOVANE_CLI_REMOTE_AUTH_FILE");
  if (!authFile.empty())
    return GivenCredentials{readAuthFile(context, authFile), "the auth file " + authFile};
  if (!active.Name.empty() && isOnRemote(active.Url, url)) {
    Remotes remotes = readRemotes(context);
    const NamedRemote* remote = remotes.find(active.Name);
    if (remote != nullptr && !remote->login.empty()) {
      if (auto stored = lookupLogin(context, *remote))
        return GivenCredentials{std::move(*stored), "the stored login of remote '" + active.Name + "'"};
    }
  }
  return std::nullopt;
}

http::HttpRequest doCreateRequest(context::Context& context, std::string_view method, std::string_view url,
                                  const std::string& user, const std::string& pass,
                                  std::optional<std::string> body) {
  std::string error;
  auto parsed = remote::parseUrlReference(url, error);
  if (!parsed) terminal::Fatal(error, "Not a valid url: " + remote::withoutUserInfo(url));

  std::string scheme, hostname, port, path;
  if (parsed->isAbsolute()) {
    scheme = parsed->scheme();
    hostname = parsed->hostname();
    port = parsed->port();
    path = parsed->escapedPath();
  } else {
    remote::RemoteData active = remote::GetActiveRemote(context);
    scheme = active.Url.scheme();
    hostname = active.Url.hostname();
    port = active.Url.port();
    // The relative URL is used as raw text, which keeps its query. On a remote with the path
    // "/admin", "repo/list" becomes "/admin/repo/list" while "/task/42" stays "/task/42".
    path = url.starts_with('/') ? std::string(url) : joinPath(active.Url.escapedPath(), url);
  }
  // scheme://host:port followed by the path; an empty port leaves "host:", the scheme's default port.
  std::string text = scheme + "://" + hostForUrl(hostname) + ":" + port + path;

  // The first parse saw only `url`; this one checks the joined text, including what came from the
  // remote's settings.
  auto target = remote::parseUrlReference(text, error);
  if (!target) terminal::Fatal(error, "Params error: ");
  if (!isToken(method)) terminal::Fatal("invalid method \"" + std::string(method) + "\"", "Params error: ");

  http::HttpRequest request;
  request.method = std::string(method);
  std::string targetPort = target->port();
  request.url = target->scheme() + "://" + hostForUrl(target->hostname()) +
                (targetPort.empty() ? std::string{} : ":" + targetPort) + target->requestUri();
  request.body = std::move(body);
  request.setHeader("Content-Type", "application/json");
  // Set for an empty pair too, so such a request still carries an Authorization header.
  request.setBasicAuth(user, pass);
  return request;
}

http::HttpResult sendRequestOnce(context::Context& context, const http::HttpRequest& request,
                                 std::string_view message, std::chrono::milliseconds timeLimit) {
  // Offline, only this machine is asked (a local server's management interface).
  if (http::offlineMode(context.environment)) {
    // Checked before the spinner starts and the client is called, so a refused request reaches
    // neither; refuseOffline ends the process.
    const std::string host = http::urlHost(request.url).value_or("");
    if (!http::isLoopbackHost(host)) http::refuseOffline("Could not send a request to " + host);
  }
  std::optional<terminal::Spinner> spinner;
  if (!message.empty() && !terminal::jsonOutput(context.environment)) {
    spinner.emplace(context.terminal);
    spinner->setPrefix(std::string(message));
    // The carriage return puts the final text over the animation on the same line.
    spinner->setFinalText("\r" + std::string(message) + "...");
    spinner->start();
  }
  http::HttpResult result = context.http.send(request, timeLimit);
  // Stopped before returning, so the final text is on the terminal before a caller prints an error
  // or a result.
  if (spinner) spinner->stop();
  return result;
}

http::HttpResult SendRequestCustom(context::Context& context, const http::HttpRequest& request,
                                   std::string_view message, std::chrono::milliseconds timeLimit) {
  if (request.basicAuth) {
    Credentials sent{request.basicAuth->user, request.basicAuth->password};
    Credentials renewed = withRenewal(sent);
    // A changed pair is sent once and its answer returned as it is, even a 401; an unchanged pair
    // goes on to the normal path below.
    if (renewed.user != sent.user || renewed.password != sent.password) {
      // The caller's request is const, so the new pair goes into a copy that keeps the method, URL
      // and body.
      http::HttpRequest renewedRequest = request;
      renewedRequest.setBasicAuth(std::move(renewed.user), std::move(renewed.password));
      return sendRequestOnce(context, renewedRequest, message, timeLimit);
    }
  }
  http::HttpResult result = sendRequestOnce(context, request, message, timeLimit);
  // ok() comes first because a transport error leaves no response to read. At most one resend
  // follows, and its answer is final; without a renewed login the caller gets the first 401.
  if (result.ok() && result.response->status == 401) {
    if (auto typed = renewRefusedLogin(context, request)) {
      http::HttpRequest renewedRequest = request;
      renewedRequest.setBasicAuth(std::move(typed->user), std::move(typed->password));
      return sendRequestOnce(context, renewedRequest, message, timeLimit);
    }
  }
  return result;
}

http::HttpResponse SendRequest(context::Context& context, const http::HttpRequest& request,
                               std::string_view message, std::chrono::milliseconds timeLimit) {
  http::HttpResult result = SendRequestCustom(context, request, message, timeLimit);
  if (!result.ok()) {
    // Fatal does not return, so the response below is known to be present when it is moved out.
    terminal::Fatal(result.error.empty() ? "no answer" : result.error,
                    "Unable to connect to remote service: ");
  }
  return std::move(*result.response);
}

}  // namespace kovane::remote
