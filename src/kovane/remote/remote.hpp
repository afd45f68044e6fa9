#pragma once

#include <string>

#include "kovane/context/context_fwd.hpp"
#include "kovane/remote/marshalled_url.hpp"
#include "kovane/remote/remotes_file.hpp"

namespace kovane::remote {

// The server addressed by the administration commands and the credentials the
// environment gives for it. Worked out anew for every request, never stored.
struct RemoteData {
  MarshalledUrl Url{};
  std::string User{};
  std::string Pass{};
  // The added remote in use; empty when the address came from
  // KOVANE_CLI_REMOTE_URL or is the default.
  std::string Name{};
};

// The address the administration commands use when KOVANE_CLI_REMOTE_URL gives none.
inline constexpr const char* defaultRemoteUrl = "http://localhost:4848";

// The active remote, first match: the added remote named by KOVANE_CLI_REMOTE
// (which --remote sets); KOVANE_CLI_REMOTE_URL ("http://" is put in front of
// a value that does not begin with "http"; an empty or unparseable value
// counts as unset, silently); the remote chosen with `remote use`; the
// default. User and password come from KOVANE_CLI_REMOTE_USER and
// KOVANE_CLI_REMOTE_PASS. A name no added remote has ends the process with
// status 1, listing the known ones.
RemoteData GetActiveRemote(context::Context& context);

// Ends the process with status 1: "Unknown remote '<name>':" and the known names.
[[noreturn]] void failOnUnknownRemote(const Remotes& remotes, const std::string& name);

// The name of the added remote in use among `remotes` (as GetActiveRemote
// picks it); empty when none is, also for an unknown name.
std::string remoteInUse(const context::Context& context, const Remotes& remotes);

}  // namespace kovane::remote
