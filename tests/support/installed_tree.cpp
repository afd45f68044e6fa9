/*
 * Runs cmake's install step from the build folder into the temporary prefix, with an environment
 * that holds at most PATH, so other variables of the test run don't reach cmake.
 */
#include "support/installed_tree.hpp"

#include <cstdlib>
#include <stdexcept>

#include "support/binary_runner.hpp"

namespace kovane::testing {

InstalledTree::InstalledTree() {
  std::map<std::string, std::string> env;
  if (const char* path = std::getenv("PATH")) env["PATH"] = path;
  RunResult result = runProgram(KOVANE_CMAKE, {"--install", KOVANE_BUILD_DIR, "--prefix", prefix().string()},
                                env, "", prefix(), std::chrono::seconds(60));
  if (result.status != 0) throw std::runtime_error("cmake --install failed: " + result.out + result.err);
}

}  // namespace kovane::testing
