#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"
#include "kovane/json/record.hpp"
#include "kovane/remote/server_probe.hpp"

namespace kovane::commands::system {

inline constexpr const char* infoUrl = remote::informationUrl;

struct BuildInfo {
  std::string Hash{};
  std::string ShortHash{};
  std::string Branch{};
  // As the server writes it; not read as a time.
  std::string Timestamp{};
  KOVANE_FIELDS(BuildInfo, Hash, ShortHash, Branch, Timestamp)
};

struct InfoResponse {
  std::string Version{};
  std::string Installation{};
  std::string RunMode{};
  BuildInfo Build{};
  KOVANE_FIELDS(InfoResponse, Version, Installation, RunMode, Build)
};

struct InfoOptions {
  std::string auth{};
};

InfoOptions parseInfoOptions(const command::ParsedCommand& parsed);
// Asks the information endpoint and prints the answer as indented JSON on standard error.
void runInfo(context::Context& context, const InfoOptions& options);
command::Command infoCommand();

}  // namespace kovane::commands::system
