#pragma once

#include <string>

#include "kovane/context/context_fwd.hpp"
#include "kovane/remote/marshalled_url.hpp"

namespace kovane::remote {

// The server addressed by the administration commands and the credentials the
// environment gives for it. Worked out anew for every request, never stored.
struct RemoteData {
  MarshalledUrl Url{};
  std::string User{};
  std::string Pass{};
};

// The address the administration commands use when KOVANE_CLI_REMOTE_URL gives none.
inline constexpr const char* defaultRemoteUrl = "http://localhost:4848";

// The active remote from KOVANE_CLI_REMOTE_URL ("http://" is put in front of
// a value that does not begin with "http"; an empty or unparseable value gives
// the default remote, silently), KOVANE_CLI_REMOTE_USER and KOVANE_CLI_REMOTE_PASS.
RemoteData GetActiveRemote(context::Context& context);

}  // namespace kovane::remote
