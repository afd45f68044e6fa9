#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace kovane::cli {

// "YYYY/MM/DD HH:MM:SS message" in local time, with a line end added unless the
// message has one.
std::string logLine(std::chrono::system_clock::time_point time, std::string_view message);

}  // namespace kovane::cli
