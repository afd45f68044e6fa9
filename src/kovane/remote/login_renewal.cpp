#include "kovane/remote/login_renewal.hpp"

#include <mutex>

#include <fmt/format.h>

#include "kovane/remote/remote.hpp"
#include "kovane/remote/stored_login.hpp"
#include "kovane/terminal/no_input.hpp"

namespace kovane::remote {
namespace {

struct Renewal {
  Credentials refused;
  Credentials replacement;
};

// One command runs per process, and the task's poller sends from a thread of its own.
std::mutex renewalMutex;
std::optional<Renewal> renewal;

bool same(const Credentials& a, const http::BasicAuth& b) {
  return a.user == b.user && a.password == b.password;
}

}  // namespace

Credentials withRenewal(Credentials credentials) {
  std::lock_guard lock(renewalMutex);
  if (renewal && renewal->refused.user == credentials.user &&
      renewal->refused.password == credentials.password)
    return renewal->replacement;
  return credentials;
}

std::optional<Credentials> renewRefusedLogin(context::Context& context, const http::HttpRequest& refused) {
  if (!refused.basicAuth) return std::nullopt;
  Remotes remotes = readRemotes(context);
  const NamedRemote* remote = remotes.find(remoteInUse(context, remotes));
  if (remote == nullptr || remote->login.empty()) return std::nullopt;
  auto stored = lookupLogin(context, *remote);
  if (!stored || !same(*stored, *refused.basicAuth)) return std::nullopt;

  context.err(
      fmt::format("The stored login of remote '{}' was refused: renew it with kovane remote login {}\n",
                  remote->name, remote->name));
  if (terminal::noInput(context.environment) || !context.terminal.isTerminal(terminal::Stream::In))
    return std::nullopt;
  Credentials typed = EnsureAuth(context, "");
  std::lock_guard lock(renewalMutex);
  renewal = Renewal{*stored, typed};
  return typed;
}

}  // namespace kovane::remote
