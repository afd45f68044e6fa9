/*
 * Declares the logout command, its options and the two steps that its action chains: parsing, then
 * running.
 */
#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::remote {

struct LogoutOptions {
  // Empty means the remote in use.
  std::string name{};
};

LogoutOptions parseLogoutOptions(const command::ParsedCommand& parsed);
// Removes the remote's stored login.
void runLogout(context::Context& context, const LogoutOptions& options);
command::Command logoutCommand();

}  // namespace kovane::commands::remote
