/*
 * Converts between distribution names and versions, and tells distribution folders from other
 * directory entries, with one pattern for each name form.
 */
#include "kovane/store/distro_name.hpp"

#include <re2/re2.h>

#include <fmt/format.h>

namespace kovane::store {
namespace {

// Compiled at first use, so that commands which name no distribution do not pay for it.
const RE2& shortName() {
  // The version's characters include no slash or space, so a parsed version stays a single path
  // step.
  static const RE2 expression("^(?:windows|mac|linux)-(?:sdk|server)-([-_.a-zA-Z0-9]+)$");
  return expression;
}

const RE2& longName() {
  static const RE2 expression("^kovane-zolt-(?:windows|mac|linux)-(?:sdk|server)-([-_.a-zA-Z0-9]+)$");
  return expression;
}

}  // namespace

std::string parseDistroVersion(std::string_view name, bool shortForm) {
  std::string version;
  if (!RE2::FullMatch(re2::StringPiece(name.data(), name.size()), shortForm ? shortName() : longName(),
                      &version)) {
    return {};
  }
  return version;
}

// Always writes "sdk", so a "server" name does not survive parsing and formatting.
std::string formatDistroVersion(std::string_view version, std::string_view os, bool shortForm) {
  return shortForm ? fmt::format("{}-sdk-{}", os, version)
                   : fmt::format("kovane-zolt-{}-sdk-{}", os, version);
}

bool isDistro(const std::filesystem::directory_entry& entry) {
  // A failed status query yields no directory type, so the entry counts as no distribution instead
  // of throwing.
  std::error_code error;
  return std::filesystem::is_directory(entry.symlink_status(error)) &&
         RE2::FullMatch(entry.path().filename().string(), longName());
}

}  // namespace kovane::store
