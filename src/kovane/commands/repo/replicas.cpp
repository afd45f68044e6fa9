/*
 * Builds the `replicas` command, which sets the number of index replicas on the server. The
 * positional argument travels as text until ensureReplicasNumberArg turns it into an integer from
 * 1 to 99, prompting again as long as it is refused. That integer then goes into the settings
 * body, the progress text and the request. One parser serves both the validator and the final
 * conversion, so the two agree on what is valid.
 */
#include "kovane/commands/repo/replicas.hpp"

#include <fmt/format.h>

#include "kovane/commands/repo/records.hpp"
#include "kovane/context/context.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/response.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/output_mode.hpp"

namespace kovane::commands::repo {

ReplicasOptions parseReplicasOptions(const command::ParsedCommand& parsed) {
  ReplicasOptions options;
  options.auth = parsed.text("auth");
  // Kept as text, so that a refused value can be quoted back to the user.
  options.replicas = parsed.arg(0);
  return options;
}

// Reads an optional sign and then digits alone, so "+3" gives 3 and "007" gives 7, while " 3" and
// "2.5" give nullopt.
std::optional<int> parseReplicaCount(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Catches both an empty argument and a sign with nothing after it, such as "+".
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    // Still runs for digits past the point where counting stops, so "1000x" is refused for its
    // letter. The value itself can not pass 99 * 10 + 9 = 999.
    if (c < '0' || c > '9') return std::nullopt;
    // Anything above 99 is refused, so stop counting long before any overflow.
    if (value <= 99) value = value * 10 + (c - '0');
  }
  // A minus sign refuses the number whatever its digits are, "-0" included.
  if (negative || value < 1 || value > 99) return std::nullopt;
  return static_cast<int>(value);
}

std::string assessReplicas(const std::string& value, std::uint8_t attempt) {
  if (value.empty())
    return attempt == 0 ? "Enter number of replicas (1-99): " : "Number of replicas can not be empty: ";
  if (parseReplicaCount(value)) return {};
  return fmt::format("Not a valid number of replicas '{}'. Use whole numbers from 1 to 99: ", value);
}

int ensureReplicasNumberArg(context::Context& context, const ReplicasOptions& options) {
  // The result is dereferenced without a test: assessReplicas accepts a value exactly when
  // parseReplicaCount gives a number for it, and the prompt is relied on to return an accepted
  // value.
  return *parseReplicaCount(terminal::PromptUntilTrue(context.terminal, context.environment, options.replicas,
                                                      assessReplicas, "the first argument"));
}

// The braces nest lists of key and value pairs, which the JSON library reads as objects:
// {"settings":{"index":{"number_of_replicas":3}}} for 3.
nlohmann::json replicasBody(int replicas) {
  return {{"settings", {{"index", {{"number_of_replicas", replicas}}}}}};
}

http::HttpRequest createReplicasRequest(context::Context& context, const ReplicasOptions& options,
                                        int replicas) {
  return remote::CreateRequest(context, options.auth, "POST", "repo/index/updateSettings",
                               json::encodeRequestBody(replicasBody(replicas)));
}

void runReplicas(context::Context& context, const ReplicasOptions& options) {
  // Comes first because the count is needed by both the request body and the progress text.
  int replicas = ensureReplicasNumberArg(context, options);
  http::HttpRequest request = createReplicasRequest(context, options, replicas);
  ReplicasResponse result = remote::fetchRecord<ReplicasResponse>(
      context, request, fmt::format("Setting replicas number to {}", replicas));
  terminal::progressLine(context.terminal, context.environment, "Done\n");
  terminal::printResult(context.terminal, context.environment, result);
}

command::Command replicasCommand() {
  return {
      .name = "replicas",
      .usage = "Set the number of replicas in the cluster.",
      .needs = {command::Needs::Remote},
      .action =
          [](context::Context& context, const command::ParsedCommand& parsed) {
            runReplicas(context, parseReplicasOptions(parsed));
          },
  };
}

}  // namespace kovane::commands::repo
