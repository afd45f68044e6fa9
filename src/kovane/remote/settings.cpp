#include "kovane/remote/settings.hpp"

namespace kovane::remote {
namespace {

std::string settingOrDefault(const platform::Environment& environment, std::string_view variable,
                             const char* fallback) {
  std::string value = environment.value(variable);
  // A non-empty value is returned as it stands, so an override for the git address has to bring
  // its own closing slash.
  return value.empty() ? std::string(fallback) : value;
}

}  // namespace

std::string artifactsUrl(const platform::Environment& environment) {
  return settingOrDefault(environment, "KOVANE_CLI_ARTIFACTS_URL", defaultArtifactsUrl);
}

std::string marketUrl(const platform::Environment& environment) {
  return settingOrDefault(environment, "KOVANE_CLI_MARKET_URL", defaultMarketUrl);
}

std::string GitUrl(const platform::Environment& environment) {
  return settingOrDefault(environment, "KOVANE_CLI_GIT_URL", defaultGitUrl);
}

}  // namespace kovane::remote
