#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::remote {

struct LoginOptions {
  std::string name{};
  std::string auth{};
};

LoginOptions parseLoginOptions(const command::ParsedCommand& parsed);
// Checks credentials with one authenticated read of the remote, then stores them (remote/stored_login.hpp).
void runLogin(context::Context& context, const LoginOptions& options);
command::Command loginCommand();

}  // namespace kovane::commands::remote
