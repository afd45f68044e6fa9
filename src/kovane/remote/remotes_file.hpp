#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kovane/context/context.hpp"

namespace kovane::remote {

// Where a remote's stored password is kept.
inline constexpr const char* loginInKeyring = "keyring";
inline constexpr const char* loginInFile = "file";

// A server added with `remote add`. The password of its stored login, if
// any, is in the keyring or the credentials file, never here.
struct NamedRemote {
  std::string name{};
  // As the remote's address is used: "http://" already in front where it was missing.
  std::string url{};
  // The stored login's user, and where its password is (loginInKeyring, loginInFile); empty when none.
  std::string user{};
  std::string login{};
};

// ~/.kovane/remotes: the added remotes, in byte order of name, and the one
// chosen with `remote use`.
struct Remotes {
  std::string current{};
  std::vector<NamedRemote> remotes{};

  const NamedRemote* find(std::string_view name) const;
  NamedRemote* find(std::string_view name);
  // "a, b, c", for messages.
  std::string names() const;
};

std::filesystem::path remotesPath(context::Context& context);

// The remotes; none when the file is missing (which is never created by
// reading). A file that cannot be read or parsed ends the process.
Remotes readRemotes(context::Context& context);
// Replaces the file atomically; a failure ends the process.
void writeRemotes(context::Context& context, const Remotes& remotes);

// Why `name` cannot name a remote, as sandboxes are named: at least 3
// characters, no "/" and no NUL; none when it can.
std::optional<std::string> validateRemoteName(const std::string& name);

// The text with "http://" in front unless it is empty or begins with "http"
// in any letter case, as KOVANE_CLI_REMOTE_URL is read.
std::string withDefaultScheme(std::string text);

// The address a remote's URL text gives, checked as KOVANE_CLI_REMOTE_URL is
// read ("http://" put in front of a text that does not begin with "http"),
// and refused when it does not parse, names no host, or carries credentials.
std::optional<std::string> normalizedRemoteUrl(const std::string& text, std::string& error);

}  // namespace kovane::remote
