#pragma once

#include <string_view>

namespace kovane::platform {
class Environment;
}

// Offline mode (KOVANE_CLI_OFFLINE): nothing is asked of the network.
namespace kovane::http {

// KOVANE_CLI_OFFLINE set and not empty.
bool offlineMode(const platform::Environment& environment);

// Ends the process with status 1: `what` (the failure's beginning) needs the network.
[[noreturn]] void refuseOffline(std::string_view what);

}  // namespace kovane::http
