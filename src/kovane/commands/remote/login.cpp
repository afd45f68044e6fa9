/*
 * Gets credentials for an added remote, tries them on the server and saves them once they have
 * passed. The run step finds the remote first, so an unknown name fails before any question is
 * asked. It then collects the credentials, sends one GET for the repository listing and stores the
 * login last, after the failure cases have been dealt with.
 */
#include "kovane/commands/remote/login.hpp"

#include <fmt/format.h>

#include "kovane/command/auth_flag.hpp"
#include "kovane/commands/remote/remote_name_arg.hpp"
#include "kovane/remote/auth.hpp"
#include "kovane/remote/auth_file.hpp"
#include "kovane/remote/marshalled_url.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/response.hpp"
#include "kovane/remote/stored_login.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/output_mode.hpp"

namespace kovane::commands::remote {
namespace {

using kovane::remote::Credentials;

// The user and the password, each asked for on its own; the password without echo.
Credentials askCredentials(context::Context& context) {
  Credentials credentials;
  credentials.user = terminal::PromptUntilTrue(
      context.terminal, context.environment, "",
      [](const std::string& current, std::uint8_t attempt) -> std::string {
        // The callback returns the next question, or an empty text to accept the answer. Attempt 0
        // comes before anything is typed, so it has to return the first question.
        if (attempt == 0) return "User: ";
        // A colon would end the user name inside basic authentication.
        if (current.find(':') != std::string::npos) return "A user name must not contain ':' (User): ";
        return {};
      },
      kovane::remote::credentialSources);
  // Whatever is typed is accepted on the next attempt; the server decides whether it is right.
  credentials.password = terminal::promptUntilTrueSecret(
      context.terminal, context.environment, "",
      [](const std::string&, std::uint8_t attempt) -> std::string {
        return attempt == 0 ? "Password: " : "";
      },
      kovane::remote::credentialSources);
  return credentials;
}

// The credentials to store: --auth, the environment's, the auth file's, else asked for.
Credentials loginCredentials(context::Context& context, const LoginOptions& options) {
  // The first source that is set wins and the later ones are not consulted, so an explicit
  // `--auth` overrides the environment.
  if (!options.auth.empty()) return kovane::remote::EnsureAuth(context, options.auth);
  std::string user = context.environment.value("KOVANE_CLI_REMOTE_USER");
  std::string pass = context.environment.value("KOVANE_CLI_REMOTE_PASS");
  // One of the two variables is enough to choose this source: user `ann` with no password is
  // passed on as `ann:`, and the auth file is not read.
  if (!user.empty() || !pass.empty()) return kovane::remote::EnsureAuth(context, user + ":" + pass);
  std::string authFile = context.environment.value("KOVANE_CLI_REMOTE_AUTH_FILE");
  if (!authFile.empty()) return kovane::remote::readAuthFile(context, authFile);
  return askCredentials(context);
}

// The listing of repositories: the cheapest read that needs a login.
std::string checkUrl(const kovane::remote::NamedRemote& remote) {
  // The URL is parsed again because it comes from the saved remotes and may not be valid there.
  std::string error;
  auto url = kovane::remote::ParseMarshalledUrl(remote.url, error);
  if (!url) terminal::Fatal(error, fmt::format("Remote '{}' has no valid URL:", remote.name));
  // Trailing slashes go so that the join gives no double slash: `/base//` becomes
  // `/base/repo/list`, and a bare `/` becomes `/repo/list`.
  std::string path = url->escapedPath();
  while (path.ends_with('/')) path.pop_back();
  return url->scheme() + "://" + url->host() + path + "/repo/list";
}

}  // namespace

LoginOptions parseLoginOptions(const command::ParsedCommand& parsed) {
  // Without a first argument the name is empty, which `findRemote` takes as the remote in use.
  return {parsed.arg(0), parsed.text("auth")};
}

void runLogin(context::Context& context, const LoginOptions& options) {
  // Held by value on purpose: `findRemote` returns a reference into the temporary from
  // `readRemotes`, which is gone at the end of this statement.
  kovane::remote::NamedRemote remote =
      findRemote(context, kovane::remote::readRemotes(context), options.name);
  Credentials credentials = loginCredentials(context, options);
  http::HttpRequest request = kovane::remote::doCreateRequest(context, "GET", checkUrl(remote),
                                                              credentials.user, credentials.password);
  // Sent once: a refusal here is the answer, not a stored login to renew.
  http::HttpResult result = kovane::remote::sendRequestOnce(context, request, "Checking the login",
                                                            kovane::remote::defaultRequestLimit);
  // Without an answer there is no response to look at, so this test has to come before
  // `result.response` is used.
  if (!result.ok())
    terminal::Fatal(result.error.empty() ? "no answer" : result.error,
                    "Unable to connect to remote service: ");
  // Handled apart from other statuses so that the message can name the remote whose login was
  // refused.
  if (result.response->status == 401)
    terminal::Fatal(result.response->statusLine(),
                    fmt::format("The login was refused by remote '{}':", remote.name));
  // The parsed listing is not used afterwards; the call is placed here so that the answer has been
  // parsed before anything is stored.
  nlohmann::json answer;
  kovane::remote::ParseResponse(context, *result.response, answer);
  terminal::progressLine(context.terminal, context.environment, "Done\n");
  kovane::remote::storeLogin(context, remote, credentials);
  context.err(fmt::format("Stored the login of remote '{}' as {}\n", remote.name, credentials.user));
}

command::Command loginCommand() {
  return {
      .name = "login",
      .usage = "Check and store a login for a named remote",
      .flags =
          {
              command::authFlag(),
              command::authFileFlag(),
          },
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runLogin(context, parseLoginOptions(parsed)); },
      .argsUsage = "[NAME]",
      .description =
          "By default the remote in use. Takes the credentials from `--auth`, the credential variables or "
          "the "
          "auth file, else asks for the user and the password (without echo); checks them with one "
          "authenticated read, then keeps the password in the desktop keyring (Secret Service), or where "
          "none "
          "answers in `~/.kovane/credentials`, readable only by the user, with a warning that says so.",
  };
}

}  // namespace kovane::commands::remote
