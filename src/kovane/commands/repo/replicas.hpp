#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"
#include "kovane/util/http_client.hpp"

namespace kovane::commands::repo {

struct ReplicasOptions {
  std::string auth{};
  std::string replicas{};
};

ReplicasOptions parseReplicasOptions(const cli::ParsedCommand& parsed);
void runReplicas(util::Context& context, const ReplicasOptions& options);
cli::Command replicasCommand();

// A whole decimal number with an optional sign, from 1 to 99; nullopt otherwise.
std::optional<int> parseReplicaCount(std::string_view text);
std::string assessReplicas(const std::string& value, std::uint8_t attempt);
// The count, asked for until the positional argument or a typed answer gives one.
int ensureReplicasNumberArg(util::Context& context, const ReplicasOptions& options);

nlohmann::json replicasBody(int replicas);
util::HttpRequest createReplicasRequest(util::Context& context, const ReplicasOptions& options, int replicas);

}  // namespace kovane::commands::repo
