#include "kovane/remote/auth.hpp"

#include <algorithm>

#include "kovane/terminal/console.hpp"

namespace kovane::remote {
namespace {

bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  });
}

}  // namespace

bool isValidAuthToken(const std::string& token) {
  return !isBlank(token) && std::count(token.begin(), token.end(), ':') == 1;
}

Credentials EnsureAuth(context::Context& context, std::string token, std::string_view answeredBy) {
  std::string accepted = terminal::PromptUntilTrueSecret(
      context, std::move(token),
      [](const std::string& current, std::uint8_t attempt) -> std::string {
        if (!isBlank(current)) {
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
