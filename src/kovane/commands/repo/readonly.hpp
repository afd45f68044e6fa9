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

struct ReadonlyOptions {
  std::string repo{};
  std::string auth{};
  std::string readOnly{};
};

ReadonlyOptions parseReadonlyOptions(const command::ParsedCommand& parsed);
void runReadonly(context::Context& context, const ReadonlyOptions& options);
command::Command readonlyCommand();

// The read-only choice that a text stands for: T, t, 1, TRUE, True, true and
// their false counterparts; nullopt for anything else.
std::optional<bool> parseReadOnlyValue(std::string_view text);
std::string assessReadOnly(const std::string& value, std::uint8_t attempt);
// The choice, asked for until the positional argument or a typed answer gives one.
bool ensureReadOnlyArg(context::Context& context, const ReadonlyOptions& options);

nlohmann::json readOnlyBody(const ReadonlyOptions& options, bool readOnly);
// "Setting access to read only" or "Setting access to read/write".
std::string readOnlyLabel(bool readOnly);
http::HttpRequest createReadOnlyRequest(context::Context& context, const ReadonlyOptions& options,
                                        bool readOnly);

}  // namespace kovane::commands::repo
