#include "kovane/remote/remote.hpp"
#include "kovane/http/http_client.hpp"
#include "kovane/terminal/debug_trace.hpp"

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::remote {
namespace {

std::optional<MarshalledUrl> urlVariable(const context::Context& context) {
  std::string error;
  return ParseMarshalledUrl(withDefaultScheme(context.environment.value("KOVANE_CLI_REMOTE_URL")), error);
}

// The remote's name as the environment or `remote use` gives it; empty when
// KOVANE_CLI_REMOTE_URL comes first or nothing names one.
std::string chosenName(const context::Context& context, const Remotes& remotes) {
  std::string named = context.environment.value("KOVANE_CLI_REMOTE");
  if (!named.empty() || urlVariable(context)) return named;
  return remotes.current;
}

}  // namespace

void failOnUnknownRemote(const Remotes& remotes, const std::string& name) {
  std::string known = remotes.remotes.empty() ? "none was added (kovane remote add NAME URL)"
                                              : "the known ones are " + remotes.names();
  throw platform::ProcessExit(1, fmt::format("Unknown remote '{}': {}\n", name, known));
}

std::string remoteInUse(const context::Context& context, const Remotes& remotes) {
  std::string name = chosenName(context, remotes);
  return remotes.find(name) != nullptr ? name : std::string{};
}

RemoteData GetActiveRemote(context::Context& context) {
  RemoteData active{{},
                    context.environment.value("KOVANE_CLI_REMOTE_USER"),
                    context.environment.value("KOVANE_CLI_REMOTE_PASS"),
                    {}};
  // The remotes file is read only when a name may come from it, so that
  // nothing changes where no remote was ever added.
  bool named = !context.environment.value("KOVANE_CLI_REMOTE").empty();
  Remotes remotes;
  if (named || !urlVariable(context)) remotes = readRemotes(context);
  std::string name = chosenName(context, remotes);
  if (!name.empty()) {
    const NamedRemote* remote = remotes.find(name);
    if (remote == nullptr) failOnUnknownRemote(remotes, name);
    std::string error;
    auto url = ParseMarshalledUrl(remote->url, error);
    if (!url) terminal::Fatal(error, fmt::format("Remote '{}' has no valid URL:", name));
    active.Url = *url;
    active.Name = name;
    terminal::traceDecision(context.terminal, context.environment,
                            fmt::format("remote: '{}' ({})", name, http::withoutUserInfo(active.Url.text())));
    return active;
  }
  std::string error;
  auto url = urlVariable(context);
  const bool fromVariable = url.has_value();
  if (!url) url = ParseMarshalledUrl(defaultRemoteUrl, error);
  active.Url = *url;
  terminal::traceDecision(context.terminal, context.environment,
                          fmt::format("remote: {} ({})", http::withoutUserInfo(active.Url.text()),
                                      fromVariable ? "KOVANE_CLI_REMOTE_URL" : "the default"));
  return active;
}

}  // namespace kovane::remote
