#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"
#include "kovane/http/http_client.hpp"

namespace kovane::commands::repo {

struct ReplicasOptions {
  std::string auth{};
  std::string replicas{};
};

ReplicasOptions parseReplicasOptions(const command::ParsedCommand& parsed);
void runReplicas(context::Context& context, const ReplicasOptions& options);
command::Command replicasCommand();

// A whole decimal number with an optional sign, from 1 to 99; nullopt otherwise.
std::optional<int> parseReplicaCount(std::string_view text);
std::string assessReplicas(const std::string& value, std::uint8_t attempt);
// The count, asked for until the positional argument or a typed answer gives one.
int ensureReplicasNumberArg(context::Context& context, const ReplicasOptions& options);

nlohmann::json replicasBody(int replicas);
http::HttpRequest createReplicasRequest(context::Context& context, const ReplicasOptions& options,
                                        int replicas);

}  // namespace kovane::commands::repo
