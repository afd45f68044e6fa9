/*
 * Switches writing to one repository or the whole server off or on. The choice comes from the
 * first argument, or from a question when that is missing or not understood. It is then turned
 * into a settings body, posted to the server, and the reply is printed. Asking comes before the
 * request is built, so nothing is sent until there is a definite choice.
 */
#include "kovane/commands/repo/readonly.hpp"

#include <array>

#include "kovane/commands/repo/records.hpp"
#include "kovane/context/context.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/response.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/output_mode.hpp"

namespace kovane::commands::repo {

ReadonlyOptions parseReadonlyOptions(const command::ParsedCommand& parsed) {
  ReadonlyOptions options;
  options.repo = parsed.text("r");
  options.auth = parsed.text("auth");
  // Kept as text and not judged here; an empty or wrong value leads to a question later.
  options.readOnly = parsed.arg(0);
  return options;
}

std::optional<bool> parseReadOnlyValue(std::string_view text) {
  static constexpr std::array<std::string_view, 6> yes{"T", "t", "1", "TRUE", "True", "true"};
  static constexpr std::array<std::string_view, 6> no{"F", "f", "0", "FALSE", "False", "false"};
  // The comparison is exact: `tRUE` or ` true` with a blank in front matches neither list and
  // gives nullopt.
  for (std::string_view value : yes)
    if (text == value) return true;
  for (std::string_view value : no)
    if (text == value) return false;
  return std::nullopt;
}

// Returns the question to put next, or an empty text when `value` is acceptable. An empty value
// gives the opening question on attempt 0 and the shorter reminder later; `maybe` gives the "Not a
// valid" text, and `T` ends the asking.
std::string assessReadOnly(const std::string& value, std::uint8_t attempt) {
  if (value.empty())
    return attempt == 0 ? "Set read only [T]rue or [F]alse: " : "Enter 'T' for true or 'F' for false: ";
  if (parseReadOnlyValue(value)) return {};
  return "Not a valid read only value. Enter 'T' for true or 'F' for false: ";
}

bool ensureReadOnlyArg(context::Context& context, const ReadonlyOptions& options) {
  // The dereference relies on `PromptUntilTrue` returning only a text that `assessReadOnly`
  // accepted, so the two functions must keep agreeing on the valid values.
  return *parseReadOnlyValue(terminal::PromptUntilTrue(
      context.terminal, context.environment, options.readOnly, assessReadOnly, "the first argument"));
}

nlohmann::json readOnlyBody(const ReadonlyOptions& options, bool readOnly) {
  // `blocks.write` is a single key with a dot in it, not a nested object. True blocks writing, so
  // the flag is passed on without being inverted.
  nlohmann::json body = {{"requireClosedIndex", true},
                         {"settings", {{"index", {{"blocks.write", readOnly}}}}}};
  // Left out altogether when no repository was given, which makes the request apply to the whole
  // server.
  if (!options.repo.empty()) body["repositoryId"] = options.repo;
  return body;
}

std::string readOnlyLabel(bool readOnly) {
  return std::string("Setting access to ") + (readOnly ? "read only" : "read/write");
}

http::HttpRequest createReadOnlyRequest(context::Context& context, const ReadonlyOptions& options,
                                        bool readOnly) {
  return remote::CreateRequest(context, options.auth, "POST", "repo/index/updateSettings",
                               json::encodeRequestBody(readOnlyBody(options, readOnly)));
}

void runReadonly(context::Context& context, const ReadonlyOptions& options) {
  // May ask on the terminal, so it runs before the progress label is shown.
  bool readOnly = ensureReadOnlyArg(context, options);
  http::HttpRequest request = createReadOnlyRequest(context, options, readOnly);
  ReadOnlyResponse result = remote::fetchRecord<ReadOnlyResponse>(context, request, readOnlyLabel(readOnly));
  terminal::progressLine(context.terminal, context.environment, "Done\n");
  terminal::printResult(context.terminal, context.environment, result);
}

command::Command readonlyCommand() {
  return {
      .name = "readonly",
      .usage = "Toggle read-only mode for server or single repository",
      .flags =
          {
              {.names = "r",
               .usage = "Single repository to toggle read-only mode for",
               .kind = command::Flag::Kind::Text},
          },
      .needs = {command::Needs::Remote},
      .action =
          [](context::Context& context, const command::ParsedCommand& parsed) {
            runReadonly(context, parseReadonlyOptions(parsed));
          },
  };
}

}  // namespace kovane::commands::repo
