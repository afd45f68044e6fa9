#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::app {

struct InstallOptions {
  std::string url{};
  std::string file{};
  std::string auth{};
};

InstallOptions parseInstallOptions(const command::ParsedCommand& parsed);
void runInstall(context::Context& context, const InstallOptions& options);
command::Command installCommand();

// "u" or "f" in either case.
std::string assessURLOrFile(const std::string& value, std::uint8_t attempt);
// An existing path (a folder passes too), relative ones taken from `currentFolder`.
std::string assessFile(const std::string& value, std::uint8_t attempt,
                       const std::filesystem::path& currentFolder);
// An absolute URL or an absolute path.
std::string assessURL(const std::string& value, std::uint8_t attempt);

// (file, URL) with exactly one of them non-empty: the one flag given, else the
// user's choice, completed by ensureFileFlag or ensureURLFlag.
std::pair<std::string, std::string> ensureURLOrFileFlag(context::Context& context,
                                                        const InstallOptions& options);
std::string ensureFileFlag(context::Context& context, const InstallOptions& options);
std::string ensureURLFlag(context::Context& context, const InstallOptions& options);

}  // namespace kovane::commands::app
