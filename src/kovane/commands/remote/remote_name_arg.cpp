/*
 * Turns the name argument of the remote commands into an added remote, ending the process when
 * that cannot be done. Commands that need a name call the first function while parsing; the second
 * also accepts an empty name.
 */
#include "kovane/commands/remote/remote_name_arg.hpp"

#include "kovane/platform/process_exit.hpp"
#include "kovane/remote/remote.hpp"
#include "kovane/util/text.hpp"

namespace kovane::commands::remote {

std::string ensureRemoteNameArg(const command::ParsedCommand& parsed) {
  std::string name = parsed.arg(0);
  if (util::isBlank(name))
    throw platform::ProcessExit(1, "No remote name given: give it as the first argument\n");
  return name;
}

const kovane::remote::NamedRemote& findRemote(context::Context& context,
                                              const kovane::remote::Remotes& remotes,
                                              const std::string& name) {
  // An explicit name skips the lookup of the remote in use.
  std::string chosen = name.empty() ? kovane::remote::remoteInUse(context, remotes) : name;
  if (chosen.empty())
    throw platform::ProcessExit(1, "No added remote is in use: give a remote's name as the first argument\n");
  // Points into `remotes`, so the caller must keep that list alive while it uses the returned
  // reference.
  const kovane::remote::NamedRemote* remote = remotes.find(chosen);
  if (remote == nullptr) kovane::remote::failOnUnknownRemote(remotes, chosen);
  return *remote;
}

}  // namespace kovane::commands::remote
