#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "kovane/context/context.hpp"
#include "kovane/remote/auth.hpp"
#include "kovane/remote/remotes_file.hpp"

namespace kovane::remote {

// ~/.kovane/credentials: the passwords of stored logins where no keyring
// answered, readable by the user alone.
std::filesystem::path credentialsPath(context::Context& context);

// Keeps the login of the added remote `remote`: its password in the desktop
// keyring, else (after one warning that says so and where) in the credentials
// file; its user and where the password went in the remotes file. A password
// left in the file by an earlier login is removed once the keyring holds it.
// A failure to write ends the process.
void storeLogin(context::Context& context, const NamedRemote& remote, const Credentials& credentials);

// The stored login of the added remote; none when none is stored, or when its
// password cannot be read (which is warned about, saying how to renew it).
std::optional<Credentials> lookupLogin(context::Context& context, const NamedRemote& remote);

// Removes the remote's stored login from the keyring, the credentials file and
// the remotes file; returns whether one was stored.
bool removeLogin(context::Context& context, const std::string& name);

}  // namespace kovane::remote
