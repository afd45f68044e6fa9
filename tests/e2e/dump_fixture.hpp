#pragma once

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "admin_fixture.hpp"

namespace kovane::testing {

// A dump command against the substitute server, with ZOLT_HOME as the active
// server home (no sandbox is running) and its dump folder.
class DumpCommandTest : public AdminCommandTest {
 protected:
  DumpCommandTest() { runner.setEnv("ZOLT_HOME", zoltHome().string()); }

  std::filesystem::path zoltHome() const { return runner.home() / "zolt-home"; }
  std::filesystem::path dumpFolder() const { return zoltHome() / "data" / "dump"; }

  // Existing dumps: folders, or a file when `asFile`.
  void addDump(const std::string& name, bool asFile = false) const {
    std::filesystem::create_directories(dumpFolder());
    if (asFile) {
      std::ofstream(dumpFolder() / name) << "dump";
    } else {
      std::filesystem::create_directories(dumpFolder() / name);
    }
  }

  std::unique_ptr<PtySession> dumpOnTerminal(const std::vector<std::string>& args,
                                             bool withCredentials = true) {
    PtySession::Environment environment = PtySession::defaultEnvironment(runner.home());
    environment["KOVANE_CLI_REMOTE_URL"] = server.url();
    environment["ZOLT_HOME"] = zoltHome().string();
    if (withCredentials) {
      environment["KOVANE_CLI_REMOTE_USER"] = "admin";
      environment["KOVANE_CLI_REMOTE_PASS"] = "secret";
    }
    return std::make_unique<PtySession>(KOVANE_BINARY, args, environment, runner.home());
  }
};

// The elapsed time of a summary line, which depends on the run, replaced by "<t>".
inline std::string withoutDurations(const std::string& text) {
  static const std::regex duration(R"( in (\d+h)?(\d+m)?\d+s)");
  return std::regex_replace(text, duration, " in <t>");
}

// Standard output of a progress bar with consecutive equal drawings merged: the
// redraw timer adds some, depending on how long the polls take.
inline std::string distinctDrawings(std::string out) {
  bool lineEnd = !out.empty() && out.back() == '\n';
  if (lineEnd) out.pop_back();
  std::string result, previous;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t next = out.find('\r', start + 1);
    std::string drawing = out.substr(start, next == std::string::npos ? std::string::npos : next - start);
    if (drawing != previous) result += drawing;
    previous = drawing;
    start = next == std::string::npos ? out.size() : next;
  }
  return lineEnd ? result + "\n" : result;
}

inline std::string threeRepositories() {
  nlohmann::json repository = {{"repositoryId", "r"}, {"versions", 1}, {"branches", nlohmann::json::array()}};
  return nlohmann::json({{"repositories", {repository, repository, repository}}}).dump();
}

}  // namespace kovane::testing
