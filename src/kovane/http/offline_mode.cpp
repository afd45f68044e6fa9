#include "kovane/http/offline_mode.hpp"

#include <fmt/format.h>

#include "kovane/platform/environment.hpp"
#include "kovane/platform/process_exit.hpp"

namespace kovane::http {

bool offlineMode(const platform::Environment& environment) {
  return !environment.value("KOVANE_CLI_OFFLINE").empty();
}

void refuseOffline(std::string_view what) {
  throw platform::ProcessExit(1, fmt::format("{}: offline mode is on (KOVANE_CLI_OFFLINE)\n", what));
}

}  // namespace kovane::http
