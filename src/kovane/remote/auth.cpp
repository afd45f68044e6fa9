#include "kovane/remote/auth.hpp"

#include <algorithm>

#include "kovane/context/context.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/util/text.hpp"

namespace kovane::remote {

bool isValidAuthToken(const std::string& token) {
  return !util::isBlank(token) && std::count(token.begin(), token.end(), ':') == 1;
}

Credentials EnsureAuth(context::Context& context, std::string token, std::string_view answeredBy) {
  std::string accepted = terminal::promptUntilTrueSecret(
      context.terminal, context.environment, std::move(token),
      [](const std::string& current, std::uint8_t attempt) -> std::string {
        if (!util::isBlank(current)) {
          if (isValidAuthToken(current)) return {};
          return "Authentication token must have the format <user>:<password>: ";
        }
        if (attempt == 0) return "Enter authentication token (<user>:<password>): ";
        return "Authentication token can not be empty (<user>:<password>): ";
      },
      answeredBy);
  std::size_t colon = accepted.find(':');
  return Credentials{accepted.substr(0, colon), accepted.substr(colon + 1)};
}

}  // namespace kovane::remote
