#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Distribution names: the short form "<os>-sdk-<version>" (the `distro` key of a
// sandbox, the lists shown to the user) and the long form
// "kovane-zolt-<os>-sdk-<version>" (the distribution's folder and archive).
// Names with "server" in place of "sdk" are read as well.
namespace kovane::store {

// The version read out of a whole short (or long) name; empty when it does not match.
std::string parseDistroVersion(std::string_view name, bool shortForm);
std::string formatDistroVersion(std::string_view version, std::string_view os, bool shortForm);
// A folder (not followed through a link) whose name is a long distribution name.
bool isDistro(const std::filesystem::directory_entry& entry);

}  // namespace kovane::store
