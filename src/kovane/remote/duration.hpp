#pragma once

#include <chrono>
#include <string>

namespace kovane::remote {

// Hours, minutes and seconds with their unit letters, leading zero units left
// out: 45s, 1m5s, 1h0m0s; zero is 0s, a negative duration starts with "-".
std::string formatDuration(std::chrono::seconds duration);

}  // namespace kovane::remote
