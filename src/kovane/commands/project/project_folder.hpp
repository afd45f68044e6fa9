#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kovane::commands::project {

// The Gradle wrapper's name for an operating-system name: "./gradlew" on
// "linux" and "mac", "gradlew.bat" on "windows", "gradlew" otherwise.
std::string gradlewFileFor(std::string_view os);
// The wrapper's name on this system; the Gradle tasks run it under this name.
std::string getOsGradlewFile();

// Whether the folder holds the wrapper. Only a wrapper known to be missing
// disqualifies it; any other failure to look (access denied) counts as a project.
bool isProjectFolder(const std::filesystem::path& folder, std::string_view gradlewFile);

// Returns when the folder is a project folder; otherwise prints "Not a valid
// project folder" and ends the process with status 0.
void ensureValidProjectFolder(const std::filesystem::path& folder);

}  // namespace kovane::commands::project
