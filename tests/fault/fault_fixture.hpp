#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/binary_runner.hpp"
#include "support/file_text.hpp"
#include "support/folder_entries.hpp"
#include "support/temp_dir.hpp"

namespace kovane::testing {

// Runs the fault driver (fault_driver_main.cpp) in a private folder, with the
// failing-call shim loaded when a test asks for it.
class FaultTest : public ::testing::Test {
 protected:
  RunResult runDriver(const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& extra = {}) {
    std::map<std::string, std::string> env = {
        {"PATH", "/usr/bin:/bin"},
        {"HOME", folder.path().string()},
        // The shim comes before the sanitizer's runtime in the list of libraries.
        {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"},
    };
    for (const auto& [name, value] : extra) env[name] = value;
    return runProgram(KOVANE_FAULT_DRIVER, args, env, "", folder.path(), std::chrono::seconds(60));
  }

  // The environment that makes `call` fail with `error` on paths containing `pathText`.
  static std::map<std::string, std::string> failing(const std::string& call, const std::string& pathText,
                                                    int error, long long after = 0) {
    return {{"LD_PRELOAD", KOVANE_FAULT_SHIM},
            {"KOVANE_FAULT_CALL", call},
            {"KOVANE_FAULT_PATH", pathText},
            {"KOVANE_FAULT_ERRNO", std::to_string(error)},
            {"KOVANE_FAULT_AFTER", std::to_string(after)}};
  }

  static std::vector<std::string> namesIn(const std::filesystem::path& path) { return entriesOf(path); }

  TempDir folder;
};

}  // namespace kovane::testing
