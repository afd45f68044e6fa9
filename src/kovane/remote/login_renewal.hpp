#pragma once

#include <optional>

#include "kovane/context/context.hpp"
#include "kovane/http/http_client.hpp"
#include "kovane/remote/auth.hpp"

namespace kovane::remote {

// After an answer of 401 to `refused`: when the request carried the stored
// login of the remote in use, says which remote's stored login was refused
// and how to renew it, then, when standard input is a terminal (and questions
// may be asked), asks for the credentials as when none are given and returns
// them. For the rest of the command, requests that carry the refused login are
// sent with the new credentials instead (withRenewal). The login stays stored
// as it was: only `remote login` replaces it.
std::optional<Credentials> renewRefusedLogin(context::Context& context, const http::HttpRequest& refused);

// The credentials to send: `credentials`, or what replaced them in this
// process after the server refused them.
Credentials withRenewal(Credentials credentials);

}  // namespace kovane::remote
